/*
 * Stores one mesh as parallel vertex arrays, grows them as a cut adds vertices, and copies all or
 * part of the result back out as MeshArrays. Methods that add vertices append at the end of each
 * present list, so existing vertex indexes stay valid. The order of calls matters: the pose
 * matrices are stored first, then the world positions are computed from them, and only then may
 * vertices be added, because the added entries of VerticesWorldPos must line up with those of
 * Vertices. Bones and Bindposes also grow in step, and a new bone reuses the bind pose of the one
 * it was cloned from.
 */
#include "slicing/core/SmMeshDatas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "slicing/core/NormalSlerp.h"

namespace sd::slicing {

namespace {

// Grows by at least half the current capacity, since reserving just the need could reallocate on
// every small addition. With a capacity of 1000, a need of 1001 asks for 1500 and a need of 1600
// asks for 1600.
template <typename T>
void Grow(std::vector<T>& v, std::size_t needed) {
    if (v.capacity() < needed)
        v.reserve(std::max(needed, v.capacity() + v.capacity() / 2));
}

// Affine transform of a point (no projective divide).
inline Vec3 MulPoint(const Mat4& m, const Vec3& p) {
    // The first three columns carry rotation and scale and the fourth the translation; the bottom
    // row is ignored, so the matrix must be affine.
    return Vec3(m[0]) * p.x + Vec3(m[1]) * p.y + Vec3(m[2]) * p.z + Vec3(m[3]);
}

}  // namespace

// Applies f to Vertices and to each attribute list that is present. Element types differ, so f
// must be generic. VerticesWorldPos is not visited: callers that add vertices have to extend it
// themselves. An attribute added to the class must be added here too, or its list would fall out
// of step with Vertices.
template <typename F>
void SmMeshDatas::ForEachVertexList(F&& f) {
    f(Vertices);
    if (NormalsExists())
        f(Normals);
    if (ColorsExists())
        f(Colors);
    if (Colors32Exists())
        f(Colors32);
    if (UVExists())
        f(UV);
    if (UV2Exists())
        f(UV2);
    if (UV3Exists())
        f(UV3);
    if (UV4Exists())
        f(UV4);
    if (TangentsExists())
        f(Tangents);
    if (BoneWeightsExists())
        f(BoneWeights);
}

SmMeshDatas::SmMeshDatas(MeshArrays initMesh, TransformId newRoot,
                         std::optional<std::vector<MaterialId>> newMaterials,
                         std::optional<std::vector<BoneId>> newBones) {
    Materials = std::move(newMaterials);
    RootTransform = newRoot;
    // Bones and Bindposes are set together here, which the bone-adding methods rely on: they test
    // only Bones before dereferencing Bindposes.
    if (!initMesh.bindposes.empty()) {
        Bindposes = std::move(initMesh.bindposes);
        Bones = newBones ? std::move(*newBones) : std::vector<BoneId>{};
    }
    Vertices = std::move(initMesh.positions);
    Normals = std::move(initMesh.normals);
    Colors = std::move(initMesh.colors);
    Colors32 = std::move(initMesh.colors32);
    UV = std::move(initMesh.uvs[0]);
    UV2 = std::move(initMesh.uvs[1]);
    UV3 = std::move(initMesh.uvs[2]);
    UV4 = std::move(initMesh.uvs[3]);
    Tangents = std::move(initMesh.tangents);
    BoneWeights = std::move(initMesh.boneWeights);
    // The cut's triangle lists are signed (its working lists mark with -1); a mesh has far fewer
    // than 2^31 vertices.
    SubMeshes.reserve(initMesh.submeshes.size());
    for (const auto& sm : initMesh.submeshes) SubMeshes.emplace_back(sm.begin(), sm.end());
    // Pre-size so that the vertices a cut appends do not move the whole arrays, with the room's
    // pages touched now (see the piece lists below).
    ReserveVertices(Vertices.size() / 8 + 64);
    ForEachVertexList([](auto& list) {
        const std::size_t size = list.size();
        // Growing to the full capacity writes the spare elements; shrinking back afterwards keeps
        // the capacity, so only the size returns to what it was.
        list.resize(list.capacity());
        list.resize(size);
    });
    std::size_t indexes = 0;
    for (auto& sm : SubMeshes) {
        sm.reserve(sm.size() + sm.size() / 8 + 96);
        indexes += sm.size();
    }
    // The piece lists get the room a cut sizes them to, with their pages touched here: the copy
    // is made when a fighter is set up, and the first cut in a fight then costs what the later
    // ones do instead of faulting in tens of megabytes on a large mesh.
    const auto prepare = [](IndexList& list, std::size_t room) {
        list.resize(room);
        // The explicit fill guarantees a write to each element, whatever resize does with new
        // ones.
        std::fill(list.begin(), list.end(), 0);
        list.clear();
    };
    prepare(posPoints, Vertices.size() + 1);
    prepare(negPoints, Vertices.size() + 1);
    prepare(posTriangles, indexes + indexes / 8 + 64);
    prepare(negTriangles, indexes + indexes / 8 + 64);
    // Must come last, as it reads both BoneWeights and Bones.
    UpdateBoneUses();
}

// Counts incrementally: vertices before c.vertices are taken as already counted, so only the
// appended ones are read. Changing the weights of a counted vertex therefore goes unnoticed unless
// the caller adjusts the counts or clears counted.
void SmMeshDatas::UpdateBoneUses() {
    BoneUseCounts& c = boneUses;
    if (!BoneWeightsExists() || !Bones) {
        // Resetting also clears counted, so a later call that does find weights and bones starts
        // from zero.
        c = {};
        return;
    }
    const std::size_t bones = Bones->size();
    const std::size_t n = BoneWeights.size();
    // New bones are named by no slot unless some slot named an index past the old ones.
    const bool stale = !c.counted || c.vertices > n || c.uses.size() > bones ||
                       (c.uses.size() < bones && c.outOfRange > 0);
    std::size_t from = c.vertices;
    if (stale) {
        c.uses.assign(bones, 0);
        c.outOfRange = 0;
        from = 0;
    } else {
        c.uses.resize(bones, 0);
    }
    std::uint32_t* uses = c.uses.data();
    const auto count = static_cast<std::uint32_t>(bones);
    std::size_t outside = 0;
    for (std::size_t v = from; v < n; ++v) {
        const BoneWeight& w = BoneWeights[v];
        for (int s = 0; s < 4; ++s) {
            // Slot 0 counts even with zero weight. The negated comparison also skips a NaN weight
            // in the other slots.
            if (s > 0 && !(w.weight[s] > 0.0f))
                continue;
            const std::uint32_t b = w.index[s];
            if (b < count)
                ++uses[b];
            else
                ++outside;
        }
    }
    c.outOfRange += outside;
    c.vertices = n;
    c.counted = true;
}

// Room is measured from the current vertex count, and VerticesWorldPos gets the same total
// although it may still be empty. This changes capacities only, never sizes, but it may move the
// arrays, so pointers into them must be taken afterwards.
void SmMeshDatas::ReserveVertices(std::size_t extra) {
    const std::size_t needed = Vertices.size() + extra;
    ForEachVertexList([&](auto& list) { Grow(list, needed); });
    Grow(VerticesWorldPos, needed);
}

MeshArrays SmMeshDatas::GenerateMesh() const {
    MeshArrays m;
    m.positions = Vertices;
    m.normals = Normals;
    m.colors = Colors;
    m.colors32 = Colors32;
    m.uvs = {UV, UV2, UV3, UV4};
    m.tangents = Tangents;
    // Bind poses are exported only along with weights; an unskinned copy yields neither.
    if (BoneWeightsExists()) {
        m.boneWeights = BoneWeights;
        if (Bindposes)
            m.bindposes = *Bindposes;
    }
    m.submeshes.reserve(SubMeshes.size());
    for (const auto& sm : SubMeshes) m.submeshes.emplace_back(sm.begin(), sm.end());
    return m;
}

// Builds a table from old vertex index to position in verticeIndexes, then rewrites the triangles
// through it. With vertices {7, 3, 9}, the triangle {9, 7, 3} becomes {2, 0, 1}. The triangle
// entries are indexes into this mesh, and each must appear in verticeIndexes.
MeshArrays SmMeshDatas::GeneratePartialMesh(std::span<const std::int32_t> verticeIndexes,
                                            std::span<const std::int32_t> triangleIndexes) const {
    MeshArrays m;
    std::vector<std::int32_t> map(Vertices.size(), -1);
    const std::size_t n = verticeIndexes.size();
    auto pick = [&](const auto& src, auto& dst) {
        if (src.empty())
            return;
        dst.reserve(n);
        for (std::int32_t v : verticeIndexes) dst.push_back(src[v]);
    };
    for (std::size_t i = 0; i < n; ++i) {
        assert(map[verticeIndexes[i]] == -1 && "a vertex listed twice");
        map[verticeIndexes[i]] = static_cast<std::int32_t>(i);
    }
    pick(Vertices, m.positions);
    pick(Normals, m.normals);
    pick(Colors, m.colors);
    pick(Colors32, m.colors32);
    pick(UV, m.uvs[0]);
    pick(UV2, m.uvs[1]);
    pick(UV3, m.uvs[2]);
    pick(UV4, m.uvs[3]);
    pick(Tangents, m.tangents);
    if (BoneWeightsExists()) {
        pick(BoneWeights, m.boneWeights);
        // The full bind pose list is copied, so the bone indexes inside the picked weights stay
        // valid without remapping.
        if (Bindposes)
            m.bindposes = *Bindposes;
    }
    m.submeshes.resize(1);
    auto& tris = m.submeshes[0];
    tris.reserve(triangleIndexes.size());
    for (std::int32_t t : triangleIndexes) {
        assert(map[t] >= 0 && "a triangle corner that is not a listed vertex");
        tris.push_back(static_cast<std::uint32_t>(map[t]));
    }
    return m;
}

void SmMeshDatas::AddValue(std::vector<Vec2>& vectors, int from, int to, float ratioL) {
    // A ratio outside 0 to 1 gives one of the end values, so the result stays on the segment.
    const float c = math::Clamp01(ratioL);
    const Vec2 a = vectors[from], b = vectors[to];
    vectors.push_back(a + (b - a) * c);
}

void SmMeshDatas::AddNewPoint(int from, int to, float ratioIn) {
    const IndexVector edge(from, to);
    AddNewPoints({&edge, 1}, {&ratioIn, 1});
}

namespace {

// The blend of both vertices' influences at fraction t (not clamped), in first-insertion order
// (from's bones first): the first four kept, sorted by weight and renormalised.
BoneWeight BlendBoneWeights(const BoneWeight& wa, const BoneWeight& wb, float t) {
    // Four slots from each vertex make at most eight distinct bones, so these arrays cannot
    // overflow.
    std::uint32_t bone[8];
    float acc[8];
    int count = 0;
    auto find = [&](std::uint32_t b) {
        for (int i = 0; i < count; ++i)
            if (bone[i] == b)
                return i;
        return -1;
    };
    for (int s = 0; s < 4; ++s) {
        if (wa.weight[s] == 0.0f)
            continue;
        const int at = find(wa.index[s]);  // a bone named twice: summed
        if (at >= 0) {
            acc[at] += wa.weight[s] * (1.0f - t);
        } else {
            bone[count] = wa.index[s];
            acc[count++] = wa.weight[s] * (1.0f - t);
        }
    }
    for (int s = 0; s < 4; ++s) {
        if (wb.weight[s] == 0.0f)
            continue;
        int at = find(wb.index[s]);
        if (at < 0) {
            at = count++;
            bone[at] = wb.index[s];
            acc[at] = 0.0f;
        }
        acc[at] += wb.weight[s] * t;
    }
    std::uint32_t keptBone[4];
    float keptWeight[4];
    int kept = 0;
    // Selection follows insertion order and happens before sorting, so a fifth bone is dropped
    // even if it outweighs a kept one. Example at t = 0.25: from has bone 2 at 0.7 and bone 5 at
    // 0.3, to has bone 5 at 1.0. Bone 2 gets 0.525 and bone 5 gets 0.225 + 0.25 = 0.475. Entries
    // that come to exactly zero, such as those of from at t = 1, take no place.
    for (int i = 0; i < count && kept < 4; ++i) {
        if (acc[i] != 0.0f) {
            keptBone[kept] = bone[i];
            keptWeight[kept++] = acc[i];
        }
    }
    // Stable insertion sort, largest weight first.
    for (int i = 1; i < kept; ++i) {
        const std::uint32_t b = keptBone[i];
        const float w = keptWeight[i];
        int j = i - 1;
        // The strict comparison leaves equal weights in insertion order, which keeps the result
        // deterministic.
        while (j >= 0 && keptWeight[j] < w) {
            keptBone[j + 1] = keptBone[j];
            keptWeight[j + 1] = keptWeight[j];
            --j;
        }
        keptBone[j + 1] = b;
        keptWeight[j + 1] = w;
    }
    float s = 0.0f;
    for (int i = 0; i < kept; ++i) s += keptWeight[i];
    BoneWeight out;
    if (kept > 0) {
        // Spreads the share of dropped bones over the kept ones: 0.4, 0.3, 0.1 and 0.1 sum to 0.9,
        // so the first becomes about 0.444. With nothing kept, the default BoneWeight is returned.
        const float inv = 1.0f / s;
        for (int i = 0; i < kept; ++i) {
            out.index[i] = keptBone[i];
            out.weight[i] = keptWeight[i] * inv;
        }
    }
    return out;
}

}  // namespace

// New vertex i lands at index first + i in each list, so callers can work out the new indexes from
// the old vertex count. ratios must hold an entry for each edge.
void SmMeshDatas::AddNewPoints(std::span<const IndexVector> edges, std::span<const float> ratios) {
    const std::size_t n = edges.size();
    if (n == 0)
        return;
    const std::size_t first = Vertices.size();
    // List by list, each grown once and written in place: a cut adds hundreds of vertices, and
    // one tight loop per attribute keeps many of their scattered reads in flight at once. On a
    // big mesh the ends lie far apart in arrays larger than the cache: they are requested a few
    // edges ahead.
    constexpr std::size_t kAhead = 8;
    auto blend = [&](auto& list, auto&& mix) {
        // An absent list has to stay empty, since a non-empty list is what marks an attribute as
        // present.
        if (list.empty())
            return;  // absent
        list.resize(first + n);
        // Taken after the resize, which may have moved the array.
        auto* v = list.data();
        for (std::size_t i = 0; i < n; ++i) {
            // The bound keeps the look-ahead from reading past the last edge.
            if (i + kAhead < n) {
                __builtin_prefetch(v + edges[i + kAhead].From);
                __builtin_prefetch(v + edges[i + kAhead].To);
            }
            v[first + i] = mix(v[edges[i].From], v[edges[i].To], math::Clamp01(ratios[i]));
        }
    };
    const auto lerp = [](const auto& a, const auto& b, float c) { return a + (b - a) * c; };
    blend(Vertices, lerp);
    blend(Normals, [](const Vec3& a, const Vec3& b, float c) { return SlerpNormal(a, b, c); });
    blend(Colors, lerp);
    blend(Colors32, [](const Color32& a, const Color32& b, float c) {
        auto ch = [c](std::uint8_t x, std::uint8_t y) {
            const float fx = x, fy = y;
            // The fraction is cut off, not rounded: 10 to 21 at 0.5 gives 15.5 and stores 15.
            return static_cast<std::uint8_t>(static_cast<int>(fx + (fy - fx) * c));
        };
        return Color32{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
    });
    for (auto* uv : {&UV, &UV2, &UV3, &UV4}) blend(*uv, lerp);
    blend(Tangents, lerp);
    if (BoneWeightsExists()) {
        // Weights blend at the fraction itself, not clamped.
        BoneWeights.resize(first + n);
        BoneWeight* w = BoneWeights.data();
        for (std::size_t i = 0; i < n; ++i)
            w[first + i] = BlendBoneWeights(w[edges[i].From], w[edges[i].To], ratios[i]);
    }
    // World positions are computed from the new vertices' own positions and blended weights, so
    // this step must follow the blends above. WorldPositions uses one index for both arrays, so
    // VerticesWorldPos must have matched Vertices on entry.
    const std::size_t w = VerticesWorldPos.size();
    Grow(VerticesWorldPos, w + n);
    VerticesWorldPos.resize(w + n);
    WorldPositions(w, w + n);
}

// Linear blend skinning: the vertex is placed by each weighted bone and the results are summed.
// Weights of 0.75 and 0.25 with bone results (0, 0, 0) and (4, 0, 0) give (1, 0, 0). The weights
// are not renormalised here, so they are expected to sum to 1.
Vec3 SmMeshDatas::GetVerticeWorldPos(int index) const {
    const Vec3 p = Vertices[index];
    if (!BoneWeightsExists())
        return MulPoint(LtoW, p);
    const BoneWeight& bw = BoneWeights[index];
    Vec3 r(0.0f);
    for (int s = 0; s < 4; ++s) {
        if (bw.weight[s] > 0.0f)
            r += bw.weight[s] * MulPoint(PointsLtoW[bw.index[s]], p);
    }
    return r;
}

// The snapshot must list a matrix for each entry of Bones, in that order. Bones appended later
// have no entry in PointsLtoW until the next snapshot, so vertices bound to them cannot be posed
// before then.
void SmMeshDatas::TakePoseSnapshot(const PoseSnapshot& pose) {
    if (BoneWeightsExists()) {
        PointsLtoW.clear();
        const std::size_t n = Bones ? Bones->size() : 0;
        PointsLtoW.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if ((*Bones)[i] == kNoBone) {
                // The zero matrix keeps the list parallel to Bones; an influence of such an entry
                // adds nothing to the position.
                PointsLtoW.push_back(Mat4(0.0f));
            } else {
                // The bind pose is applied first, taking a mesh-space point into the bone's space,
                // and the bone's current matrix then takes it to the world.
                PointsLtoW.push_back(pose.boneLocalToWorld[i] * (*Bindposes)[i]);
            }
        }
    } else {
        LtoW = pose.rootLocalToWorld;
    }
}

void SmMeshDatas::ComputeVerticesWorldPos() {
    const std::size_t n = Vertices.size();
    // Clearing first means a reallocation in Grow has no old positions to copy.
    VerticesWorldPos.clear();
    Grow(VerticesWorldPos, Vertices.capacity());
    VerticesWorldPos.resize(n);
    WorldPositions(0, n);
    // Starting from reversed extremes lets the first vertex set both corners.
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& p : VerticesWorldPos) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Vec3 side = hi - lo;
    // Without vertices the corners are still reversed and the difference is meaningless, hence the
    // explicit zero. A box of 2 by 0.5 by 1 gives 2.
    worldSize = n == 0 ? 0.0f : std::max({side.x, side.y, side.z});
    if (!std::isfinite(worldSize))
        worldSize = 0.0f;  // a NaN or infinite position: only exact distances count as on the plane
}

// Writes in place, so VerticesWorldPos must already be sized to at least end.
void SmMeshDatas::WorldPositions(std::size_t begin, std::size_t end) {
    Vec3* out = VerticesWorldPos.data();
    if (!BoneWeightsExists()) {
        const Mat4 m = LtoW;
        for (std::size_t i = begin; i < end; ++i) out[i] = MulPoint(m, Vertices[i]);
        return;
    }
    for (std::size_t i = begin; i < end; ++i) out[i] = GetVerticeWorldPos(static_cast<int>(i));
}

// Exactly one submesh and, when materials are present, one material are added, even if
// addTriangles is empty. This keeps both lists the same length.
void SmMeshDatas::AddNewSubmeshs(const std::vector<std::vector<std::int32_t>>& addTriangles,
                                 MaterialId capMaterial) {
    std::size_t total = 0;
    for (const auto& l : addTriangles) total += l.size();
    std::vector<std::int32_t> all;
    all.reserve(total);
    for (const auto& l : addTriangles) all.insert(all.end(), l.begin(), l.end());
    SubMeshes.push_back(std::move(all));
    if (Materials)
        Materials->push_back(capMaterial);
}

void SmMeshDatas::AddNewBones(const std::vector<BoneId>& oldBones,
                              const std::vector<BoneId>& newBones,
                              std::unordered_map<BoneId, int>& mapedBones) {
    if (!Bones)
        return;
    // First position of every bone, built once instead of a search per bone.
    std::unordered_map<BoneId, int> first;
    first.reserve(Bones->size() * 2);
    // emplace ignores a bone already in the table, so a bone listed twice maps to its first
    // position. The table is finished before anything is appended, so clones added below are not
    // found through it.
    for (std::size_t i = 0; i < Bones->size(); ++i) first.emplace((*Bones)[i], static_cast<int>(i));
    for (std::size_t i = 0; i < newBones.size(); ++i) {
        auto it = first.find(oldBones[i]);
        // Hierarchy nodes that are not skinning bones get no entry.
        if (it == first.end())
            continue;
        const int n = static_cast<int>(Bones->size());
        Bones->push_back(newBones[i]);
        // The clone shares the old bind pose because the vertices stay in the same mesh space.
        Bindposes->push_back((*Bindposes)[it->second]);
        [[maybe_unused]] const bool inserted = mapedBones.emplace(oldBones[i], n).second;
        assert(inserted && "the same old bone registered twice");
    }
}

void SmMeshDatas::AddNewBones(const std::vector<BoneId>& oldBones,
                              const std::vector<BoneId>& newBones,
                              std::unordered_map<BoneId, int>& mapedBones,
                              const std::unordered_map<BoneId, int>& firstIndex) {
    if (!Bones)
        return;
    auto& bones = *Bones;
    const std::size_t count = bones.size();  // the clones appended here are never looked up
    for (std::size_t i = 0; i < newBones.size(); ++i) {
        const BoneId old = oldBones[i];
        // Starting at count means not found. If firstIndex gives 4 for a bone but entry 4 now
        // holds something else, the search may still find the bone at 9; if it finds nothing it
        // returns count again and the bone is skipped.
        std::size_t at = count;
        if (auto it = firstIndex.find(old); it != firstIndex.end()) {
            at = static_cast<std::size_t>(it->second);
            // An emptied entry: a later one may still hold the bone.
            if (at >= count || bones[at] != old)
                at = static_cast<std::size_t>(
                    std::find(bones.begin(), bones.begin() + static_cast<std::ptrdiff_t>(count),
                              old) -
                    bones.begin());
        }
        if (at >= count)
            continue;
        const int n = static_cast<int>(bones.size());
        bones.push_back(newBones[i]);
        Bindposes->push_back((*Bindposes)[at]);
        [[maybe_unused]] const bool inserted = mapedBones.emplace(old, n).second;
        assert(inserted && "the same old bone registered twice");
    }
}

int SmMeshDatas::AddNewBone(BoneId newBone, BoneId oldBone) {
    if (!Bones)
        return -1;
    auto it = std::find(Bones->begin(), Bones->end(), oldBone);
    if (it == Bones->end())
        return -1;
    // Kept as a number because the append below may invalidate the iterator.
    const auto old = static_cast<std::size_t>(it - Bones->begin());
    const int n = static_cast<int>(Bones->size());
    Bones->push_back(newBone);
    Bindposes->push_back((*Bindposes)[old]);
    return n;
}

std::vector<std::int32_t> SmMeshDatas::DuplicateVerticesData(
    const std::vector<std::int32_t>& verticeIndexes) {
    std::vector<std::int32_t> out;
    DuplicateVerticesData(verticeIndexes, out);
    return out;
}

// out must not be the same vector as verticeIndexes, because it is cleared before the indexes are
// read. World positions must already exist for the listed vertices, since they are copied along
// with the attributes.
void SmMeshDatas::DuplicateVerticesData(const std::vector<std::int32_t>& verticeIndexes,
                                        std::vector<std::int32_t>& out) {
    ReserveVertices(verticeIndexes.size());
    out.clear();
    out.reserve(verticeIndexes.size());
    const auto first = static_cast<std::int32_t>(Vertices.size());
    for (std::size_t i = 0; i < verticeIndexes.size(); ++i)
        out.push_back(first + static_cast<std::int32_t>(i));
    // List by list (the same entries as vertex by vertex), so absent lists cost nothing per vertex.
    // A run of consecutive vertices (the section vertices, or a group of copies made just before)
    // is one block copy.
    const std::size_t n = verticeIndexes.size();
    bool run = true;
    // {40, 41, 42} is a run and {40, 42, 41} is not; a single index also counts as one.
    for (std::size_t i = 1; i < n && run; ++i)
        run = verticeIndexes[i] == verticeIndexes[0] + static_cast<std::int32_t>(i);
    auto copyInto = [&](auto& list) {
        // An empty request leaves run true, so n is tested before the first index is read.
        if (run && n > 0) {
            const std::size_t at = list.size();
            list.resize(at + n);
            // The source lies wholly within the old size and the target starts at it, so the
            // ranges cannot overlap. Both pointers are taken after the resize.
            std::copy_n(list.data() + verticeIndexes[0], n, list.data() + at);
            return;
        }
        for (std::int32_t v : verticeIndexes) list.push_back(list[v]);
    };
    ForEachVertexList(copyInto);
    copyInto(VerticesWorldPos);
}

std::pair<std::vector<std::vector<std::int32_t>>, int> SmMeshDatas::DuplicateVerticesData(
    const std::vector<std::vector<std::int32_t>>& verticeIndexes) {
    std::size_t total = 0;
    for (const auto& g : verticeIndexes) total += g.size();
    // Reserving for all groups at once spares the calls below from reallocating group by group.
    ReserveVertices(total);
    std::vector<std::vector<std::int32_t>> out;
    out.reserve(verticeIndexes.size());
    for (const auto& g : verticeIndexes) out.push_back(DuplicateVerticesData(g));
    return {std::move(out), static_cast<int>(total)};
}

// total must equal the sum of the group sizes, since it sets both the new length and the offset
// between the copies. Groups {5, 6} and {9} with total 3 and 100 existing vertices put copies of
// 5, 6, 9 at 100 to 102 and again at 103 to 105.
std::int32_t SmMeshDatas::AppendCopiesTwice(const std::vector<std::vector<std::int32_t>>& groups,
                                            std::size_t total) {
    const auto first = static_cast<std::int32_t>(Vertices.size());
    ReserveVertices(2 * total);
    auto copyInto = [&](auto& list) {
        const std::size_t at = list.size();
        list.resize(at + 2 * total);
        auto* a = list.data() + at;
        auto* b = a + total;
        for (const auto& g : groups) {
            for (const std::int32_t v : g) {
                // Read by index on each pass, from entries below the old size that the writes do
                // not touch.
                const auto x = list[static_cast<std::size_t>(v)];
                *a++ = x;
                *b++ = x;
            }
        }
    };
    ForEachVertexList(copyInto);
    copyInto(VerticesWorldPos);
    return first;
}

void SmMeshDatas::SetVerticesNormalsAndUVs(
    const std::vector<std::vector<std::int32_t>>& verticeIndexes,
    const std::vector<Vec3>& newNormals, const std::vector<std::vector<Vec2>>& capsUVList) {
    for (std::size_t i = 0; i < verticeIndexes.size(); ++i) {
        // newNormals is read only when the mesh has normals, and a zero normal leaves the existing
        // ones alone.
        const bool setNormal = NormalsExists() && glm::length(newNormals[i]) != 0.0f;
        for (std::size_t j = 0; j < verticeIndexes[i].size(); ++j) {
            const std::int32_t v = verticeIndexes[i][j];
            if (setNormal)
                Normals[v] = newNormals[i];
            // capsUVList is needed only when UV is present, and must then match the shape of
            // verticeIndexes. The other UV lists are left unchanged.
            if (UVExists())
                UV[v] = capsUVList[i][j];
        }
    }
}

// Creates no triangles: the caller passes lists it already copied. With the layout of
// AppendCopiesTwice, a shift of total moves a triangle from the first copies to the second, as
// 100, 101, 102 plus 3 gives 103, 104, 105.
void SmMeshDatas::DuplicateTriangles(std::vector<std::vector<std::int32_t>>& newTriangleIndexes,
                                     int indexShift) {
    for (auto& l : newTriangleIndexes)
        for (auto& i : l) i += indexShift;
}

}  // namespace sd::slicing
