#pragma once
// glTF files made by the tests themselves: a JSON document plus one binary buffer, written as
// .gltf (buffer as a base64 data URI) or .glb. Tests edit `doc` directly for broken files.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace sd::model::testing {

class TestGltf {
public:
    TestGltf();
    nlohmann::json doc;
    std::vector<unsigned char> bin;

    // A buffer view and accessor over raw bytes; returns the accessor index.
    int Accessor(const void* data, std::size_t bytes, int componentType, const std::string& type,
                 std::size_t count, bool normalized = false);
    int Floats(const std::vector<float>& v, const std::string& type, int comps);
    int Vec3s(const std::vector<Vec3>& v);
    int Mat4s(const std::vector<Mat4>& v);
    int UShorts(const std::vector<std::uint16_t>& v, const std::string& type = "SCALAR");
    int UBytes(const std::vector<std::uint8_t>& v, const std::string& type, bool normalized);

    void WriteGltf(const std::string& path) const;
    void WriteGlb(const std::string& path) const;
};

// The shared test fighter (file axes, asymmetric on purpose):
//   0 "Fighter" (T 1,0,0; R 90 deg about Y)
//     1 "Hips" joint (T 0,1,0)
//       2 "Arm" joint (T 0.5,0,0)
//         4 "Sword" unskinned mesh 1 (T 0.2,0,0.3)
//     3 "Body" mesh 0 with skin 0 (joints Hips, Arm)
//   node 5 "Stray" is outside the scene.
// Mesh 0 "BodyMesh": primitive 0 a triangle (0,0,0) (1,0,0) (0,1,0) with normals, tangents,
// two UV sets, byte colours, joints and unnormalised weights (2, 2) on Hips and Arm, material 0;
// primitive 1 a triangle with positions, normals and UV set 0 only, material 1.
// Mesh 1 "SwordMesh": one triangle without indices, no material.
// Materials: 0 "Skin" (opaque, colour 0.8 0.6 0.5 0.5, emissive 0.1 0.2 0.3, texture
// "tex/skin%20a.png"), 1 "Cloth" (blended, double sided, colour 1 1 1 0.25).
TestGltf Fighter();
// The rest-pose world matrix of every node of Fighter(), file axes, by its file index.
std::vector<Mat4> FighterWorld();

// A skinned column laid out as common exporters do: node 0 "Armature" scaled 100 and turned
// -90 deg about X, holding joint 1 "Root" (T 0.003,0,0) with joint 2 "Upper" (T 0,0,0.01,
// bent 30 deg about X away from its bind pose), and node 3 "Body", the skinned mesh, with a
// transform of its own (T 0.5,0.25,0; the skin ignores it). In mesh space the column is
// 0.004 wide and 0.02 tall along +Z; its inverse bind matrices put it, unbent, 2 m tall along
// world +Y from x = 0.3. Lower vertices follow Root, upper ones Upper, a band between both.
// Closed, outward facing.
struct SkinnedColumn {
    TestGltf gltf;
    std::vector<Vec3> positions;           ///< mesh space
    std::vector<std::uint32_t> triangles;  ///< three per triangle
    /// Posed world positions, file axes: sum(w_i * world(joint_i) * inverseBind_i) * p.
    std::vector<Vec3> world;
    /// World matrices of the nodes, file axes, by file index.
    std::vector<Mat4> nodeWorld;
};
SkinnedColumn ScaledArmatureColumn();

// The signed volume of a closed triangle mesh (positive when it faces outward).
double Volume(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& triangles);

// A fresh folder under the system temp folder, one per test process.
std::string TempFolder();

}  // namespace sd::model::testing
