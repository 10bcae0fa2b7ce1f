#include "slicing/core/SliceTarget.h"

#include <algorithm>
#include <chrono>

#include "slicing/core/SliceableTriangle.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::slicing {

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Appends three indexes; the capacity was reserved for the whole walk.
inline void Push3(std::vector<std::int32_t>& v, std::int32_t a, std::int32_t b, std::int32_t c) {
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
}

}  // namespace

void SliceTarget::SliceMesh(SmMeshDatas& d) {
    posInvisibleBones.clear();
    negInvisibleBones.clear();
    lastCut = DistinguishBothSideIndexes(d);
    const auto t = Clock::now();
    // The piece with more vertices keeps the old bones, so the character stays whole.
    posGoesOld = d.negPoints.size() < d.posPoints.size();
    if (d.BoneWeightsExists() && d.Bones) {
        // SeparateVerticesWeights on the moving piece, then GetAllInvisableBones on both pieces,
        // with the moving piece's rebinding and its bone marking done in one pass over its weights.
        const auto& moving = posGoesOld ? d.negPoints : d.posPoints;
        const auto& staying = posGoesOld ? d.posPoints : d.negPoints;
        std::vector<std::uint8_t> usedMoving, usedStaying;
        lastCut.unmappedBones = SeparateVerticesWeights(d, moving, &usedMoving);
        MarkUsedBones(d, staying, usedStaying);
        const auto& usedPos = posGoesOld ? usedStaying : usedMoving;
        const auto& usedNeg = posGoesOld ? usedMoving : usedStaying;
        ListInvisibleBones(d, usedPos, posInvisibleBones, true);
        ListInvisibleBones(d, usedNeg, negInvisibleBones, false);
    }
    lastCut.bonesMs = MsSince(t);
}

CutReport SliceTarget::DistinguishBothSideIndexes(SmMeshDatas& d) const {
    CutReport lastCut;
    auto t = Clock::now();
    d.posPoints.clear();
    d.negPoints.clear();
    d.posTriangles.clear();
    d.negTriangles.clear();

    // Every vertex is tested once; the flags are kept for the triangle walk. The scratch and side
    // lists keep their capacity from the previous cut of this target: a long-lived mesh copy
    // cut again touches no fresh pages.
    const std::size_t n = d.Vertices.size();
    d.sideFlags.resize(n);
    std::uint8_t* const sf = d.sideFlags.data();
    {
        d.posPoints.resize(n);
        d.negPoints.resize(n);
        std::int32_t* pos = d.posPoints.data();
        std::int32_t* neg = d.negPoints.data();
        std::size_t np = 0, nn = 0;
        const Vec3* w = d.VerticesWorldPos.data();
        const Vec3 nrm = plane.normal;  // locals: the flag stores may alias any member
        const float dist = plane.distance;
        for (std::size_t i = 0; i < n; ++i) {
            const bool s = glm::dot(nrm, w[i]) + dist > 0.0f;
            sf[i] = s;
            // Both lists are written and one advances: no branch on the side.
            pos[np] = static_cast<std::int32_t>(i);
            neg[nn] = static_cast<std::int32_t>(i);
            np += s;
            nn += !s;
        }
        d.posPoints.resize(np);
        d.negPoints.resize(nn);
    }
    if (d.posPoints.empty() || d.negPoints.empty()) {
        lastCut.classifyMs = MsSince(t);
        return lastCut;
    }
    lastCut.divided = true;

    d.slicedSectionEdgeIndexes.clear();
    CutEdgeTable edges(d.slicedCrossEdges);
    d.sectionPosTriangles.assign(d.SubMeshes.size(), {});
    d.sectionNegTriangles.assign(d.SubMeshes.size(), {});

    std::size_t totalIndexes = 0;
    for (const auto& sm : d.SubMeshes) totalIndexes += sm.size();
    // Local lists (moved in and out) so that the walk keeps their ends in registers.
    std::vector<std::int32_t> posTris = std::move(d.posTriangles);
    std::vector<std::int32_t> negTris = std::move(d.negTriangles);
    posTris.clear();
    negTris.clear();
    posTris.reserve(totalIndexes + totalIndexes / 8 + 64);
    negTris.reserve(totalIndexes + totalIndexes / 8 + 64);

    for (std::size_t s = 0; s < d.SubMeshes.size(); ++s) {
        auto& sm = d.SubMeshes[s];
        std::int32_t* const idx = sm.data();
        const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(sm.size());
        // Walk from the last triangle to the first: the order of pieces and cut-edge numbers.
        // Survivors are moved toward the end by the number of divided triangles seen after them
        // (already read, so in place is safe); one move to the front then closes the gap: the
        // stable compaction in place of one removal per divided triangle, with no second pass over the flags.
        std::ptrdiff_t gap = 0;
        for (std::ptrdiff_t k = len - 3; k >= 0; k -= 3) {
            const std::int32_t i1 = idx[k], i2 = idx[k + 1], i3 = idx[k + 2];
            const int s1 = sf[i1], s2 = sf[i2], s3 = sf[i3];
            const int sum = s1 + s2 + s3;
            if (sum == 3) {
                Push3(posTris, i1, i2, i3);
            } else if (sum == 0) {
                Push3(negTris, i1, i2, i3);
            } else {
                SliceableTriangle(i1, i2, i3)
                    .DivideByPlane(d, edges, static_cast<int>(s), s1 != 0, s2 != 0, s3 != 0);
                gap += 3;
                continue;
            }
            if (gap) {
                idx[k + gap] = i1;
                idx[k + gap + 1] = i2;
                idx[k + gap + 2] = i3;
            }
        }
        if (gap)
            sm.erase(sm.begin(), sm.begin() + gap);
    }
    d.posTriangles = std::move(posTris);
    d.negTriangles = std::move(negTris);
    lastCut.classifyMs = MsSince(t);
    t = Clock::now();

    const std::size_t cutEdges = d.slicedCrossEdges.size();
    const std::size_t segments = d.slicedSectionEdgeIndexes.size();
    lastCut.cutEdges = static_cast<int>(cutEdges);
    lastCut.outlineSegments = static_cast<int>(segments);
    // Section vertices, their negative copies and (at most) two copies of every loop entry.
    d.ReserveVertices(2 * cutEdges + 2 * (segments + cutEdges) + 16);

    std::vector<std::int32_t> P;
    P.reserve(cutEdges);
    for (const IndexVector& e : d.slicedCrossEdges)
        P.push_back(AddNewSectionVertices(d, e.From, e.To));
    std::vector<std::int32_t> N = d.DuplicateVerticesData(P);

    AddSectionTrianglesInMesh(P, d.sectionPosTriangles, d.posTriangles, d);
    AddSectionTrianglesInMesh(N, d.sectionNegTriangles, d.negTriangles, d);

    std::vector<IndexVector> E;
    E.reserve(segments);
    for (const IndexVector& seg : d.slicedSectionEdgeIndexes)
        E.emplace_back(P[seg.From], P[seg.To]);

    d.posPoints.insert(d.posPoints.end(), P.begin(), P.end());
    d.negPoints.insert(d.negPoints.end(), N.begin(), N.end());
    lastCut.sectionMs = MsSince(t);

    if (nowCapMode != CapMode::FORCE_NOT_ADD) {
        t = Clock::now();
        AddCaps(d, std::move(E), lastCut);
        lastCut.capsMs = MsSince(t);
    }
    return lastCut;
}

int SliceTarget::AddNewSectionVertices(SmMeshDatas& d, int from, int to) const {
    const int r = d.VertexCount();
    const Vec3 A = d.VerticesWorldPos[from];
    const Vec3 B = d.VerticesWorldPos[to];
    const Vec3 D = B - A;
    const Vec3 u = math::Normalize(D);
    const float nu = glm::dot(plane.normal, u);
    const float enter = nu == 0.0f ? 0.0f : -(glm::dot(plane.normal, A) + plane.distance) / nu;
    d.AddNewPoint(from, to, enter / glm::length(D));
    return r;
}

void SliceTarget::AddSectionTrianglesInMesh(
    const std::vector<std::int32_t>& points,
    const std::vector<std::vector<SectionTriangle>>& sectionTriangles,
    std::vector<std::int32_t>& sideTriangles, SmMeshDatas& d) {
    for (std::size_t s = 0; s < sectionTriangles.size(); ++s) {
        auto& sm = d.SubMeshes[s];
        const std::size_t need = sm.size() + 3 * sectionTriangles[s].size();
        if (sm.capacity() < need)
            sm.reserve(std::max(need, sm.capacity() + sm.capacity() / 2));
        for (const SectionTriangle& st : sectionTriangles[s]) {
            std::int32_t c[3];
            for (int k : st.dynamicIndexes) c[k] = points[st.indexes[k]];
            for (int k : st.fixedIndexes) c[k] = st.indexes[k];
            Push3(sm, c[0], c[1], c[2]);
            Push3(sideTriangles, c[0], c[1], c[2]);
        }
    }
}

void SliceTarget::SeparateVerticesWeights(SmMeshDatas& d,
                                          const std::vector<std::int32_t>& sideVertices) const {
    SeparateVerticesWeights(d, sideVertices, nullptr);
}

int SliceTarget::SeparateVerticesWeights(SmMeshDatas& d,
                                         const std::vector<std::int32_t>& sideVertices,
                                         std::vector<std::uint8_t>* used) const {
    if (!d.BoneWeightsExists() || !d.Bones)
        return 0;
    // One map lookup per bone instead of one per vertex slot. A bone without clone maps to itself
    // and is reported.
    const auto& bones = *d.Bones;
    const std::size_t boneCount = bones.size();
    std::vector<std::int32_t> remap(boneCount);
    std::vector<std::uint8_t> hasClone(boneCount, 0);
    for (std::size_t b = 0; b < boneCount; ++b) {
        auto it = mapedBones.find(bones[b]);
        remap[b] = it != mapedBones.end() ? it->second : static_cast<std::int32_t>(b);
        hasClone[b] = it != mapedBones.end();
    }
    std::vector<std::uint8_t> localUsed;
    std::vector<std::uint8_t>& mark = used ? *used : localUsed;
    mark.assign(boneCount, 0);
    const std::int32_t* const rm = remap.data();
    std::uint8_t* const mk = mark.data();
    const auto count = static_cast<std::uint32_t>(boneCount);
    BoneWeight* bw = d.BoneWeights.data();
    for (std::int32_t v : sideVertices) {
        BoneWeight w = bw[v];
        for (int s = 0; s < 4; ++s) {
            // Slot 0 always, the others when weighted; out-of-range indexes are left alone.
            const std::int32_t b = w.boneIndex[s];
            if ((s == 0 || w.weight[s] > 0.0f) && static_cast<std::uint32_t>(b) < count) {
                w.boneIndex[s] = rm[b];
                mk[rm[b]] = 1;
            }
        }
        bw[v] = w;
    }
    // Old bones without clone that the moving piece still uses (they map to themselves).
    int unmapped = 0;
    for (std::size_t b = 0; b < boneCount; ++b)
        if (mk[b] && !hasClone[b] && static_cast<std::int32_t>(b) < boneSliceIndex)
            ++unmapped;
    return unmapped;
}

void SliceTarget::MarkUsedBones(const SmMeshDatas& d, const std::vector<std::int32_t>& sideVertices,
                                std::vector<std::uint8_t>& used) const {
    const std::size_t boneCount = d.Bones ? d.Bones->size() : 0;
    used.assign(boneCount, 0);
    if (!d.BoneWeightsExists())
        return;
    auto mark = [&](std::int32_t b) {
        if (b >= 0 && static_cast<std::size_t>(b) < boneCount)
            used[b] = 1;
    };
    const BoneWeight* bw = d.BoneWeights.data();
    for (std::int32_t v : sideVertices) {
        const BoneWeight& w = bw[v];
        mark(w.boneIndex[0]);
        for (int s = 1; s < 4; ++s)
            if (w.weight[s] > 0.0f)
                mark(w.boneIndex[s]);
    }
}

void SliceTarget::ListInvisibleBones(const SmMeshDatas& d, const std::vector<std::uint8_t>& used,
                                     std::vector<BoneId>& invisibleBones, bool isPos) const {
    if (!d.Bones)
        return;
    const auto& bones = *d.Bones;
    const bool moves = isPos != posGoesOld;
    const std::size_t begin = moves ? static_cast<std::size_t>(boneSliceIndex) : 0;
    const std::size_t end = moves ? bones.size() : static_cast<std::size_t>(boneSliceIndex);
    for (std::size_t b = begin; b < end && b < bones.size(); ++b) {
        if (bones[b] != kNoBone && !used[b])
            invisibleBones.push_back(bones[b]);
    }
}

void SliceTarget::GetAllInvisableBones(const SmMeshDatas& d,
                                       const std::vector<std::int32_t>& sideVertices,
                                       std::vector<BoneId>& invisibleBones, bool isPos) const {
    if (!d.Bones)
        return;
    std::vector<std::uint8_t> used;
    MarkUsedBones(d, sideVertices, used);
    ListInvisibleBones(d, used, invisibleBones, isPos);
}

}  // namespace sd::slicing
