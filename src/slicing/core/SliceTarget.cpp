#include "slicing/core/SliceTarget.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <iterator>

#include "slicing/core/SlicePredicates.h"
#include "slicing/core/SliceableTriangle.h"
#include "slicing/core/SmMeshDatas.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sd::slicing {

namespace {

#if defined(__SSE2__)
// Four side tests at a time: for each pattern of four flags, the flags as bytes and the places
// (0-3) of the set ones, first to last.
struct FourSides {
    std::uint32_t bytes[16];
    alignas(16) std::int32_t places[16][4];
    std::uint8_t count[16];
    constexpr FourSides() : bytes{}, places{}, count{} {
        for (int m = 0; m < 16; ++m) {
            int c = 0;
            for (int j = 0; j < 4; ++j) {
                if (m & (1 << j)) {
                    bytes[m] |= 1u << (8 * j);
                    places[m][c++] = j;
                }
            }
            count[m] = static_cast<std::uint8_t>(c);
        }
    }
};
constexpr FourSides kFourSides;
static_assert(sizeof(Vec3) == 3 * sizeof(float), "positions are packed floats");
#endif

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Appends three indexes.
template <typename List>
inline void Push3(List& v, std::int32_t a, std::int32_t b, std::int32_t c) {
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
}

// What the rebinding and the bone marks read of a vertex: its bone indexes and which of slots
// 1-3 are weighted (slot 0 always counts). Two vertices with the same pattern rebind alike.
struct SlotPattern {
    std::array<std::uint32_t, 4> index{~0u, ~0u, ~0u, ~0u};
    std::uint32_t weighted = ~0u;  // no vertex has this: the first one never matches
    SlotPattern() = default;
    explicit SlotPattern(const BoneWeight& w)
        : index(w.index),
          weighted((w.weight[1] > 0.0f ? 2u : 0u) | (w.weight[2] > 0.0f ? 4u : 0u) |
                   (w.weight[3] > 0.0f ? 8u : 0u)) {}
    bool operator==(const SlotPattern&) const = default;
};

// An ordered pair as one number.
inline std::uint64_t DirectedKey(std::int32_t from, std::int32_t to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
           static_cast<std::uint32_t>(to);
}

// Appends the outline segments of the triangle edges lying in the plane, in the walk's order,
// after the crossing ones. An edge between two positive triangles (the surface only touches the
// plane along it) opens neither piece: its two segments, each the other reversed, are dropped.
void AddPlaneEdgeSegments(CutScratch& cut) {
    if (cut.planeEdges.empty())
        return;
    auto& keys = cut.planeEdgeKeys;
    keys.clear();
    for (const IndexVector& e : cut.planeEdges) keys.push_back(DirectedKey(e.From, e.To));
    std::sort(keys.begin(), keys.end());
    for (const IndexVector& e : cut.planeEdges) {
        if (!std::binary_search(keys.begin(), keys.end(), DirectedKey(e.To, e.From)))
            cut.slicedSectionEdgeIndexes.push_back(e);
    }
}

}  // namespace

void SliceTarget::SliceMesh(SmMeshDatas& d) {
    posInvisibleBones.clear();
    negInvisibleBones.clear();
    const bool skinned = d.BoneWeightsExists() && d.Bones;
    if (skinned)
        d.UpdateBoneUses();  // every vertex the cut is about to sort counted
    const std::size_t oldVertices = d.Vertices.size();
    lastCut = DistinguishBothSideIndexes(d);
    const auto t = Clock::now();
    // The piece with more vertices keeps the old bones, so the character stays whole.
    posGoesOld = d.negPoints.size() < d.posPoints.size();
    if (skinned) {
        // SeparateVerticesWeights on the moving piece, then GetAllInvisableBones on both pieces,
        // with the moving piece's rebinding and its bone marking done in one pass over its weights
        // and the staying piece's bones taken from the counts of the whole copy less those moved.
        const auto& moving = posGoesOld ? d.negPoints : d.posPoints;
        const auto& staying = posGoesOld ? d.posPoints : d.negPoints;
        std::vector<std::uint8_t> usedMoving, usedStaying;
        MovedUses moved;
        moved.oldVertices = oldVertices;
        lastCut.unmappedBones = SeparateVerticesWeights(d, moving, &usedMoving, &moved);
        StayingUsesFromCounts(d, staying, moved, usedStaying);
        const auto& usedPos = posGoesOld ? usedStaying : usedMoving;
        const auto& usedNeg = posGoesOld ? usedMoving : usedStaying;
        ListInvisibleBones(d, usedPos, posInvisibleBones, true);
        ListInvisibleBones(d, usedNeg, negInvisibleBones, false);
    }
    lastCut.bonesMs = MsSince(t);
}

CutReport SliceTarget::DistinguishBothSideIndexes(SmMeshDatas& d, CutScratch& cut) const {
    CutReport lastCut;
    auto t = Clock::now();
    d.posPoints.clear();
    d.negPoints.clear();
    d.posTriangles.clear();
    d.negTriangles.clear();

    // Every vertex is tested once; the flags are kept for the triangle walk. The scratch and side
    // lists keep their capacity from the previous cut of this target: a long-lived mesh copy
    // cut again touches no fresh pages. A vertex on the plane (within the tolerance) counts as
    // negative in the piece lists: the triangles that stay whole on the negative side keep it,
    // and those on the positive side take a copy made like a section vertex.
    const std::size_t n = d.Vertices.size();
    cut.sideFlags.resize(n);
    std::uint8_t* const sf = cut.sideFlags.data();
    {
        // One pass: the flag, and the vertex written to both lists of which one advances (no
        // branch on the side). Both lists have room for every vertex; sizing them leaves the
        // entries unset, so only the written ones are touched.
        const Vec3* w = d.VerticesWorldPos.data();
        const Vec3 nrm = plane.normal;  // locals: the flag stores may alias any member
        const float dist = plane.distance;
        const float tolerance = OnPlaneTolerance(d.worldSize);
        d.posPoints.resize(n + 1);
        d.negPoints.resize(n + 1);
        std::int32_t* pos = d.posPoints.data();
        std::int32_t* neg = d.negPoints.data();
        std::size_t np = 0, nn = 0;
        std::size_t i = 0;
#if defined(__SSE2__)
        {
            // Four vertices at a time, with the scalar test's operations in its order (products,
            // then x + y, + z, + distance), so the flags are the same to the bit. Each list gets
            // four entries written and advances by its share; the list room covers the spare ones.
            const __m128 nx = _mm_set1_ps(nrm.x), ny = _mm_set1_ps(nrm.y), nz = _mm_set1_ps(nrm.z);
            const __m128 dd = _mm_set1_ps(dist), tol = _mm_set1_ps(tolerance);
            const float* f = &w[0].x;
            for (; i + 4 <= n; i += 4, f += 12) {
                const __m128 a = _mm_loadu_ps(f);      // x0 y0 z0 x1
                const __m128 b = _mm_loadu_ps(f + 4);  // y1 z1 x2 y2
                const __m128 c = _mm_loadu_ps(f + 8);  // z2 x3 y3 z3
                const __m128 x = _mm_shuffle_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 0, 0)),
                                                _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)),
                                                _MM_SHUFFLE(2, 0, 2, 0));
                const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                                _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)),
                                                _MM_SHUFFLE(2, 0, 2, 0));
                const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                                _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)),
                                                _MM_SHUFFLE(2, 0, 2, 0));
                const __m128 dot =
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, x), _mm_mul_ps(ny, y)), _mm_mul_ps(nz, z));
                const int m = _mm_movemask_ps(_mm_cmpgt_ps(_mm_add_ps(dot, dd), tol));
                std::memcpy(sf + i, &kFourSides.bytes[m], 4);
                const __m128i base = _mm_set1_epi32(static_cast<std::int32_t>(i));
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(pos + np),
                    _mm_add_epi32(base, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                            kFourSides.places[m]))));
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(neg + nn),
                    _mm_add_epi32(base, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                            kFourSides.places[m ^ 15]))));
                np += kFourSides.count[m];
                nn += kFourSides.count[m ^ 15];
            }
        }
#endif
        // The flag says only "positive": the few divided triangles tell their other corners
        // apart afterwards (on the plane or negative), by the same distance.
        for (; i < n; ++i) {
            const bool positive = glm::dot(nrm, w[i]) + dist > tolerance;
            sf[i] = positive;
            pos[np] = static_cast<std::int32_t>(i);
            neg[nn] = static_cast<std::int32_t>(i);
            np += positive;
            nn += !positive;
        }
        d.posPoints.resize(np);
        d.negPoints.resize(nn);
        // Whether a listed vertex is strictly negative: almost always the first.
        const bool strictlyNegative = std::any_of(neg, neg + nn, [&](std::int32_t v) {
            return SideOf(glm::dot(nrm, w[v]) + dist, tolerance) == kNegative;
        });
        if (np > 0 && !strictlyNegative) {
            // The mesh touches the plane from the positive side: all of it is the positive piece.
            d.posPoints.resize(n);
            for (std::size_t i = 0; i < n; ++i) d.posPoints[i] = static_cast<std::int32_t>(i);
            d.negPoints.clear();
        }
    }
    if (d.posPoints.empty() || d.negPoints.empty()) {
        lastCut.classifyMs = MsSince(t);
        return lastCut;
    }
    lastCut.divided = true;

    cut.slicedSectionEdgeIndexes.clear();
    cut.planeEdges.clear();
    // Sized for as many cut edges as the previous cut of this copy had (its list keeps that
    // capacity), so a repeated cut of a long-lived copy grows the table not at all.
    cut.edgeTable.Start(cut.slicedCrossEdges,
                        std::max<std::size_t>(64, cut.slicedCrossEdges.capacity()));
    // Emptied, not replaced: each submesh's list keeps its room from the previous cut.
    for (auto* lists : {&cut.sectionPosTriangles, &cut.sectionNegTriangles}) {
        lists->resize(d.SubMeshes.size());
        for (auto& l : *lists) l.clear();
    }

    std::size_t totalIndexes = 0;
    for (const auto& sm : d.SubMeshes) totalIndexes += sm.size();
    // Local lists (moved in and out) so that the walk keeps their ends in registers.
    IndexList posTris = std::move(d.posTriangles);
    IndexList negTris = std::move(d.negTriangles);
    posTris.clear();
    negTris.clear();
    posTris.reserve(totalIndexes + totalIndexes / 8 + 64);
    negTris.reserve(totalIndexes + totalIndexes / 8 + 64);

    // The side of a corner of a divided triangle, as the side test has it.
    const float tolerance = OnPlaneTolerance(d.worldSize);
    const auto side = [&](std::int32_t v) {
        return sf[v] ? kPositive
                     : SideOf(glm::dot(plane.normal, d.VerticesWorldPos[v]) + plane.distance,
                              tolerance);
    };
    // Starts of the divided triangles of one submesh, found by the walk (last first).
    std::vector<std::int32_t>& divided = cut.divided;
    for (std::size_t s = 0; s < d.SubMeshes.size(); ++s) {
        auto& sm = d.SubMeshes[s];
        std::int32_t* const idx = sm.data();
        const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(sm.size());
        // Walk from the last triangle to the first: the order of pieces and cut-edge numbers.
        // The walk only reads the submesh and writes whole triangles straight into the two
        // lists (sized for the worst case, trimmed after); the divided ones are divided after
        // it in the same order, and dropped by one forward compaction that starts at the first
        // of them (the stable removal of all of them at once, touching nothing in front of it).
        const std::size_t pos0 = posTris.size(), neg0 = negTris.size();
        posTris.resize(pos0 + static_cast<std::size_t>(len));
        negTris.resize(neg0 + static_cast<std::size_t>(len));
        std::int32_t* pp = posTris.data() + pos0;
        std::int32_t* pn = negTris.data() + neg0;
        // The divided ones are noted at the far end of the negative list's room, one entry each
        // below the three of every negative triangle at its front, so the walk calls nothing
        // and keeps its list ends in registers.
        std::int32_t* const negEnd = pn + len;
        std::int32_t* pd = negEnd;
        // The corners are read as unsigned numbers, which index the flags without a widening
        // step (a mesh's indexes are never negative).
        const auto* const uidx = reinterpret_cast<const std::uint32_t*>(idx);
        for (std::ptrdiff_t k = len - 3; k >= 0; k -= 3) {
            const std::uint32_t i1 = uidx[k], i2 = uidx[k + 1], i3 = uidx[k + 2];
            // All positive is a positive triangle, none positive a negative one (corners on the
            // plane included); the rest is crossed or touches the plane from the positive side.
            const unsigned sum = 0u + sf[i1] + sf[i2] + sf[i3];
            if (sum == 3) {
                pp[0] = static_cast<std::int32_t>(i1);
                pp[1] = static_cast<std::int32_t>(i2);
                pp[2] = static_cast<std::int32_t>(i3);
                pp += 3;
            } else if (sum == 0) {
                pn[0] = static_cast<std::int32_t>(i1);
                pn[1] = static_cast<std::int32_t>(i2);
                pn[2] = static_cast<std::int32_t>(i3);
                pn += 3;
            } else {
                *--pd = static_cast<std::int32_t>(k);
            }
        }
        divided.assign(std::make_reverse_iterator(negEnd), std::make_reverse_iterator(pd));
        posTris.resize(static_cast<std::size_t>(pp - posTris.data()));
        negTris.resize(static_cast<std::size_t>(pn - negTris.data()));
        if (divided.empty())
            continue;
        for (const std::int32_t k : divided) {
            const std::int32_t i1 = idx[k], i2 = idx[k + 1], i3 = idx[k + 2];
            SliceableTriangle(i1, i2, i3)
                .DivideByPlane(cut, static_cast<int>(s), side(i1), side(i2), side(i3));
        }
        std::int32_t* out = idx + divided.back();
        for (std::size_t j = divided.size(); j-- > 0;) {
            const std::int32_t* from = idx + divided[j] + 3;
            const std::int32_t* to = j > 0 ? idx + divided[j - 1] : idx + len;
            out = std::copy(from, to, out);  // moves toward the front: overlap is safe
        }
        sm.resize(static_cast<std::size_t>(out - idx));
    }
    d.posTriangles = std::move(posTris);
    d.negTriangles = std::move(negTris);
    AddPlaneEdgeSegments(cut);
    lastCut.classifyMs = MsSince(t);
    t = Clock::now();

    const std::size_t cutEdges = cut.slicedCrossEdges.size();
    const std::size_t segments = cut.slicedSectionEdgeIndexes.size();
    lastCut.cutEdges = static_cast<int>(cutEdges);
    lastCut.outlineSegments = static_cast<int>(segments);
    // Section vertices, their negative copies and (at most) two copies of every loop entry.
    d.ReserveVertices(2 * cutEdges + 2 * (segments + cutEdges) + 16);

    // Section vertices: P[k] is that of cut edge k (appended in cut-edge order).
    std::vector<std::int32_t>& P = cut.posSection;
    P.resize(cutEdges);
    {
        const std::int32_t first = d.VertexCount();
        std::vector<float>& ratios = cut.ratios;
        ratios.resize(cutEdges);
        const IndexVector* ce = cut.slicedCrossEdges.data();
        // The ends lie scattered over arrays far larger than the cache on a big mesh: requested
        // a few edges ahead, so that the misses overlap.
        constexpr std::size_t kAhead = 8;
        const Vec3* w = d.VerticesWorldPos.data();
        for (std::size_t i = 0; i < cutEdges; ++i) {
            if (i + kAhead < cutEdges) {
                __builtin_prefetch(w + ce[i + kAhead].From);
                __builtin_prefetch(w + ce[i + kAhead].To);
            }
            ratios[i] = SectionRatio(d, ce[i].From, ce[i].To);
            P[i] = first + static_cast<std::int32_t>(i);
        }
        d.AddNewPoints(cut.slicedCrossEdges, ratios);
    }
    std::vector<std::int32_t>& N = cut.negSection;
    d.DuplicateVerticesData(P, N);

    AddSectionTrianglesInMesh(P, cut.sectionPosTriangles, d.posTriangles, d);
    AddSectionTrianglesInMesh(N, cut.sectionNegTriangles, d.negTriangles, d);

    std::vector<IndexVector>& E = cut.outline;
    E.clear();
    E.reserve(segments);
    for (const IndexVector& seg : cut.slicedSectionEdgeIndexes)
        E.emplace_back(P[seg.From], P[seg.To]);

    d.posPoints.insert(d.posPoints.end(), P.begin(), P.end());
    d.negPoints.insert(d.negPoints.end(), N.begin(), N.end());
    lastCut.sectionMs = MsSince(t);

    if (nowCapMode != CapMode::FORCE_NOT_ADD) {
        t = Clock::now();
        AddCaps(d, E, lastCut, cut.join);
        lastCut.capsMs = MsSince(t);
    }
    return lastCut;
}

int SliceTarget::AddNewSectionVertices(SmMeshDatas& d, int from, int to) const {
    const int r = d.VertexCount();
    d.AddNewPoint(from, to, SectionRatio(d, from, to));
    return r;
}

float SliceTarget::SectionRatio(const SmMeshDatas& d, int from, int to) const {
    if (from == to)
        return 0.0f;  // a vertex on the plane: its section vertex is a copy of it
    const Vec3 A = d.VerticesWorldPos[from];
    const Vec3 B = d.VerticesWorldPos[to];
    const Vec3 D = B - A;
    // math::Normalize(D), with the length kept for the ratio (one square root per cut edge).
    const float length = glm::length(D);
    const Vec3 u = length > 1e-5f ? D / length : Vec3(0.0f);
    const float nu = glm::dot(plane.normal, u);
    const float enter = nu == 0.0f ? 0.0f : -(glm::dot(plane.normal, A) + plane.distance) / nu;
    return enter / length;
}

void SliceTarget::AddSectionTrianglesInMesh(
    const std::vector<std::int32_t>& points,
    const std::vector<std::vector<SectionTriangle>>& sectionTriangles, IndexList& sideTriangles,
    SmMeshDatas& d) {
    const std::int32_t* const pts = points.data();
    for (std::size_t s = 0; s < sectionTriangles.size(); ++s) {
        const auto& list = sectionTriangles[s];
        auto& sm = d.SubMeshes[s];
        // Both lists grown once and written in place.
        const std::size_t at = sm.size(), atSide = sideTriangles.size();
        const std::size_t need = at + 3 * list.size();
        if (sm.capacity() < need)
            sm.reserve(std::max(need, sm.capacity() + sm.capacity() / 2));
        sm.resize(need);
        sideTriangles.resize(atSide + 3 * list.size());
        std::int32_t* out = sm.data() + at;
        std::int32_t* side = sideTriangles.data() + atSide;
        for (const SectionTriangle& st : list) {
            // Fixed corners are vertex indexes already; dynamic ones name a cut edge.
            std::int32_t c[3] = {st.indexes[0], st.indexes[1], st.indexes[2]};
            for (int k : st.dynamicIndexes) c[k] = pts[c[k]];
            for (int k = 0; k < 3; ++k) out[k] = side[k] = c[k];
            out += 3;
            side += 3;
        }
    }
}

void SliceTarget::SeparateVerticesWeights(SmMeshDatas& d,
                                          std::span<const std::int32_t> sideVertices) const {
    SeparateVerticesWeights(d, sideVertices, nullptr, nullptr);
    d.boneUses.counted = false;  // weights changed outside the cut's own bookkeeping
}

int SliceTarget::SeparateVerticesWeights(SmMeshDatas& d, std::span<const std::int32_t> sideVertices,
                                         std::vector<std::uint8_t>* used, MovedUses* moved) const {
    if (!d.BoneWeightsExists() || !d.Bones)
        return 0;
    // One map lookup per bone instead of one per vertex slot. A bone without clone maps to itself
    // and is reported.
    const auto& bones = *d.Bones;
    const std::size_t boneCount = bones.size();
    std::vector<std::uint32_t> remap(boneCount);
    std::vector<std::uint8_t> hasClone(boneCount, 0);
    for (std::size_t b = 0; b < boneCount; ++b) {
        auto it = mapedBones.find(bones[b]);
        remap[b] =
            static_cast<std::uint32_t>(it != mapedBones.end() ? it->second : static_cast<int>(b));
        hasClone[b] = it != mapedBones.end();
    }
    std::vector<std::uint8_t> localUsed;
    std::vector<std::uint8_t>& mark = used ? *used : localUsed;
    mark.assign(boneCount, 0);
    if (moved) {
        moved->before.assign(boneCount, 0);
        moved->after.assign(boneCount, 0);
    }
    if (boneCount == 0)
        return 0;  // no slot names a bone in range: nothing to rebind
    // One entry past the bones takes the marks of slots that are left alone, so the per-slot
    // test (weights vary from vertex to vertex) selects values instead of branching.
    std::vector<std::uint8_t> sink(boneCount + 1, 0);
    const std::uint32_t* const rm = remap.data();
    std::uint8_t* const mk = sink.data();
    const auto count = static_cast<std::uint32_t>(boneCount);
    BoneWeight* bw = d.BoneWeights.data();
    // Slot 0 always, the others when weighted; out-of-range indexes are left alone. The four
    // slots are spelled out so that the record stays in registers (only the indexes are stored).
    auto rebind = [&](std::uint32_t& slot, bool weighted) {
        const std::uint32_t b = slot;
        const bool take = weighted && b < count;
        const std::uint32_t to = rm[take ? b : 0u];
        slot = take ? to : slot;
        mk[take ? to : count] = 1;
    };
    // Neighbouring vertices mostly name the same bones with the same weighted slots: such a
    // vertex takes the previous one's result (its marks are already set).
    // The moved uses are counted per run of vertices with one pattern, when the run ends.
    SlotPattern last;
    std::array<std::uint32_t, 4> lastOut{};
    std::uint32_t run = 0;  // vertices the cut found in the current run
    const std::size_t found = moved ? moved->oldVertices : 0;
    auto countRun = [&] {
        if (run == 0)
            return;
        for (int s = 0; s < 4; ++s) {
            const std::uint32_t b = last.index[s];
            // Only the slots the rebinding took, and a clone index past the bones never.
            if ((s == 0 || (last.weighted & (1u << s))) && b < count && lastOut[s] < count) {
                moved->before[b] += run;
                moved->after[lastOut[s]] += run;
            }
        }
        run = 0;
    };
    for (std::int32_t v : sideVertices) {
        BoneWeight& w = bw[v];
        const SlotPattern now(w);
        const std::uint32_t isFound = static_cast<std::size_t>(v) < found ? 1u : 0u;
        if (now == last) {
            w.index = lastOut;
            run += isFound;
            continue;
        }
        if (moved)
            countRun();
        rebind(w.index[0], true);
        rebind(w.index[1], now.weighted & 2);
        rebind(w.index[2], now.weighted & 4);
        rebind(w.index[3], now.weighted & 8);
        last = now;
        lastOut = w.index;
        run = isFound;
    }
    if (moved)
        countRun();
    std::copy(sink.begin(), sink.end() - 1, mark.begin());
    // Old bones without clone that the moving piece still uses (they map to themselves).
    int unmapped = 0;
    for (std::size_t b = 0; b < boneCount; ++b)
        if (mk[b] && !hasClone[b] && static_cast<std::int32_t>(b) < boneSliceIndex)
            ++unmapped;
    return unmapped;
}

void SliceTarget::StayingUsesFromCounts(SmMeshDatas& d, std::span<const std::int32_t> staying,
                                        const MovedUses& moved,
                                        std::vector<std::uint8_t>& used) const {
    const std::size_t boneCount = d.Bones->size();
    BoneUseCounts& c = d.boneUses;
    if (!c.counted || c.vertices != moved.oldVertices || c.uses.size() != boneCount ||
        moved.before.size() != boneCount) {
        MarkUsedBones(d, staying, used);  // counts not kept for this copy: read the weights
        c.counted = false;
        return;
    }
    used.assign(boneCount, 0);
    std::uint32_t* uses = c.uses.data();
    for (std::size_t b = 0; b < boneCount; ++b) {
        used[b] = uses[b] > moved.before[b];
        uses[b] = uses[b] - moved.before[b] + moved.after[b];
    }
    // The vertices this cut added to the staying piece end its list.
    const auto count = static_cast<std::uint32_t>(boneCount);
    for (auto it = staying.rbegin();
         it != staying.rend() && static_cast<std::size_t>(*it) >= moved.oldVertices; ++it) {
        const BoneWeight& w = d.BoneWeights[static_cast<std::size_t>(*it)];
        for (int s = 0; s < 4; ++s)
            if ((s == 0 || w.weight[s] > 0.0f) && w.index[s] < count)
                used[w.index[s]] = 1;
    }
    d.UpdateBoneUses();  // and the added vertices counted, as rebound
}

void SliceTarget::MarkUsedBones(const SmMeshDatas& d, std::span<const std::int32_t> sideVertices,
                                std::vector<std::uint8_t>& used) const {
    const std::size_t boneCount = d.Bones ? d.Bones->size() : 0;
    used.assign(boneCount, 0);
    if (!d.BoneWeightsExists())
        return;
    if (boneCount == 0)
        return;
    // As in the rebinding: slots that mark nothing mark the extra entry past the bones.
    std::vector<std::uint8_t> sink(boneCount + 1, 0);
    std::uint8_t* const mk = sink.data();
    const auto count = static_cast<std::uint32_t>(boneCount);
    const BoneWeight* bw = d.BoneWeights.data();
    auto mark = [&](std::uint32_t slot, bool weighted) {
        const std::uint32_t b = slot;
        mk[weighted && b < count ? b : count] = 1;
    };
    SlotPattern last;  // as in the rebinding: a repeat of the previous vertex marks nothing new
    for (std::int32_t v : sideVertices) {
        const BoneWeight& w = bw[v];
        const SlotPattern now(w);
        if (now == last)
            continue;
        mark(w.index[0], true);
        mark(w.index[1], now.weighted & 2);
        mark(w.index[2], now.weighted & 4);
        mark(w.index[3], now.weighted & 8);
        last = now;
    }
    std::copy(sink.begin(), sink.end() - 1, used.begin());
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
                                       std::span<const std::int32_t> sideVertices,
                                       std::vector<BoneId>& invisibleBones, bool isPos) const {
    if (!d.Bones)
        return;
    std::vector<std::uint8_t> used;
    MarkUsedBones(d, sideVertices, used);
    ListInvisibleBones(d, used, invisibleBones, isPos);
}

}  // namespace sd::slicing
