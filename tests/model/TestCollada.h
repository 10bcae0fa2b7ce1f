#pragma once
// Collada (.dae) files made by the tests and benchmarks themselves: a triangle mesh, optionally
// skinned to a chain of joints, written as COLLADA 1.4.1 text for the assimp reader.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace sd::model::testing {

struct ColladaJoint {
    std::string name;
    int parent = -1;   ///< index into the joint list; -1 for the skeleton root
    Mat4 local{1.0f};  ///< the joint's local matrix in the scene (its pose)
    Mat4 inverseBind{1.0f};
};

struct ColladaMesh {
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> triangles;  ///< three per triangle
    /// Skinning (empty: none): up to four joints per vertex with their weights.
    std::vector<ColladaJoint> joints;
    std::vector<std::array<int, 4>> vertexJoints;
    std::vector<Vec4> vertexWeights;
    Mat4 armature{1.0f};  ///< the local matrix of the node the joints hang under
};

// Writes `mesh` as Collada at `path` (Y up, metres). False when the file cannot be written.
bool WriteCollada(const std::string& path, const ColladaMesh& mesh);

struct SkinnedColumn;
// The skinned column of TestGltf.h (ScaledArmatureColumn) as Collada: the same armature,
// joints, pose, bind poses and weights, so it stands at the same world positions.
ColladaMesh ColladaColumn(const SkinnedColumn& column);

}  // namespace sd::model::testing
