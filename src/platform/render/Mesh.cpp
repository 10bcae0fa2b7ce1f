/*
 * Holds mesh data as shared read-only vectors and derives bounds, normals and tangents from them.
 * Setters wrap the incoming vector in a new shared array, swap the pointer and bump the version,
 * so a reader holding the old array is undisturbed. The array pointers are never null, which lets
 * the accessors dereference them unchecked. RecalculateTangents reads the normals, so they must be
 * set or recalculated first.
 */
#include "platform/render/Mesh.h"

#include <cmath>
#include <limits>
#include <set>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/ProceduralMesh.h"

namespace sd {
namespace {
template <typename T>
SharedArray<T> Share(std::vector<T>&& v) {
    return std::make_shared<const std::vector<T>>(std::move(v));
}
// One empty vector per element type serves all new meshes, so constructing a mesh allocates no
// arrays of its own.
template <typename T>
SharedArray<T> Empty() {
    static const SharedArray<T> empty = std::make_shared<const std::vector<T>>();
    return empty;
}
}  // namespace

Mesh::Mesh()
    : positions_(Empty<Vec3>()),
      normals_(Empty<Vec3>()),
      tangents_(Empty<Vec4>()),
      colors_(Empty<Vec4>()),
      uvs_{Empty<Vec2>(), Empty<Vec2>(), Empty<Vec2>(), Empty<Vec2>()},
      boneWeights_(Empty<BoneWeight>()),
      bindposes_(Empty<Mat4>()),
      indices_(Empty<std::uint32_t>()) {
    // Relaxed order is enough because the count guards no other data.
    live_.fetch_add(1, std::memory_order_relaxed);
}

Mesh::~Mesh() {
    live_.fetch_sub(1, std::memory_order_relaxed);
}

// The bounds are stored as given, without a check against the positions. The version rises once
// for the whole set of arrays.
void Mesh::SetArrays(MeshArrays&& a, const MeshBounds& bounds) {
    SD_ASSERT_MAIN_THREAD();
    positions_ = Share(std::move(a.positions));
    normals_ = Share(std::move(a.normals));
    tangents_ = Share(std::move(a.tangents));
    // Float colours win when both kinds are present. Bytes map to 0..1, so 51 becomes 0.2 and 255
    // becomes 1.
    if (a.colors.empty() && !a.colors32.empty()) {
        a.colors.reserve(a.colors32.size());
        for (const Color32& c : a.colors32)
            a.colors.emplace_back(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    colors_ = Share(std::move(a.colors));
    for (std::size_t i = 0; i < 4; ++i) uvs_[i] = Share(std::move(a.uvs[i]));
    boneWeights_ = Share(std::move(a.boneWeights));
    bindposes_ = Share(std::move(a.bindposes));
    submeshes_.clear();
    if (a.submeshes.size() == 1) {
        submeshes_.push_back({0, static_cast<std::uint32_t>(a.submeshes[0].size())});
        indices_ = Share(std::move(a.submeshes[0]));
    } else {
        std::vector<std::uint32_t> all;
        all.reserve(a.TriangleCount() * 3);
        for (const auto& s : a.submeshes) {
            // The start is read before the triangles are appended: submeshes of 6 and 3 indices
            // become {0, 6} and {6, 3}.
            submeshes_.push_back(
                {static_cast<std::uint32_t>(all.size()), static_cast<std::uint32_t>(s.size())});
            all.insert(all.end(), s.begin(), s.end());
        }
        indices_ = Share(std::move(all));
    }
    bounds_ = bounds;
    Changed();
}

void Mesh::SetArrays(MeshArrays&& a) {
    SD_ASSERT_MAIN_THREAD();
    SetArrays(std::move(a), MeshBounds{});
    RecalculateBounds();
}

// Only pointers, submesh ranges and bounds are copied, so the cost does not grow with the vertex
// count. This mesh's own version is bumped, not set to the other's.
void Mesh::ShareArraysOf(const Mesh& o) {
    SD_ASSERT_MAIN_THREAD();
    positions_ = o.positions_;
    normals_ = o.normals_;
    tangents_ = o.tangents_;
    colors_ = o.colors_;
    uvs_ = o.uvs_;
    boneWeights_ = o.boneWeights_;
    bindposes_ = o.bindposes_;
    indices_ = o.indices_;
    submeshes_ = o.submeshes_;
    bounds_ = o.bounds_;
    Changed();
}

void Mesh::Clear() {
    SD_ASSERT_MAIN_THREAD();
    SetArrays(MeshArrays{}, MeshBounds{});
}

void Mesh::SetPositions(std::vector<Vec3> v) {
    SD_ASSERT_MAIN_THREAD();
    positions_ = Share(std::move(v));
    Changed();
}
void Mesh::SetNormals(std::vector<Vec3> v) {
    SD_ASSERT_MAIN_THREAD();
    normals_ = Share(std::move(v));
    Changed();
}
void Mesh::SetTangents(std::vector<Vec4> v) {
    SD_ASSERT_MAIN_THREAD();
    tangents_ = Share(std::move(v));
    Changed();
}
void Mesh::SetColors(std::vector<Vec4> v) {
    SD_ASSERT_MAIN_THREAD();
    colors_ = Share(std::move(v));
    Changed();
}
void Mesh::SetUv(int set, std::vector<Vec2> v) {
    SD_ASSERT_MAIN_THREAD();
    // The mask keeps any set number inside the four slots; 5 lands in set 1.
    uvs_[static_cast<std::size_t>(set & 3)] = Share(std::move(v));
    Changed();
}
void Mesh::SetBoneWeights(std::vector<BoneWeight> v) {
    SD_ASSERT_MAIN_THREAD();
    boneWeights_ = Share(std::move(v));
    Changed();
}
void Mesh::SetBindposes(std::vector<Mat4> v) {
    SD_ASSERT_MAIN_THREAD();
    bindposes_ = Share(std::move(v));
    Changed();
}

void Mesh::SetIndices(std::vector<std::uint32_t> indices, std::vector<SubMesh> submeshes) {
    SD_ASSERT_MAIN_THREAD();
    indices_ = Share(std::move(indices));
    submeshes_ = std::move(submeshes);
    // The size comes from indices_ because the parameter has already been moved from.
    if (submeshes_.empty() && !indices_->empty())
        submeshes_.push_back({0, static_cast<std::uint32_t>(indices_->size())});
    Changed();
}

std::vector<std::uint32_t> Mesh::GetTriangles(int submesh) const {
    SD_ASSERT_MAIN_THREAD();
    if (submesh < 0 || submesh >= subMeshCount())
        return {};
    const SubMesh& s = submeshes_[static_cast<std::size_t>(submesh)];
    // The submesh's range must lie inside the index array; only the submesh number is checked
    // here.
    auto begin = indices_->begin() + s.indexStart;
    return {begin, begin + s.indexCount};
}

// Setting positions leaves the bounds as they were, so call this afterwards. The version stays the
// same, since no array changes.
void Mesh::RecalculateBounds() {
    SD_ASSERT_MAIN_THREAD();
    bounds_ = BoundsOf(*positions_);
}

MeshArrays Mesh::CopyArrays() const {
    SD_ASSERT_MAIN_THREAD();
    MeshArrays a;
    a.positions = *positions_;
    a.normals = *normals_;
    a.tangents = *tangents_;
    a.colors = *colors_;
    for (std::size_t i = 0; i < 4; ++i) a.uvs[i] = *uvs_[i];
    a.boneWeights = *boneWeights_;
    a.bindposes = *bindposes_;
    // Triangles are gathered through the submesh ranges, so indices that no submesh covers are
    // left out of the copy.
    for (int s = 0; s < subMeshCount(); ++s) a.submeshes.push_back(GetTriangles(s));
    return a;
}

MeshBounds BoundsOf(const std::vector<Vec3>& positions) {
    if (positions.empty())
        return {};
    // Starting from the opposite extremes makes the first point set both corners, even when all
    // coordinates are negative.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi};
}

// Each triangle adds its unnormalised cross product to its three corners, and the sums are
// normalised at the end. Corners that share an index are smoothed together; vertices duplicated
// along a seam keep separate normals.
void Mesh::RecalculateNormals() {
    SD_ASSERT_MAIN_THREAD();
    std::vector<Vec3> n(positions_->size(), Vec3(0.0f));
    const auto& p = *positions_;
    const auto& idx = *indices_;
    // The bound i + 2 drops an incomplete last triangle, and triangles naming a vertex that does
    // not exist are skipped.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        std::uint32_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
        if (a >= p.size() || b >= p.size() || c >= p.size())
            continue;
        Vec3 f = glm::cross(p[b] - p[a], p[c] - p[a]);  // length is twice the area: the weight
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (auto& v : n) v = math::Normalize(v);
    SetNormals(std::move(n));
}

// Sums each triangle's texture directions at its corners, then makes one unit tangent per vertex
// at right angles to the normal.
void Mesh::RecalculateTangents() {
    SD_ASSERT_MAIN_THREAD();
    const auto& p = *positions_;
    const auto& nrm = *normals_;
    const auto& uv = *uvs_[0];
    const auto& idx = *indices_;
    // Normals and UVs are read by vertex number below, so both must match the positions in length.
    if (nrm.size() != p.size() || uv.size() != p.size()) {
        SetTangents({});
        return;
    }
    std::vector<Vec3> tan(p.size(), Vec3(0.0f)), bit(p.size(), Vec3(0.0f));
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const std::uint32_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
        if (a >= p.size() || b >= p.size() || c >= p.size())
            continue;
        const Vec3 e1 = p[b] - p[a], e2 = p[c] - p[a];
        const Vec2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
        // Twice the signed area of the triangle in texture space; it is negative where the texture
        // is mirrored.
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 1e-12f)
            continue;  // a triangle with no texture area says nothing about the direction
        const float r = 1.0f / det;
        // Solves the two edges for the directions in which u and v grow. Edges (2,0,0) and (0,2,0)
        // with UV steps (1,0) and (0,1) give det 1, t (2,0,0) and bt (0,2,0).
        const Vec3 t = (e1 * d2.y - e2 * d1.y) * r;
        const Vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
        for (std::uint32_t v : {a, b, c}) {
            tan[v] += t;
            bit[v] += bt;
        }
    }
    std::vector<Vec4> out(p.size());
    for (std::size_t v = 0; v < p.size(); ++v) {
        const Vec3 n = nrm[v];
        // Gram-Schmidt: the tangent lies in the surface.
        Vec3 t = math::Normalize(tan[v] - n * glm::dot(n, tan[v]));
        // A unit tangent has a squared length of 1, so less than half means no usable direction
        // was gathered. Any direction across the normal then serves; the axis is switched when the
        // normal is close to X, so the cross product cannot vanish. Normal (1,0,0) gives (0,0,1).
        if (glm::dot(t, t) < 0.5f)
            t = math::Normalize(
                glm::cross(n, std::fabs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
        // Records whether the bitangent runs along cross(n, t) or against it, as on mirrored UVs;
        // an exact zero counts as +1.
        const float w = glm::dot(glm::cross(n, t), bit[v]) < 0.0f ? -1.0f : 1.0f;
        out[v] = Vec4(t, w);
    }
    SetTangents(std::move(out));
}

MeshBounds TransformBounds(const MeshBounds& b, const Mat4& m) {
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes max x, min y and max z. All eight are needed
        // because a rotation can make any of them the extreme, and the result may be larger than
        // the box itself.
        Vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
               (i & 4) ? b.max.z : b.min.z);
        Vec3 w = Vec3(m * Vec4(c, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {lo, hi};
}

}  // namespace sd
