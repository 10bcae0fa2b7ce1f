#pragma once
/// MeshArrays: one mesh as plain arrays, the form every engine part speaks. Model files flatten
/// into it, the primitive shapes are built as it, the renderer's `Mesh` takes it in one move and
/// the slicing core cuts it and gives its pieces back as it. Plain data; any thread.
///
/// Every per-vertex array is either empty (the mesh has no such attribute) or exactly as long as
/// `positions`. Indices are `std::uint32_t` throughout, one list of three per triangle for each
/// submesh (a submesh is what one material draws); bone slots are `std::uint32_t` indices into
/// `bindposes`. A slot with no weight names no bone: whatever index it holds is never read (a cut
/// may leave one out of range there).
///
///     MeshArrays a;  a.positions = std::move(p);  a.submeshes = {std::move(triangles)};
///     mesh->SetArrays(std::move(a));

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace sd {

/// Up to four bones moving one vertex: slot i names a bone (an index into `bindposes`) and its
/// weight; the weights of a well-made mesh sum to 1.
struct BoneWeight {
    std::array<std::uint32_t, 4> index{0, 0, 0, 0};
    std::array<float, 4> weight{0.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const BoneWeight&) const = default;
};

/// A vertex colour in byte form (RGBA 0..255).
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

/// Every array of one mesh.
struct MeshArrays {
    std::vector<Vec3> positions;           ///< units of the mesh's space (bind space if skinned)
    std::vector<Vec3> normals;             ///< empty: none
    std::vector<Vec4> tangents;            ///< xyz direction, w handedness; empty: none
    std::vector<Vec4> colors;              ///< RGBA 0..1; empty: none
    std::vector<Color32> colors32;         ///< byte colours; empty: none (`colors` wins if both)
    std::array<std::vector<Vec2>, 4> uvs;  ///< texture coordinate sets 0-3; empty: none
    std::vector<BoneWeight> boneWeights;   ///< empty: unskinned
    std::vector<Mat4> bindposes;           ///< one per bone: mesh space to bone space
    /// Three indices into the per-vertex arrays per triangle, one list per submesh.
    std::vector<std::vector<std::uint32_t>> submeshes;

    /// Number of triangles of all submeshes together.
    std::size_t TriangleCount() const {
        std::size_t n = 0;
        for (const auto& s : submeshes) n += s.size() / 3;
        return n;
    }
};

}  // namespace sd
