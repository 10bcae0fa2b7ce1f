#pragma once
/// FlatMesh: every mesh a model's default scene places, merged into one mesh with one submesh
/// per primitive: what a `Mesh` asset path gives the renderer, and what the slicing tool cuts
/// and writes. Plain data; any thread.
///
/// Unskinned models: positions, normals and tangents are moved by their nodes' rest-pose world
/// matrices. Skinned models: positions stay in mesh space and every vertex gets bone weights;
/// the bones are every joint of every skin the placed meshes use (in order of first use, each
/// with its inverse bind matrix), then one bone per unskinned mesh node (identity bind pose,
/// the node's world matrix), so one skinned mesh can hold both kinds.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/mesh/MeshArrays.h"
#include "platform/model/ModelData.h"

namespace sd::model {

/// The shared mesh arrays (bone slots index `bindposes`), with what names and places the bones
/// and materials beside them.
struct FlatMesh : MeshArrays {
    /// Rest-pose world matrix and name of every bone, parallel to `bindposes` (a nameless joint
    /// is "joint<file index>", an unskinned mesh node's bone "node<file index>").
    std::vector<Mat4> boneWorld;
    std::vector<std::string> boneNames;
    /// The model node of every bone, parallel to `bindposes` (-1 when it came from no model).
    std::vector<int> boneNodes;
    std::vector<int> submeshMaterials;  ///< parallel to `submeshes`; -1: none
};

/// Where every vertex stands in the pose `boneWorld` gives, world space: for a skinned mesh
/// sum_i(weight_i * boneWorld[joint_i] * bindposes[joint_i]) * position (weights as given); an
/// unskinned mesh's positions are world positions already.
std::vector<Vec3> PosedPositions(const FlatMesh& mesh);

/// Moves positions, normals and tangents to where the bones hold them (PosedPositions) and
/// drops the bones: the mesh for a format that has no skins.
void BakePose(FlatMesh& mesh);

/// Merges the meshes of every node of the model, nodes in order, into one mesh. Fails when no
/// node places a triangle.
Result<FlatMesh> Flatten(const ModelData& model);

}  // namespace sd::model
