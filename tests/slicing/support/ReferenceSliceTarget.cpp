/*
 * Cuts a mesh by a plane into a positive and a negative piece that share one SmMeshDatas. Vertices
 * are sorted by side, and crossed triangles are written to scratch with cut numbers standing for
 * vertices not yet made. A cut number is a position in scratch.slicedCrossEdges; once the vertices
 * exist, the numbers are resolved separately for the two sides. The section edges gathered on the
 * way are chained into loops, triangulated as caps and given normals and UVs. For skinned meshes,
 * one side then has its bone indexes remapped and the bones unused by either side are listed.
 */
#include "slicing/support/ReferenceSliceTarget.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <set>
#include <stdexcept>

#include "slicing/core/SlicePredicates.h"

namespace sd::slicing::reference {

// The side with more vertices keeps the old bones and the other side is remapped; with 8 against 8
// posGoesOld is false, so the positive side is remapped. The point lists must be complete before
// they are compared, and the remapping must precede the search for unused bones, which reads the
// new indexes.
void ReferenceSliceTarget::SliceMesh(SmMeshDatas& d) {
    posInvisibleBones.clear();
    negInvisibleBones.clear();
    DistinguishBothSideIndexes(d);
    posGoesOld = d.negPoints.size() < d.posPoints.size();
    if (d.BoneWeightsExists() && d.Bones) {
        SeparateVerticesWeights(d, posGoesOld ? d.negPoints : d.posPoints);
        GetAllInvisableBones(d, d.posPoints, posInvisibleBones, true);
        GetAllInvisableBones(d, d.negPoints, negInvisibleBones, false);
    }
}

void ReferenceSliceTarget::DistinguishBothSideIndexes(SmMeshDatas& d) {
    d.posPoints = {};
    d.negPoints = {};
    d.posTriangles = {};
    d.negTriangles = {};
    // A vertex within the tolerance of the plane is on it; it goes with the negative vertices,
    // unless no vertex is strictly negative: then the whole mesh is the positive piece.
    std::vector<std::uint8_t> sides;
    bool anyStrictlyNegative = false;
    for (int i = 0; i < d.VertexCount(); ++i) {
        const std::uint8_t s =
            SideOf(plane.GetDistanceToPoint(d.VerticesWorldPos[i]), OnPlaneTolerance(d.worldSize));
        sides.push_back(s);
        if (s == kPositive) {
            d.posPoints.push_back(i);
        } else {
            d.negPoints.push_back(i);
        }
        if (s == kNegative)
            anyStrictlyNegative = true;
    }
    // With no positive vertex the whole mesh is the negative piece: negPoints already holds all
    // vertices and nothing needs cutting.
    if (d.posPoints.empty())
        return;
    if (!anyStrictlyNegative) {
        d.posPoints = {};
        for (int i = 0; i < d.VertexCount(); ++i) d.posPoints.push_back(i);
        d.negPoints = {};
        return;
    }
    scratch.slicedCrossEdges = {};
    scratch.slicedSectionEdgeIndexes = {};
    scratch.sectionPosTriangles = {};
    scratch.sectionNegTriangles = {};
    scratch.planeEdges = {};
    for (std::size_t s = 0; s < d.SubMeshes.size(); ++s) {
        scratch.sectionPosTriangles.emplace_back();
        scratch.sectionNegTriangles.emplace_back();
        auto& sm = d.SubMeshes[s];
        // Walks backwards so that erasing a triangle shifts only those already visited: 9 indexes
        // give k = 6, 3, 0. The counter is signed because it ends below zero.
        for (long k = static_cast<long>(sm.size()) - 3; k >= 0; k -= 3) {
            const std::int32_t i1 = sm[k], i2 = sm[k + 1], i3 = sm[k + 2];
            const std::uint8_t s1 = sides[i1], s2 = sides[i2], s3 = sides[i3];
            if (s1 == kPositive && s2 == kPositive && s3 == kPositive) {
                d.posTriangles.insert(d.posTriangles.end(), {i1, i2, i3});
            } else if (s1 != kPositive && s2 != kPositive && s3 != kPositive) {
                d.negTriangles.insert(d.negTriangles.end(), {i1, i2, i3});
            } else {
                // The triangle is only noted in scratch here; its parts return to the same submesh
                // in AddSectionTrianglesInMesh, so the original must go.
                DivideByPlane(static_cast<int>(s), i1, i2, i3, s1, s2, s3);
                sm.erase(sm.begin() + k, sm.begin() + k + 3);
            }
        }
    }
    // Edges in the plane open a piece unless both their triangles are positive.
    for (const IndexVector& e : scratch.planeEdges) {
        // Two positive triangles sharing an in-plane edge record it in opposite directions, such
        // as (4, 7) and (7, 4), and both entries are dropped. An edge without its reverse has no
        // positive neighbour and becomes part of the section.
        bool reversed = false;
        for (const IndexVector& o : scratch.planeEdges)
            if (o.From == e.To && o.To == e.From)
                reversed = true;
        if (!reversed)
            scratch.slicedSectionEdgeIndexes.push_back(e);
    }
    // P[i] is the vertex made for slicedCrossEdges[i], and N is indexed by the same cut numbers,
    // so the order of these lists must not change between here and the resolving of the triangles.
    std::vector<std::int32_t> P;
    for (const IndexVector& e : scratch.slicedCrossEdges)
        P.push_back(AddNewSectionVertices(d, e.From, e.To));
    std::vector<std::int32_t> N = d.DuplicateVerticesData(P);
    AddSectionTrianglesInMesh(P, scratch.sectionPosTriangles, d.posTriangles, d);
    AddSectionTrianglesInMesh(N, scratch.sectionNegTriangles, d.negTriangles, d);
    std::vector<IndexVector> E;
    for (const IndexVector& seg : scratch.slicedSectionEdgeIndexes)
        E.emplace_back(P[seg.From], P[seg.To]);
    for (auto v : P) d.posPoints.push_back(v);
    for (auto v : N) d.negPoints.push_back(v);
    if (nowCapMode != CapMode::FORCE_NOT_ADD)
        Caps(d, E);
}

// Expects at least one positive corner and at least one that is not, which the caller ensures.
// Every section edge recorded from here runs against the direction in which the adjoining positive
// triangle walks it, and planeEdges follows the same rule, so the two lists can be merged.
void ReferenceSliceTarget::DivideByPlane(int s, std::int32_t i1, std::int32_t i2, std::int32_t i3,
                                         std::uint8_t f1, std::uint8_t f2, std::uint8_t f3) {
    const std::int32_t c[3] = {i1, i2, i3};
    const std::uint8_t f[3] = {f1, f2, f3};
    if (f1 == kOnPlane || f2 == kOnPlane || f3 == kOnPlane) {
        if (f1 != kNegative && f2 != kNegative && f3 != kNegative) {
            // Stays whole on the positive side with the copies of its on-plane corners.
            std::int32_t k[3];
            std::vector<int> dynamic, fixed;
            for (int j = 0; j < 3; ++j) {
                if (f[j] == kOnPlane) {
                    // An edge from a vertex to itself stands for a vertex on the plane;
                    // AddNewSectionVertices turns it into a plain copy. So k mixes cut numbers
                    // with mesh indexes, and the dynamic and fixed lists tell them apart.
                    k[j] = CutEdgeNumber(c[j], c[j]);
                    dynamic.push_back(j);
                } else {
                    k[j] = c[j];
                    fixed.push_back(j);
                }
            }
            CornerList dyn, fix;
            // One or two corners are on the plane here, since the caller sends a triangle with all
            // three there to the negative side; fixed holds the remaining two or one.
            if (dynamic.size() == 1)
                dyn = {dynamic[0]};
            else
                dyn = {dynamic[0], dynamic[1]};
            if (fixed.size() == 1)
                fix = {fixed[0]};
            else
                fix = {fixed[0], fixed[1]};
            scratch.sectionPosTriangles[s].push_back(SectionTriangle(k[0], k[1], k[2], dyn, fix));
            for (int j = 0; j < 3; ++j) {
                if (f[j] == kOnPlane && f[(j + 1) % 3] == kOnPlane)
                    scratch.planeEdges.push_back(IndexVector(k[(j + 1) % 3], k[j]));
            }
            return;
        }
        // One corner on the plane, one negative, one positive.
        int z = 0;
        while (f[z] != kOnPlane) ++z;
        // Taking the corners cyclically from z keeps the winding of the triangle.
        const std::int32_t a = c[(z + 1) % 3], b = c[(z + 2) % 3];
        const int kz = CutEdgeNumber(c[z], c[z]);
        if (f[(z + 1) % 3] == kNegative) {
            const int e = CutEdgeNumber(a, b);
            // The negative part keeps the original on-plane vertex, which is already in negPoints,
            // while the positive part uses the copy numbered kz.
            scratch.sectionNegTriangles[s].push_back(SectionTriangle(c[z], a, e, {2}, {0, 1}));
            scratch.sectionPosTriangles[s].push_back(SectionTriangle(kz, e, b, {0, 1}, {2}));
            scratch.slicedSectionEdgeIndexes.push_back(IndexVector(e, kz));
        } else {
            const int e = CutEdgeNumber(b, a);
            scratch.sectionNegTriangles[s].push_back(SectionTriangle(c[z], e, b, {1}, {0, 2}));
            scratch.sectionPosTriangles[s].push_back(SectionTriangle(kz, a, e, {0, 2}, {1}));
            scratch.slicedSectionEdgeIndexes.push_back(IndexVector(kz, e));
        }
        return;
    }
    const bool s1 = f1 == kPositive, s2 = f2 == kPositive, s3 = f3 == kPositive;
    // The corner that is alone on its side is passed first, and the other two follow in cyclic
    // order, so the helpers need just one layout each and the winding survives.
    if (!s1 && s2 && s3) {
        OneNeg(i1, i2, i3, s);
    } else if (s1 && !s2 && s3) {
        OneNeg(i2, i3, i1, s);
    } else if (s1 && s2 && !s3) {
        OneNeg(i3, i1, i2, s);
    } else if (s1 && !s2 && !s3) {
        TwoNeg(i1, i2, i3, s);
    } else if (!s1 && s2 && !s3) {
        TwoNeg(i2, i3, i1, s);
    } else if (!s1 && !s2 && s3) {
        TwoNeg(i3, i1, i2, s);
    } else {
        throw std::logic_error("invalid operation");
    }
}

// Returns the number already given to an equal edge, so neighbouring triangles share one new
// vertex and the section edges join up. Callers pass the negative end first and the positive end
// second. The search is linear, so its cost grows with the number of cut edges.
int ReferenceSliceTarget::CutEdgeNumber(std::int32_t x, std::int32_t y) {
    IndexVector e(x, y);
    int i = e.GetEqualsIndex(scratch.slicedCrossEdges);
    if (i < 0) {
        scratch.slicedCrossEdges.push_back(e);
        i = static_cast<int>(scratch.slicedCrossEdges.size()) - 1;
    }
    return i;
}

// Leaves one triangle on the negative side and splits the four-cornered rest in two. With neg 5,
// posA 6, posB 7 and cut numbers 0 and 1, the negative part is (5, 0, 1), the positive parts are
// (6, 1, 0) and (6, 7, 1), and the section edge is (0, 1).
void ReferenceSliceTarget::OneNeg(std::int32_t neg, std::int32_t posA, std::int32_t posB, int s) {
    const int a = CutEdgeNumber(neg, posA);
    const int b = CutEdgeNumber(neg, posB);
    scratch.sectionNegTriangles[s].push_back(SectionTriangle(neg, a, b, {1, 2}, {0}));
    scratch.sectionPosTriangles[s].push_back(SectionTriangle(posA, b, a, {1, 2}, {0}));
    scratch.sectionPosTriangles[s].push_back(SectionTriangle(posA, posB, b, {2}, {0, 1}));
    scratch.slicedSectionEdgeIndexes.push_back(IndexVector(a, b));
}

// Mirror case of OneNeg: the four-cornered part is now negative, and the section edge is (b, a)
// because the positive triangle walks from a to b.
void ReferenceSliceTarget::TwoNeg(std::int32_t pos, std::int32_t negA, std::int32_t negB, int s) {
    const int a = CutEdgeNumber(negA, pos);
    const int b = CutEdgeNumber(negB, pos);
    scratch.sectionNegTriangles[s].push_back(SectionTriangle(negA, negB, b, {2}, {0, 1}));
    scratch.sectionNegTriangles[s].push_back(SectionTriangle(negA, b, a, {1, 2}, {0}));
    scratch.sectionPosTriangles[s].push_back(SectionTriangle(pos, a, b, {1, 2}, {0}));
    scratch.slicedSectionEdgeIndexes.push_back(IndexVector(b, a));
}

// Finds where the edge meets the plane in world space and hands AddNewPoint the fraction of the
// way from one end to the other. With the ends at distances -1 and 3 straight along the normal,
// enter is 1, the length is 4 and the fraction 0.25. The index is read before the point is added.
int ReferenceSliceTarget::AddNewSectionVertices(SmMeshDatas& d, int from, int to) {
    const int r = static_cast<int>(d.Vertices.size());
    const Vec3 A = d.VerticesWorldPos[from];
    const Vec3 B = d.VerticesWorldPos[to];
    const Vec3 D = B - A;
    const Vec3 u = math::Normalize(D);
    float enter;
    // Must return before the division below, because an edge from a vertex to itself has length
    // zero.
    if (from == to) {
        d.AddNewPoint(from, to, 0.0f);  // a vertex on the plane: a copy of it
        return r;
    }
    if (glm::dot(plane.normal, u) == 0.0f) {
        enter = 0.0f;
    } else {
        enter = -(glm::dot(plane.normal, A) + plane.distance) / glm::dot(plane.normal, u);
    }
    d.AddNewPoint(from, to, enter / glm::length(D));
    return r;
}

// Dynamic corners are looked up in points and fixed ones are mesh indexes already: (5, 0, 1) with
// dynamic corners 1 and 2 and points {20, 21} becomes (5, 20, 21). Between them the two lists must
// name all three corners, or one stays unset.
void ReferenceSliceTarget::AddSectionTrianglesInMesh(
    const std::vector<std::int32_t>& points, const std::vector<std::vector<SectionTriangle>>& tris,
    IndexList& side, SmMeshDatas& d) {
    for (std::size_t s = 0; s < tris.size(); ++s) {
        for (const SectionTriangle& t : tris[s]) {
            std::int32_t c[3];
            for (int k : t.dynamicIndexes) c[k] = points[t.indexes[k]];
            for (int k : t.fixedIndexes) c[k] = t.indexes[k];
            for (int k = 0; k < 3; ++k) {
                d.SubMeshes[s].push_back(c[k]);
                side.push_back(c[k]);
            }
        }
    }
}

// Cap vertices are duplicates of the section vertices, so they can carry normals and UVs of their
// own. Tn is first built on the indexes of Lp and then moved to those of Ln through the map from
// the duplication. E is taken by value because the chaining empties it.
void ReferenceSliceTarget::Caps(SmMeshDatas& d, std::vector<IndexVector> E) {
    std::vector<std::vector<std::int32_t>> loops;
    DivideDifferentEdge(E, loops, d);
    auto Lp = d.DuplicateVerticesData(loops).first;
    std::vector<std::vector<std::int32_t>> Tp, Tn;
    auto U = CreateAllCaps(Lp, Tp, Tn, d);
    auto dup = d.DuplicateVerticesData(Lp);
    auto Ln = dup.first;
    SmMeshDatas::DuplicateTriangles(Tn, dup.second);
    d.AddNewSubmeshs(Tp, capMaterial);
    d.AddNewSubmeshs(Tn, capMaterial);
    std::vector<Vec3> Np, Nn;
    // May swap the two sides of a loop, so the vertex attributes and the side lists below have to
    // be written after it.
    Normals(Tp, Tn, Np, Nn, Lp, Ln, d);
    d.SetVerticesNormalsAndUVs(Lp, Np, U);
    d.SetVerticesNormalsAndUVs(Ln, Nn, U);
    for (auto& g : Lp)
        for (auto v : g) d.posPoints.push_back(v);
    for (auto& g : Ln)
        for (auto v : g) d.negPoints.push_back(v);
    for (auto& g : Tp)
        for (auto v : g) d.posTriangles.push_back(v);
    for (auto& g : Tn)
        for (auto v : g) d.negTriangles.push_back(v);
}

// Grows a chain at both ends by comparing positions, accepting an edge in either direction. Edges
// (0, 1), (1, 2), (2, 0) go from 0,1 to 0,1,2 and then to 2,0,1,2, which is closed and loses its
// last entry. The list of edges is used up.
void ReferenceSliceTarget::DivideDifferentEdge(std::vector<IndexVector>& edges,
                                               std::vector<std::vector<std::int32_t>>& loops,
                                               const SmMeshDatas& d) {
    const auto& V = d.Vertices;
    while (!edges.empty()) {
        const IndexVector first = edges[0];
        edges.erase(edges.begin());
        std::list<std::int32_t> chain{first.From, first.To};
        std::int32_t head = first.From, tail = first.To;
        // A chain that has closed is a loop: coincident outlines (copies of a mesh at one place,
        // or two sections touching at a point) stay loops of their own.
        while (!edges.empty() && !SamePosition(V[head], V[tail])) {
            bool joined = false;
            for (std::size_t i = 0; i < edges.size(); ++i) {
                const IndexVector e = edges[i];
                if (SamePosition(V[head], V[e.From])) {
                    chain.push_front(e.To);
                    head = e.To;
                } else if (SamePosition(V[tail], V[e.To])) {
                    chain.push_back(e.From);
                    tail = e.From;
                } else if (SamePosition(V[head], V[e.To])) {
                    chain.push_front(e.From);
                    head = e.From;
                } else if (SamePosition(V[tail], V[e.From])) {
                    chain.push_back(e.To);
                    tail = e.To;
                } else {
                    continue;
                }
                edges.erase(edges.begin() + static_cast<long>(i));
                joined = true;
                break;
            }
            if (!joined)
                break;
        }
        // A closed loop ends where it began: the last entry repeats the first and is dropped.
        const bool closed = SamePosition(V[head], V[tail]);
        if (closed)
            chain.pop_back();
        // Also drops what is left of an edge whose two ends coincide, which counts as closed at
        // once.
        if (chain.size() < 3)
            continue;
        // An open chain becomes a loop only when caps are forced; its last and first points are
        // then joined implicitly by the triangulation.
        if (closed || nowCapMode == CapMode::FORCE_ADD)
            loops.emplace_back(chain.begin(), chain.end());
    }
}

// Clips ears: the corner p1 between apex and p2 is cut off as a triangle when it passes the test,
// and the same apex goes on with the next corner. Four passing corners give (0, 2, 3) and then (0,
// 1, 2). The arguments edge and P are parallel copies and must shrink together. If no corner
// passes any more, the triangles found so far are returned.
std::vector<std::int32_t> ReferenceSliceTarget::FillCapByTriangles(std::vector<std::int32_t> edge,
                                                                   std::vector<Vec2> P,
                                                                   bool clockWise, bool mend) {
    std::vector<std::int32_t> result;
    if (edge.size() < 3)
        return result;
    auto before = [&](long i) { return i == 0 ? static_cast<long>(edge.size()) - 1 : i - 1; };
    long apex = 0;
    long moves = 0;
    while (true) {
        // Step 3: take up the apex.
        moves = moves + 1;
        long p1 = before(apex);
        long p2 = before(p1);
        while (true) {
            // Step 4: test the corner.
            const float z = CornerZ(P[apex], P[p1], P[p2]);
            bool pass = CornerPasses(z, clockWise);
            if (mend && pass) {
                for (long j = 0; j < static_cast<long>(P.size()); ++j) {
                    if (j == apex || j == p1 || j == p2)
                        continue;
                    const Vec2 q = P[j];
                    // Points lying exactly on a corner of the ear do not block it, so outlines
                    // that touch at a point can still be filled.
                    if (q == P[apex] || q == P[p2] || q == P[p1])
                        continue;
                    if (EarStrictlyContains(P[apex], P[p2], P[p1], z, q)) {
                        pass = false;
                        break;
                    }
                }
            }
            if (!pass)
                break;
            // Step 5.
            result.push_back(edge[apex]);
            result.push_back(edge[p2]);
            result.push_back(edge[p1]);
            edge.erase(edge.begin() + p1);
            P.erase(P.begin() + p1);
            // Erasing p1 moves later entries down by one, so apex and p2 are corrected if they lay
            // behind it; p2 does when p1 was 0 and p2 had wrapped to the end.
            if (p1 < apex)
                apex = apex - 1;
            if (p2 > p1)
                p2 = p2 - 1;
            p1 = p2;
            p2 = before(p1);
            moves = 0;
            if (edge.size() < 3)
                return result;
        }
        // Step 6.
        apex = p1;
        // The count of moves restarts at every ear, so reaching the number of remaining points
        // means a full round without one.
        if (edge.size() < 3 || moves >= static_cast<long>(edge.size()))
            return result;
    }
}

// Loops come in either direction, so both windings are tried and the one yielding more triangles
// is kept; equal counts take the second. A loop without triangles still adds an empty entry, which
// keeps Tp, Tn, the loops and the UVs aligned by index.
std::vector<std::vector<Vec2>> ReferenceSliceTarget::CreateAllCaps(
    const std::vector<std::vector<std::int32_t>>& loops, std::vector<std::vector<std::int32_t>>& Tp,
    std::vector<std::vector<std::int32_t>>& Tn, const SmMeshDatas& d) {
    std::vector<std::vector<Vec2>> kept;
    for (const auto& loop : loops) {
        const Quat q = PlaneToXYRotation(plane.normal);
        std::vector<Vec2> Q;
        for (auto i : loop) {
            const Vec3 r = q * d.VerticesWorldPos[i];
            Q.push_back(Vec2(r.x, r.y));
        }
        auto A = FillCapByTriangles(loop, Q, true, mendEars);
        auto B = FillCapByTriangles(loop, Q, false, mendEars);
        if (A.size() > B.size()) {
            Tp.push_back(A);
        } else {
            Tp.push_back(B);
        }
        kept.push_back(Q);
    }
    lastProjectedLoops = kept;
    for (const auto& t : Tp) {
        std::vector<std::int32_t> r;
        // Swapping the last two corners turns the triangle round for the other side: (4, 5, 6)
        // becomes (4, 6, 5).
        for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
            r.push_back(t[k]);
            r.push_back(t[k + 2]);
            r.push_back(t[k + 1]);
        }
        Tn.push_back(r);
    }
    std::vector<std::vector<Vec2>> result;
    for (const auto& Q : kept) {
        std::vector<Vec2> uv;
        if (!Q.empty()) {
            float minX = Q[0].x, maxX = Q[0].x, minY = Q[0].y, maxY = Q[0].y;
            for (const auto& p : Q) {
                if (p.x < minX)
                    minX = p.x;
                if (p.x > maxX)
                    maxX = p.x;
                if (p.y < minY)
                    minY = p.y;
                if (p.y > maxY)
                    maxY = p.y;
            }
            const float w = maxX - minX, h = maxY - minY;
            // Scaling by the longer side keeps proportions and centres the shorter one: a 4 by 2
            // outline spans 0 to 1 in x and 0.25 to 0.75 in y. An outline of no extent gets the
            // middle of the texture instead of a division by zero.
            const float s = std::max(w, h);
            for (const auto& p : Q)
                uv.push_back(!(s > 0.0f) ? Vec2(0.5f, 0.5f)
                                         : Vec2((p.x - (minX + (w - s) / 2.0f)) / s,
                                                (p.y - (minY + (h - s) / 2.0f)) / s));
        }
        result.push_back(uv);
    }
    return result;
}

// The first triangle of a cap decides its direction. The positive cap has to face against the
// plane normal, so if it faces along it, vertices and triangles of both sides are swapped together
// and the normal is negated. The test uses world positions, as the plane does, while the stored
// normal comes from local ones. A cap without triangles gets a zero normal.
void ReferenceSliceTarget::Normals(std::vector<std::vector<std::int32_t>>& Tp,
                                   std::vector<std::vector<std::int32_t>>& Tn,
                                   std::vector<Vec3>& Np, std::vector<Vec3>& Nn,
                                   std::vector<std::vector<std::int32_t>>& Lp,
                                   std::vector<std::vector<std::int32_t>>& Ln,
                                   const SmMeshDatas& d) {
    for (std::size_t k = 0; k < Tp.size(); ++k) {
        Vec3 m;
        if (Tp[k].size() > 2) {
            const auto t0 = Tp[k][0], t1 = Tp[k][1], t2 = Tp[k][2];
            m = math::Normalize(
                glm::cross(d.Vertices[t1] - d.Vertices[t0], d.Vertices[t2] - d.Vertices[t0]));
            const Vec3 w =
                math::Normalize(glm::cross(d.VerticesWorldPos[t1] - d.VerticesWorldPos[t0],
                                           d.VerticesWorldPos[t2] - d.VerticesWorldPos[t0]));
            if (glm::dot(w, plane.normal) > 0.0f) {
                std::swap(Lp[k], Ln[k]);
                std::swap(Tp[k], Tn[k]);
                m = -m;
            }
        } else {
            m = Vec3(0.0f);
        }
        Np.push_back(m);
        Nn.push_back(-m);
    }
}

// Replaces a bone index by the one mapedBones holds for that bone; indexes outside Bones and bones
// without an entry stay as they are. Slot 0 is remapped whatever its weight, the others only with
// a positive weight, the same rule GetAllInvisableBones uses to decide which bones are used.
void ReferenceSliceTarget::SeparateVerticesWeights(SmMeshDatas& d,
                                                   std::span<const std::int32_t> sideVertices) {
    if (!d.BoneWeightsExists() || !d.Bones)
        return;
    auto remap = [&](std::uint32_t& b) {
        if (b >= d.Bones->size())
            return;
        auto it = mapedBones.find((*d.Bones)[b]);
        if (it != mapedBones.end())
            b = static_cast<std::uint32_t>(it->second);
    };
    for (auto v : sideVertices) {
        BoneWeight w = d.BoneWeights[v];
        remap(w.index[0]);
        if (w.weight[1] > 0)
            remap(w.index[1]);
        if (w.weight[2] > 0)
            remap(w.index[2]);
        if (w.weight[3] > 0)
            remap(w.index[3]);
        d.BoneWeights[v] = w;
    }
}

// Bones is split at boneSliceIndex: the side that keeps the old bones checks the part before it,
// the other side the rest. With 6 bones, an index of 3 and posGoesOld true, the positive side
// checks 0 to 2 and the negative 3 to 5. Results are appended, so the caller clears the list
// first.
void ReferenceSliceTarget::GetAllInvisableBones(const SmMeshDatas& d,
                                                std::span<const std::int32_t> sideVertices,
                                                std::vector<BoneId>& invisibleBones,
                                                bool isPos) const {
    if (!d.Bones)
        return;
    std::set<int> used;
    if (d.BoneWeightsExists()) {
        for (auto v : sideVertices) {
            const BoneWeight& w = d.BoneWeights[v];
            used.insert(w.index[0]);
            for (int s = 1; s < 4; ++s)
                if (w.weight[s] > 0)
                    used.insert(w.index[s]);
        }
    }
    int begin = 0, end = boneSliceIndex;
    if (isPos != posGoesOld) {
        begin = boneSliceIndex;
        end = static_cast<int>(d.Bones->size());
    }
    for (int b = begin; b < end && b < static_cast<int>(d.Bones->size()); ++b) {
        if ((*d.Bones)[b] != kNoBone && used.count(b) == 0)
            invisibleBones.push_back((*d.Bones)[b]);
    }
}

}  // namespace sd::slicing::reference
