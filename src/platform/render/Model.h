#pragma once
/// Model: a glTF (.gltf, .glb) or OBJ file as an asset — its node hierarchy, skins and
/// materials, with one engine Mesh per mesh (and skin) its nodes place and one Material per
/// file material. InstantiateModel builds it into the scene; a ModelInstance component does
/// that from scene data. Loaded once per path and shared. Main thread only.
///
///     auto figure = Assets::Load<Model>("models/figure.glb");
///     if (figure) InstantiateModel(*figure, stage->transform());

#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/model/FlatMesh.h"
#include "platform/model/ModelData.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace sd {

class Model : public Object {
public:
    /// Builds the meshes and materials of data read in the engine's axes. `assetPath` is the
    /// model's asset path: texture paths in the file are relative to its folder, and a texture
    /// that does not resolve leaves its material untextured after one warning line.
    static std::shared_ptr<Model> FromData(model::ModelData data, std::string_view assetPath);

    /// Nodes, skins and materials of the file (the meshes' vertex arrays are released once the
    /// engine meshes are built; their names and primitive materials stay).
    const model::ModelData& data() const { return data_; }
    /// The engine mesh of file mesh `mesh` as node(s) with skin `skin` place it (-1: unskinned),
    /// one submesh per primitive; null when no node places it so.
    std::shared_ptr<Mesh> MeshFor(int mesh, int skin) const;
    /// One material per file material (parallel to data().materials).
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }

private:
    model::ModelData data_;
    std::map<std::pair<int, int>, std::shared_ptr<Mesh>> meshes_;
    std::vector<std::shared_ptr<Material>> materials_;
};

/// Builds the model under `parent` (or as a root of the active scene): a root object named after
/// the model, one object per node at its local position, rotation and scale, a MeshFilter and
/// MeshRenderer on each node with an unskinned mesh, a SkinnedMeshRenderer (bones = the skin's
/// joint objects, root bone = the skin's skeleton or its topmost joint) on each skinned one.
/// Returns the root (borrowed; owned by its parent or scene).
GameObject* InstantiateModel(const Model& model, Transform* parent = nullptr);

/// An engine mesh from a flattened model: one submesh per primitive, bone weights and bind
/// poses when skinned (bones in FlatMesh's order).
std::shared_ptr<Mesh> MeshFromFlat(model::FlatMesh&& flat);

/// Registers the Mesh and Model loaders for .gltf, .glb and .obj paths. A Mesh path gives the
/// whole file's meshes merged (see FlatMesh.h for the bone order of a skinned file).
void RegisterModelLoaders();

}  // namespace sd
