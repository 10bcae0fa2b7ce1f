#pragma once
/// Mesh: vertex attributes, triangle indices split into submeshes, bind poses for skinning,
/// and bounds. Each attribute array is held as a shared read-only vector, so a slicing worker
/// can keep reading the arrays it was handed while the main thread gives the mesh new ones,
/// and ready arrays move in without a copy. Every change bumps the version; the device
/// uploads a changed mesh before it next draws it, so a mesh rebuilt this frame shows this
/// frame. Main thread only (the shared arrays may be read from any thread).
///
///     MeshArrays a;  a.positions = std::move(p);  a.submeshes = {std::move(triangles)};
///     mesh->SetArrays(std::move(a));  // bounds recalculated

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"
#include "platform/mesh/MeshArrays.h"

namespace sd {

/// A range of the index array drawn with one material; an empty one draws nothing.
struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

/// An axis-aligned box, units of the mesh's space. Plain data; any thread.
struct MeshBounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
};

template <typename T>
using SharedArray = std::shared_ptr<const std::vector<T>>;

class Mesh : public Object {
public:
    Mesh();
    ~Mesh() override;
    /// Meshes alive now, made on any thread: the soak's count of what outlives its level.
    static std::int64_t LiveCount() { return live_.load(std::memory_order_relaxed); }

    /// Takes every array at once (moved, not copied; the submeshes' triangles are laid end to
    /// end in one index array, which a mesh of one submesh takes as it is). Byte colours become
    /// float colours when there are no float ones. Without `bounds` they are recalculated.
    void SetArrays(MeshArrays&& arrays);
    void SetArrays(MeshArrays&& arrays, const MeshBounds& bounds);
    /// Forgets every array.
    void Clear();
    /// Takes every array of `other` as it is, shared (no copy: the arrays are read-only and
    /// a later setter on either mesh replaces its own), with its submeshes and bounds.
    void ShareArraysOf(const Mesh& other);

    const std::vector<Vec3>& positions() const { return *positions_; }
    const std::vector<Vec3>& normals() const { return *normals_; }
    const std::vector<Vec4>& tangents() const { return *tangents_; }
    const std::vector<Vec4>& colors() const { return *colors_; }
    /// UV set 0..3.
    const std::vector<Vec2>& uv(int set = 0) const {
        return *uvs_[static_cast<std::size_t>(set & 3)];
    }
    const std::vector<BoneWeight>& boneWeights() const { return *boneWeights_; }
    const std::vector<Mat4>& bindposes() const { return *bindposes_; }
    const std::vector<std::uint32_t>& indices() const { return *indices_; }
    const std::vector<SubMesh>& submeshes() const { return submeshes_; }
    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    int vertexCount() const { return static_cast<int>(positions_->size()); }

    /// The shared arrays themselves, for a worker to keep (any thread may read them).
    SharedArray<Vec3> SharedPositions() const { return positions_; }
    SharedArray<Vec3> SharedNormals() const { return normals_; }
    SharedArray<Vec4> SharedTangents() const { return tangents_; }
    SharedArray<Vec4> SharedColors() const { return colors_; }
    SharedArray<Vec2> SharedUv(int set = 0) const {
        return uvs_[static_cast<std::size_t>(set & 3)];
    }
    SharedArray<BoneWeight> SharedBoneWeights() const { return boneWeights_; }
    SharedArray<Mat4> SharedBindposes() const { return bindposes_; }
    SharedArray<std::uint32_t> SharedIndices() const { return indices_; }

    void SetPositions(std::vector<Vec3> v);
    void SetNormals(std::vector<Vec3> v);
    void SetTangents(std::vector<Vec4> v);
    void SetColors(std::vector<Vec4> v);
    void SetUv(int set, std::vector<Vec2> v);
    void SetBoneWeights(std::vector<BoneWeight> v);
    void SetBindposes(std::vector<Mat4> v);
    /// Indices with their submeshes (empty: one submesh over all).
    void SetIndices(std::vector<std::uint32_t> indices, std::vector<SubMesh> submeshes = {});
    /// Every array as plain data (copies; one triangle list per submesh), e.g. for a mesh copy
    /// the slicer cuts.
    MeshArrays CopyArrays() const;
    /// Triangles of one submesh (a copy).
    std::vector<std::uint32_t> GetTriangles(int submesh) const;

    /// Box around the positions, units of mesh space.
    const MeshBounds& bounds() const { return bounds_; }
    void SetBounds(const MeshBounds& b) { bounds_ = b; }
    void RecalculateBounds();
    /// Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    /// Tangents from the triangles, the normals and UV set 0 (w: +1 or -1, the side of the
    /// bitangent); a mesh without normals or UVs gets none.
    void RecalculateTangents();

    /// Grows by one each time any array changes.
    std::uint64_t version() const { return version_; }
    /// True for the stand-in of a mesh file that could not be loaded (drawn magenta).
    bool isFallback = false;

private:
    static inline std::atomic<std::int64_t> live_{0};
    void Changed() { ++version_; }
    SharedArray<Vec3> positions_, normals_;
    SharedArray<Vec4> tangents_, colors_;
    std::array<SharedArray<Vec2>, 4> uvs_;
    SharedArray<BoneWeight> boneWeights_;
    SharedArray<Mat4> bindposes_;
    SharedArray<std::uint32_t> indices_;
    std::vector<SubMesh> submeshes_;
    MeshBounds bounds_;
    std::uint64_t version_ = 1;
};

/// Box around `positions` (empty: an empty box at the origin). Any thread.
MeshBounds BoundsOf(const std::vector<Vec3>& positions);

/// Bounds of a box in mesh space after `m` (the eight corners transformed). Any thread.
MeshBounds TransformBounds(const MeshBounds& b, const Mat4& m);

}  // namespace sd
