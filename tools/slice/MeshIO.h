#pragma once
/// Mesh files for the slicing tool: read from glTF 2.0 (.gltf/.glb), Wavefront OBJ or any format
/// the engine's model library reads through assimp, written as glTF or OBJ; into and from the
/// engine's plain mesh arrays, in the files' own axes (no mirroring into the engine's) and
/// with the file's bone weights unchanged. Any thread (no shared state).

#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/mesh/MeshArrays.h"

namespace sd::slicing::io {

/// Every mesh of a file's default scene merged into one mesh, one submesh per primitive.
struct LoadedMesh {
    /// Unskinned: positions in world space (node transforms applied). Skinned: positions in mesh
    /// space with bone weights and bind poses; `boneWorld` places them.
    MeshArrays mesh;
    /// Rest-pose world matrix of every bone (parallel to `mesh.bindposes`); empty when unskinned.
    std::vector<Mat4> boneWorld;
    /// Bone names, parallel to `boneWorld` (for writing).
    std::vector<std::string> boneNames;
};

/// Reads a model file (model::CanRead). Fails with the reason (without the file name).
Result<LoadedMesh> LoadMesh(const std::string& path);

/// Writes a mesh (all submeshes) as .gltf, .glb or .obj by the file's extension. glTF: skinned
/// meshes keep bone weights, bind poses and one joint node per bone at `boneWorld`, so they
/// read back posed where they were cut. OBJ: skinned meshes are written at their posed world
/// positions.
/// Fails with the reason (without the file name).
Result<> SaveMesh(const std::string& path, const MeshArrays& mesh,
                  const std::vector<Mat4>& boneWorld, const std::vector<std::string>& boneNames);

}  // namespace sd::slicing::io
