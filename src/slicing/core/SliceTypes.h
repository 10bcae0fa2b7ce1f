#pragma once
/// Plain-data types shared by the slicing core: opaque engine handles, the bone weight record,
/// the byte colour and the plain mesh arrays that go in and come out of a mesh copy. Any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"

namespace sd::slicing {

/// A bone (transform) of the engine, compared by identity only; 0 is the empty entry.
using BoneId = std::uint64_t;
/// A transform of the engine (the root transform of a mesh copy), compared by identity only.
using TransformId = std::uint64_t;
/// A material of the engine, compared by identity only.
using MaterialId = std::uint64_t;

/// The empty bone entry (a bone removed after a cut).
inline constexpr BoneId kNoBone = 0;

/// Four skinning influences of one vertex: slot i names a bone index (into `Bones`) and a weight.
struct BoneWeight {
    std::array<std::int32_t, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const BoneWeight&) const = default;
};

/// An allocator whose value-less construction leaves the entry unset, so that `resize` of a list
/// that is filled right afterwards does not write every entry twice.
template <typename T>
struct FillLaterAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = FillLaterAllocator<U>;
    };
    FillLaterAllocator() = default;
    template <typename U>
    FillLaterAllocator(const FillLaterAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// The vertex and triangle lists of the pieces of a cut. A cut sizes each list once and then
/// fills it; `resize` leaves the new entries unset.
using IndexList = std::vector<std::int32_t, FillLaterAllocator<std::int32_t>>;

/// A vertex colour in byte form.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

/// A mesh as plain arrays: the input of an `SmMeshDatas` and the result of `GenerateMesh` and
/// `GeneratePartialMesh`. An empty per-vertex array means the mesh has no such attribute.
/// The engine mesh type builds from and reads into this; the slicing core never sees it.
struct MeshArrays {
    std::vector<Vec3> vertices;                        ///< positions in mesh (bind) space
    std::vector<Vec3> normals;                         ///< empty: none
    std::vector<Vec4> colors;                          ///< float colours; empty: none
    std::vector<Color32> colors32;                     ///< byte colours (same channel); empty: none
    std::array<std::vector<Vec2>, 4> uv;               ///< texture coordinate sets 0-3; empty: none
    std::vector<Vec4> tangents;                        ///< empty: none
    std::vector<BoneWeight> boneWeights;               ///< empty: unskinned
    std::vector<Mat4> bindposes;                       ///< one per bone; empty: none
    std::vector<std::vector<std::int32_t>> subMeshes;  ///< three indexes per triangle, per submesh

    /// Number of triangles of all submeshes together.
    std::size_t TriangleCount() const {
        std::size_t n = 0;
        for (const auto& s : subMeshes) n += s.size() / 3;
        return n;
    }
};

}  // namespace sd::slicing
