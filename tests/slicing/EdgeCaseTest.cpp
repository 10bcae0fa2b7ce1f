// The edge cases of the mesh copy, the division, the caps and the bone steps, one test each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "SliceTestUtil.h"
#include "slicing/core/CapClipping.h"
#include "slicing/core/NormalSlerp.h"
#include "slicing/core/SlicePredicates.h"
#include "slicing/support/ReferenceSliceTarget.h"

namespace sd::slicing::testing {
namespace {

SmMeshDatas Plain(std::vector<Vec3> v, std::vector<std::uint32_t> tris) {
    MeshArrays m;
    m.positions = std::move(v);
    m.submeshes = {std::move(tris)};
    SmMeshDatas d(std::move(m), 1, std::vector<MaterialId>{11}, std::nullopt);
    d.SetLtoWMatrix({});
    return d;
}

// Fills in only the inputs of a cut. Each test then runs DistinguishBothSideIndexes itself and
// stores the result in lastCut. Material 99 differs from the meshes' own materials, so cap entries
// stand out in the material list.
SliceTarget Target(Vec3 normal, Vec3 point, CapMode mode = CapMode::ONLY_ADD_LOOP) {
    SliceTarget t;
    t.plane = SlicePlane::FromNormalAndPoint(normal, point);
    t.nowCapMode = mode;
    t.capMaterial = 99;
    return t;
}

TEST(SlicePlaneTest, OnThePlaneIsNegative) {
    // The normal of length 2 is scaled to (0, 1, 0), and the distance is minus the dot product of
    // normal and point, here -(1 * 1) = -1. A point at y = 1 then gives 1 - 1 = 0, which is not
    // above zero and so counts as negative.
    const SlicePlane p = SlicePlane::FromNormalAndPoint({0, 2, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(p.normal.y, 1.0f);
    EXPECT_FLOAT_EQ(p.distance, -1.0f);
    EXPECT_FALSE(p.GetSide({5, 1, 5}));
    EXPECT_TRUE(p.GetSide({0, 1.001f, 0}));
    EXPECT_FALSE(p.GetSide({0, 0.5f, 0}));
}

TEST(IndexVectorTest, EqualityAndSearch) {
    const IndexVector a(3, 7);
    // Equals ignores direction, ExactEquals does not, and PartalEquals needs just one shared end:
    // {1, 3} shares the 3, {1, 2} shares nothing.
    EXPECT_TRUE(a.Equals({7, 3}));
    EXPECT_FALSE(a.ExactEquals({7, 3}));
    EXPECT_TRUE(a.PartalEquals({1, 3}));
    EXPECT_FALSE(a.PartalEquals({1, 2}));
    // The search ignores direction and returns the first hit, so the reversed {7, 3} at index 1
    // wins over the exact {3, 7} at index 2.
    EXPECT_EQ(a.GetEqualsIndex({{1, 2}, {7, 3}, {3, 7}}), 1);
    EXPECT_EQ(a.GetEqualsIndex({{1, 2}}), -1);
    EXPECT_EQ(a.ToString(), "(3 -> 7)");
}

// A cap loop whose points coincide has no extent: its texture coordinates are the middle of the
// texture, never NaN; a loop with extent keeps its bounding square on the unit square.
TEST(SliceEdgeCases, CapTextureCoordinatesOfALoopWithoutExtentAreTheMiddle) {
    for (const std::vector<Vec2>& loop :
         {std::vector<Vec2>{{1, 2}, {1, 2}, {1, 2}}, std::vector<Vec2>{{0, 0}}}) {
        for (const Vec2& uv : SliceTarget::CapTextureCoordinates(loop))
            EXPECT_EQ(uv, Vec2(0.5f, 0.5f));
    }
    const std::vector<Vec2> uv = SliceTarget::CapTextureCoordinates({{0, 0}, {2, 0}, {2, 1}});
    EXPECT_EQ(uv[0], Vec2(0.0f, 0.25f));
    EXPECT_EQ(uv[1], Vec2(1.0f, 0.25f));
    EXPECT_EQ(uv[2], Vec2(1.0f, 0.75f));
}

TEST(SliceEdgeCases, SingleTriangleWithOneNegativeCorner) {
    SmMeshDatas d = Plain({{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2});
    SliceTarget t = Target({0, 1, 0}, {0, 0, 0});
    t.lastCut = t.DistinguishBothSideIndexes(d);
    EXPECT_EQ(t.scratch.slicedCrossEdges.size(), 2u);
    EXPECT_EQ(t.scratch.slicedSectionEdgeIndexes.size(), 1u);
    EXPECT_EQ(d.negTriangles.size(), 3u);
    EXPECT_EQ(d.posTriangles.size(), 6u);
    EXPECT_EQ(d.Vertices.size(), 3u + 2u + 2u);  // two section vertices and their copies
    // The pieces land in submesh 0 (positive first), then two empty cap submeshes.
    ASSERT_EQ(d.SubMeshes.size(), 3u);
    EXPECT_EQ(d.SubMeshes[0], (std::vector<std::int32_t>{1, 4, 3, 1, 2, 4, 0, 5, 6}));
    EXPECT_TRUE(d.SubMeshes[1].empty());
    EXPECT_TRUE(d.SubMeshes[2].empty());
    EXPECT_EQ(*d.Materials, (std::vector<MaterialId>{11, 99, 99}));
    EXPECT_EQ(d.Vertices[3], Vec3(0.5f, 0, 0));
    EXPECT_EQ(d.Vertices[4], Vec3(-0.5f, 0, 0));
}

TEST(SliceEdgeCases, SharedCrossedEdgeGetsOneSectionVertex) {
    SmMeshDatas d = Plain({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
    SliceTarget t = Target({1, 0, 0}, {0.1f, 0, 0}, CapMode::FORCE_NOT_ADD);
    t.lastCut = t.DistinguishBothSideIndexes(d);
    EXPECT_EQ(t.scratch.slicedCrossEdges.size(), 3u);  // (0,1), (0,2) once, (3,2)
    EXPECT_EQ(d.Vertices.size(), 4u + 3u + 3u);
    EXPECT_EQ(d.SubMeshes.size(), 1u);
}

// Vertices on the plane, triangle by triangle: a corner on the plane with the other two on one
// side leaves the triangle whole on that side (the positive side takes a copy of the corner); with
// the other two on opposite sides the triangle becomes two, meeting at the corner.
TEST(SliceEdgeCases, OnPlaneCornersDivideNoTriangleIntoSlivers) {
    // 0 is on the plane; triangle 0-1-2 above it, 0-3-4 below it, 0-4-5 across it.
    SmMeshDatas d = Plain({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {2, 1, 0}},
                          {0, 1, 2, 0, 3, 4, 0, 4, 5});
    SliceTarget t = Target({0, 1, 0}, {0, 0, 0}, CapMode::FORCE_NOT_ADD);
    t.lastCut = t.DistinguishBothSideIndexes(d);
    ASSERT_TRUE(t.lastCut.divided);
    // The cut edges: vertex 0 to itself (its positive copy) and 4-5.
    EXPECT_EQ(t.scratch.slicedCrossEdges, (std::vector<IndexVector>{{0, 0}, {4, 5}}));
    EXPECT_EQ(t.scratch.slicedSectionEdgeIndexes, (std::vector<IndexVector>{{1, 0}}));
    ASSERT_EQ(d.posTriangles.size(), 6u);  // 0-1-2 whole and the upper part of 0-4-5
    ASSERT_EQ(d.negTriangles.size(), 6u);  // 0-3-4 whole and the lower part of 0-4-5
    for (const auto* tris : {&d.posTriangles, &d.negTriangles}) {
        for (std::size_t k = 0; k < tris->size(); k += 3) {
            const Vec3 a = d.Vertices[(*tris)[k]], b = d.Vertices[(*tris)[k + 1]],
                       c = d.Vertices[(*tris)[k + 2]];
            EXPECT_NE(glm::length(glm::cross(b - a, c - a)), 0.0f) << "zero-area piece";
        }
    }
    EXPECT_EQ(IndexList(d.negTriangles.begin(), d.negTriangles.begin() + 3), (IndexList{0, 3, 4}));
    for (const std::int32_t v : d.posTriangles) EXPECT_NE(v, 0) << "the positive side uses a copy";
}

TEST(SliceEdgeCases, MeshTouchingThePlaneIsNotDivided) {
    // One corner on the plane, the rest above it: the whole mesh is the positive piece.
    SmMeshDatas d = Plain({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2});
    SliceTarget t = Target({0, 1, 0}, {0, 0, 0});
    t.lastCut = t.DistinguishBothSideIndexes(d);
    EXPECT_FALSE(t.lastCut.divided);
    EXPECT_EQ(d.posPoints, (IndexList{0, 1, 2}));
    EXPECT_TRUE(d.negPoints.empty());
    EXPECT_EQ(d.VertexCount(), 3);
}

// The side test runs several vertices at a time: every flag and piece list must be what the
// one-vertex test gives, for any count (the last few vertices go one by one), for points at the
// tolerance, and for positions that are not finite.
TEST(SliceEdgeCases, SideFlagsOfManyVerticesAtOnceEqualTheOneByOneTest) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<float> U(-1.0f, 1.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int n = 3; n < 40; ++n) {
        for (int round = 0; round < 20; ++round) {
            const SlicePlane plane =
                SlicePlane::FromNormalAndPoint({U(rng), U(rng), U(rng)}, {0.1f * U(rng), 0, 0});
            std::vector<Vec3> v;
            for (int i = 0; i < n; ++i) {
                Vec3 p(U(rng), U(rng), U(rng));
                const float pick = U(rng);
                if (pick > 0.8f)  // onto the plane, give or take a rounding
                    p -= plane.normal * (glm::dot(plane.normal, p) + plane.distance);
                else if (pick < -0.95f && round > 10)
                    p.y = round % 2 ? nan : -inf;
                v.push_back(p);
            }
            std::vector<std::uint32_t> tris;
            for (int i = 0; i + 2 < n; i += 3) tris.insert(tris.end(), {0u + i, 1u + i, 2u + i});
            SmMeshDatas d = Plain(v, tris);
            SliceTarget t;
            t.plane = plane;
            t.nowCapMode = CapMode::FORCE_NOT_ADD;
            t.lastCut = t.DistinguishBothSideIndexes(d);
            const float tolerance = OnPlaneTolerance(d.worldSize);
            IndexList pos, neg;
            for (int i = 0; i < n; ++i) {
                const bool positive =
                    glm::dot(plane.normal, d.VerticesWorldPos[i]) + plane.distance > tolerance;
                ASSERT_EQ(t.scratch.sideFlags[i], positive) << "n " << n << ", vertex " << i;
                (positive ? pos : neg).push_back(i);
            }
            if (!t.lastCut.divided)
                continue;
            EXPECT_TRUE(std::equal(pos.begin(), pos.end(), d.posPoints.begin())) << n;
            EXPECT_TRUE(std::equal(neg.begin(), neg.end(), d.negPoints.begin())) << n;
        }
    }
}

TEST(SliceEdgeCases, TriangleOnThePlaneStaysWholeOnTheNegativeSide) {
    SmMeshDatas d = Plain({{0, 0, 0},
                           {1, 0, 1},
                           {1, 0, 0},
                           {0, 1, 0},
                           {1, 2, 0},
                           {0, 2, 1},
                           {0, -1, 0},
                           {1, -1, 0},
                           {0, -2, 1}},
                          {0, 1, 2, 3, 4, 5, 6, 7, 8});
    SliceTarget t = Target({0, 1, 0}, {0, 0, 0});
    t.lastCut = t.DistinguishBothSideIndexes(d);
    EXPECT_EQ(d.negTriangles, (IndexList{6, 7, 8, 0, 1, 2}));
    EXPECT_EQ(d.posTriangles, (IndexList{3, 4, 5}));
    EXPECT_TRUE(t.scratch.slicedCrossEdges.empty());
}

TEST(SliceEdgeCases, WholeMeshOnOneSideChangesNothing) {
    MeshArrays m = UvSphere(6, 4, false);
    SmMeshDatas d(m, 1, std::nullopt, std::nullopt);
    d.SetLtoWMatrix({});
    SliceTarget t = Target({0, 1, 0}, {0, -5, 0});
    t.lastCut = t.DistinguishBothSideIndexes(d);
    EXPECT_FALSE(t.lastCut.divided);
    EXPECT_EQ(d.posPoints.size(), m.positions.size());
    EXPECT_TRUE(d.negPoints.empty());
    EXPECT_TRUE(d.posTriangles.empty());
    EXPECT_TRUE(d.negTriangles.empty());
    ASSERT_EQ(d.SubMeshes.size(), m.submeshes.size());
    for (std::size_t s = 0; s < m.submeshes.size(); ++s)
        EXPECT_TRUE(std::equal(d.SubMeshes[s].begin(), d.SubMeshes[s].end(), m.submeshes[s].begin(),
                               m.submeshes[s].end()));
    EXPECT_EQ(d.Vertices.size(), m.positions.size());
}

TEST(NormalSlerpTest, TurnsTheDirectionByTheFractionOfTheAngle) {
    // Against the rotation in double precision, from neighbouring normals (the series) to nearly
    // opposite vectors (the general case), unit and of other lengths.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> U(-1.0, 1.0);
    for (double angle : {1e-6, 1e-4, 0.01, 0.1, 0.19, 0.2, 0.21, 0.3, 1.5, 3.0, 3.1415}) {
        for (int i = 0; i < 150; ++i) {
            const glm::dvec3 n = glm::normalize(glm::dvec3(U(rng), U(rng), U(rng)));
            glm::dvec3 axis = glm::normalize(glm::cross(n, glm::dvec3(U(rng), U(rng), U(rng))));
            const glm::dvec3 m = glm::angleAxis(angle, axis) * n;
            const bool unit = i % 2 == 0;
            const double la = unit ? 1.0 : 0.5 + U(rng) * 0.4;
            const double lb = unit ? 1.0 : 1.5 + U(rng) * 0.4;
            const double t = 0.5 + 0.5 * U(rng);
            const Vec3 got = SlerpNormal(Vec3(n * la), Vec3(m * lb), static_cast<float>(t));
            const glm::dvec3 want = (glm::angleAxis(angle * t, axis) * n) * (la + (lb - la) * t);
            const double tolerance = 2e-6 + 5e-7 / std::sin(angle);
            EXPECT_LT(glm::length(glm::dvec3(got) - want), tolerance * glm::length(want))
                << "angle " << angle << " t " << t;
        }
    }
    EXPECT_EQ(SlerpNormal(Vec3(0, 1, 0), Vec3(0, 0, 1), 0.0f), Vec3(0, 1, 0));
}

TEST(MeshDatasTest, AddNewPointBlendsFiveBonesToTheFirstFour) {
    MeshArrays m;
    m.positions = {{0, 0, 0}, {2, 0, 0}};
    BoneWeight a, b;
    a.index = {0, 1, 2, 3};
    a.weight = {0.4f, 0.3f, 0.2f, 0.1f};
    b.index = {4, 1, 5, 6};
    b.weight = {0.7f, 0.1f, 0.1f, 0.1f};
    m.boneWeights = {a, b};
    m.bindposes.assign(7, Mat4(1.0f));
    m.submeshes = {{}};
    SmMeshDatas d(m, 1, std::nullopt, std::vector<BoneId>{1, 2, 3, 4, 5, 6, 7});
    PoseSnapshot pose;
    pose.boneLocalToWorld.assign(7, Mat4(1.0f));
    d.SetLtoWMatrix(pose);
    d.AddNewPoint(0, 1, 0.5f);
    const BoneWeight w = d.BoneWeights[2];
    // Insertion order 0 (.2), 1 (.15 + .05), 2 (.1), 3 (.05), 4 (.35, fifth: dropped).
    EXPECT_EQ(w.index, (std::array<std::uint32_t, 4>{0, 1, 2, 3}));
    EXPECT_NEAR(w.weight[0], 0.2f / 0.55f, 1e-6f);
    EXPECT_NEAR(w.weight[1], 0.2f / 0.55f, 1e-6f);  // a tie keeps insertion order
    EXPECT_NEAR(w.weight[2], 0.1f / 0.55f, 1e-6f);
    EXPECT_NEAR(w.weight[3], 0.05f / 0.55f, 1e-6f);
    EXPECT_EQ(d.Vertices[2], Vec3(1, 0, 0));
    EXPECT_EQ(d.VerticesWorldPos.size(), 3u);

    d.AddNewPoint(0, 1, 0.0f);  // a copy of `from`, renormalised
    EXPECT_EQ(d.BoneWeights[3].index, a.index);
    EXPECT_EQ(d.Vertices[3], m.positions[0]);
    d.AddNewPoint(0, 1, 1.0f);  // a copy of `to`, sorted by weight
    EXPECT_EQ(d.BoneWeights[4].index[0], 4u);
    EXPECT_EQ(d.Vertices[4], m.positions[1]);
}

TEST(MeshDatasTest, OneEdgeStepsGiveWhatTheCutMakesForAllEdges) {
    // The cut makes its section vertices for all cut edges at once; the steps for one edge
    // (AddNewSectionVertices, AddNewPoint and its AddValue on each UV set) must give the same.
    std::mt19937_64 rng(9);
    SkinnedMesh s = SkinRandomly(UvSphere(8, 5, true), 4, rng);
    AddAttributes(s.mesh, 1 | 2 | 4 | 8 | 16 | 128, rng);
    SmMeshDatas base(s.mesh, 1, std::nullopt, s.bones);
    base.SetLtoWMatrix(s.pose);
    SmMeshDatas cut = base;
    SliceTarget t = Target({0.3f, 1, 0.2f}, {0, 0.1f, 0}, CapMode::FORCE_NOT_ADD);
    t.lastCut = t.DistinguishBothSideIndexes(cut);
    ASSERT_GT(t.scratch.slicedCrossEdges.size(), 3u);
    const int first = base.VertexCount();
    for (std::size_t k = 0; k < t.scratch.slicedCrossEdges.size(); ++k) {
        SmMeshDatas one = base;
        const IndexVector e = t.scratch.slicedCrossEdges[k];
        const int v = t.AddNewSectionVertices(one, e.From, e.To);
        const int c = first + static_cast<int>(k);
        EXPECT_EQ(one.Vertices[v], cut.Vertices[c]) << k;
        EXPECT_EQ(one.Normals[v], cut.Normals[c]) << k;
        EXPECT_EQ(one.Colors[v], cut.Colors[c]) << k;
        EXPECT_EQ(one.Colors32[v], cut.Colors32[c]) << k;
        EXPECT_EQ(one.UV[v], cut.UV[c]) << k;
        EXPECT_EQ(one.UV2[v], cut.UV2[c]) << k;
        EXPECT_EQ(one.Tangents[v], cut.Tangents[c]) << k;
        EXPECT_EQ(one.BoneWeights[v].index, cut.BoneWeights[c].index) << k;
        EXPECT_EQ(one.BoneWeights[v].weight, cut.BoneWeights[c].weight) << k;
        EXPECT_EQ(one.VerticesWorldPos[v], cut.VerticesWorldPos[c]) << k;
    }
    SmMeshDatas one = base;
    std::vector<Vec2> uv = base.UV;
    one.AddNewPoint(3, 9, 0.25f);
    SmMeshDatas::AddValue(uv, 3, 9, 0.25f);
    EXPECT_EQ(one.UV.back(), uv.back());
}

TEST(MeshDatasTest, PoseSnapshotOnAWorkerEqualsSetLtoWMatrix) {
    std::mt19937_64 rng(5);
    SkinnedMesh s = SkinRandomly(UvSphere(8, 5, true), 5, rng);
    // b is copied before either has a pose, so its world positions can come only from its own two
    // steps.
    SmMeshDatas a(s.mesh, 1, std::nullopt, s.bones), b = a;
    a.SetLtoWMatrix(s.pose);
    b.TakePoseSnapshot(s.pose);   // main thread: matrices only
    b.ComputeVerticesWorldPos();  // worker
    ASSERT_EQ(a.VerticesWorldPos.size(), b.VerticesWorldPos.size());
    for (std::size_t i = 0; i < a.VerticesWorldPos.size(); ++i) {
        EXPECT_EQ(a.VerticesWorldPos[i], b.VerticesWorldPos[i]);
        EXPECT_EQ(a.VerticesWorldPos[i], a.GetVerticeWorldPos(static_cast<int>(i)));
    }
}

TEST(SliceEdgeCases, OpenOutlineGetsEmptyCapGroupsUnderOnlyAddLoop) {
    std::mt19937_64 rng(3);
    SmMeshDatas d(OpenPatch(4, 4, 0.0f, rng), 1, std::vector<MaterialId>{1}, std::nullopt);
    d.SetLtoWMatrix({});
    const int n = d.VertexCount();
    SliceTarget t = Target({1, 0, 0}, {1.5f, 0, 0});
    t.lastCut = t.DistinguishBothSideIndexes(d);
    // The section of an open patch is a chain with two ends, not a loop. The two cap groups and
    // their materials are added all the same, but no cap vertices: the count grows only by a
    // section vertex and its copy for each cut edge.
    EXPECT_EQ(t.lastCut.loops, 0);
    ASSERT_EQ(d.SubMeshes.size(), 3u);
    EXPECT_TRUE(d.SubMeshes[1].empty());
    EXPECT_TRUE(d.SubMeshes[2].empty());
    EXPECT_EQ(*d.Materials, (std::vector<MaterialId>{1, 99, 99}));
    EXPECT_EQ(d.VertexCount(), n + 2 * t.lastCut.cutEdges);

    // FORCE_ADD caps the same open chain; FORCE_NOT_ADD adds no submesh at all.
    SmMeshDatas f(OpenPatch(4, 4, 0.0f, rng), 1, std::nullopt, std::nullopt);
    f.SetLtoWMatrix({});
    // The copy is taken before the cut because cutting changes the mesh in place; both modes must
    // start from the same patch.
    SmMeshDatas g = f;
    SliceTarget tf = Target({1, 0, 0}, {1.5f, 0, 0}, CapMode::FORCE_ADD);
    tf.lastCut = tf.DistinguishBothSideIndexes(f);
    EXPECT_EQ(tf.lastCut.loops, 1);
    SliceTarget tg = Target({1, 0, 0}, {1.5f, 0, 0}, CapMode::FORCE_NOT_ADD);
    tg.lastCut = tg.DistinguishBothSideIndexes(g);
    EXPECT_EQ(g.SubMeshes.size(), 1u);
}

TEST(SliceEdgeCases, CapTextureCoordinatesOfATwoByOneLoop) {
    // The loop spans 2 by 1 around the centre (4, 1.5). Both axes are divided by the longer side,
    // 2, and shifted by 0.5, so the texture is not stretched: x = 3 gives -1 / 2 + 0.5 = 0 and y =
    // 1 gives -0.5 / 2 + 0.5 = 0.25.
    const auto uv = SliceTarget::CapTextureCoordinates({{3, 1}, {5, 1}, {5, 2}, {3, 2}});
    EXPECT_EQ(uv[0], Vec2(0.0f, 0.25f));
    EXPECT_EQ(uv[1], Vec2(1.0f, 0.25f));
    EXPECT_EQ(uv[2], Vec2(1.0f, 0.75f));
    EXPECT_EQ(uv[3], Vec2(0.0f, 0.75f));
}

TEST(SliceEdgeCases, ConvexLoopOfKPointsGivesKMinusTwoTriangles) {
    for (int k : {3, 4, 7, 16}) {
        std::vector<std::int32_t> loop;
        std::vector<Vec2> q;
        for (int i = 0; i < k; ++i) {
            const float a = 6.2831853f * i / k;
            loop.push_back(i);
            q.emplace_back(std::cos(a), std::sin(a));
        }
        const auto A = SliceTarget::FillCapByTriangles(loop, q, true);
        const auto B = SliceTarget::FillCapByTriangles(loop, q, false);
        EXPECT_EQ(std::max(A.size(), B.size()), 3u * (k - 2)) << k;
        EXPECT_EQ(std::min(A.size(), B.size()), 0u) << k;
    }
    // Through a whole cut: a UV sphere cut between two rings (2 x lon loop points). The closed
    // loop's last entry would repeat its first: it is dropped.
    SmMeshDatas d(UvSphere(9, 3, false), 1, std::nullopt, std::nullopt);
    d.SetLtoWMatrix({});
    const int n = d.VertexCount();
    SliceTarget t = Target({0, 1, 0}, {0, 0.05f, 0});
    t.lastCut = t.DistinguishBothSideIndexes(d);
    ASSERT_EQ(t.lastCut.loops, 1);
    EXPECT_EQ(t.lastCut.cutEdges, 18);
    EXPECT_EQ(t.lastCut.capTrianglesPos, 16);
    EXPECT_EQ(t.lastCut.capTrianglesNeg, 16);
    // Section vertices and their negative copies, and each cap's copies of the 18 loop points.
    EXPECT_EQ(d.VertexCount(), n + 2 * 18 + 2 * 18);
}

// Straight runs of the outline (a flat face cut through a row of its vertices) make no ear: the
// cap of a square with points along its sides has no triangle of zero area and leaves no crack.
TEST(SliceEdgeCases, StraightRunsOfAnOutlineMakeNoZeroAreaCapTriangles) {
    std::vector<std::int32_t> loop;
    std::vector<Vec2> q;
    const Vec2 corners[5] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}};
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 3; ++k) {
            loop.push_back(static_cast<std::int32_t>(q.size()));
            q.push_back(corners[side] + (corners[side + 1] - corners[side]) * (k / 3.0f));
        }
    for (bool clockWise : {true, false}) {
        std::vector<Vec2> p = q;
        if (!clockWise)
            std::reverse(p.begin(), p.end());
        const auto tris = ClipCapLoop(loop, p);
        ASSERT_EQ(tris.size(), 3u * (loop.size() - 2));  // the whole square
        double area = 0;
        for (std::size_t k = 0; k < tris.size(); k += 3) {
            const Vec2 a = p[tris[k]], b = p[tris[k + 1]], c = p[tris[k + 2]];
            const double z = double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
            EXPECT_NE(z, 0.0) << "triangle " << k / 3;
            area += std::fabs(z) / 2;
        }
        EXPECT_DOUBLE_EQ(area, 9.0);
    }
}

// Signed and unsigned area, seen along +Y, of the triangles of a cap submesh.
std::pair<double, double> CapArea(const SmMeshDatas& d, const std::vector<std::int32_t>& cap) {
    // A cap wound one way throughout has |sum| equal to abs; triangles turned the other way lower
    // |sum| but still add to abs. An empty cap gives zero for both.
    double sum = 0, abs = 0;
    for (std::size_t k = 0; k + 2 < cap.size(); k += 3) {
        const glm::dvec3 a(d.VerticesWorldPos[cap[k]]), b(d.VerticesWorldPos[cap[k + 1]]),
            c(d.VerticesWorldPos[cap[k + 2]]);
        const double ar = 0.5 * glm::cross(b - a, c - a).y;
        sum += ar;
        abs += std::fabs(ar);
    }
    return {sum, abs};
}

TEST(SliceEdgeCases, CapOfANonConvexFaceStaysInsideTheOutline) {
    // A flower-shaped cut face: clipping by corner orientation alone covers area outside it.
    SmMeshDatas d(WavySphere(10, 5, 0.6f, 0.0f, 0.0f), 1, std::nullopt, std::nullopt);
    d.SetLtoWMatrix({});
    const int n0 = d.VertexCount();
    SmMeshDatas unmended = d;
    SliceTarget t = Target({0, 1, 0}, {0, 0.013f, 0});
    t.lastCut = t.DistinguishBothSideIndexes(d);
    ASSERT_EQ(t.lastCut.loops, 1);
    // The area the outline encloses, from its segments (section vertex k is vertex n0 + k).
    double outline = 0;
    for (const IndexVector& s : t.scratch.slicedSectionEdgeIndexes) {
        const glm::dvec3 a(d.VerticesWorldPos[n0 + s.From]), b(d.VerticesWorldPos[n0 + s.To]);
        outline += 0.5 * glm::cross(a, b).y;
    }
    outline = std::fabs(outline);
    const auto [sum, abs] = CapArea(d, d.SubMeshes[d.SubMeshes.size() - 2]);
    EXPECT_NEAR(abs, outline, 1e-5 * outline);  // covers the face exactly, no overlap
    EXPECT_NEAR(std::fabs(sum), outline, 1e-5 * outline);
}

// The chosen clipping of a closed loop (the one with more entries, a tie choosing B).
std::vector<std::int32_t> ChosenCap(const std::vector<std::int32_t>& loop,
                                    const std::vector<Vec2>& q, bool mend) {
    auto A = reference::ReferenceSliceTarget::FillCapByTriangles(loop, q, true, mend);
    auto B = reference::ReferenceSliceTarget::FillCapByTriangles(loop, q, false, mend);
    return A.size() > B.size() ? A : B;
}

TEST(SliceEdgeCases, MendedClippingCoversStarShapedPolygonsExactly) {
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<float> U(0.25f, 1.0f);
    int unmendedWrong = 0;
    for (int i = 0; i < 300; ++i) {
        // Between 5 and 34 corners at rising angles, each with its own radius from 0.25 to 1. Such
        // an outline never crosses itself, so the shoelace sum below is its true area.
        const int n = 5 + static_cast<int>(rng() % 30);
        std::vector<std::int32_t> loop;
        std::vector<Vec2> q;
        for (int k = 0; k <= n; ++k) {
            const float a = 6.2831853f * (k % n) / n;
            const float r = k == n ? glm::length(q[0]) : U(rng);
            // Loop entries equal their positions in q, which lets the area lambda look up triangle
            // corners in q directly.
            loop.push_back(k);
            q.push_back(k == n ? q[0] : Vec2(r * std::cos(a), r * std::sin(a)));
        }
        double polygon = 0;
        for (int k = 0; k < n; ++k)
            polygon += 0.5 * (double(q[k].x) * q[k + 1].y - double(q[k + 1].x) * q[k].y);
        auto area = [&](const std::vector<std::int32_t>& tris) {
            double sum = 0, abs = 0;
            for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
                const Vec2 a = q[tris[k]], b = q[tris[k + 1]], c = q[tris[k + 2]];
                const double ar =
                    0.5 * (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
                sum += ar;
                abs += std::fabs(ar);
            }
            return std::pair{sum, abs};
        };
        const auto [sum, abs] = area(ChosenCap(loop, q, true));
        EXPECT_NEAR(abs, std::fabs(polygon), 1e-5 * std::fabs(polygon)) << "polygon " << i;
        EXPECT_NEAR(std::fabs(sum), std::fabs(polygon), 1e-5 * std::fabs(polygon))
            << "polygon " << i;
        const auto [badSum, badAbs] = area(ChosenCap(loop, q, false));
        // Counts the polygon if either area is off. The tolerance is ten times that of the mended
        // check, so plain rounding is not taken for a wrong cap.
        if (std::fabs(badAbs - std::fabs(polygon)) > 1e-4 * std::fabs(polygon) ||
            std::fabs(std::fabs(badSum) - std::fabs(polygon)) > 1e-4 * std::fabs(polygon))
            ++unmendedWrong;
    }
    // Orientation-only clipping leaves or overshoots most of these outlines.
    EXPECT_GT(unmendedWrong, 30);
}

TEST(BoneStepsTest, SeparateVerticesWeightsAndInvisibleBones) {
    MeshArrays m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    BoneWeight w0, w1, w2;
    w0.index = {0, 1, 0, 0};
    w0.weight = {0.5f, 0.5f, 0, 0};
    w1.index = {1, 2, 3, 0};
    w1.weight = {0.6f, 0.4f, 0.0f, 0};
    w2.index = {3, 0, 0, 0};
    w2.weight = {1, 0, 0, 0};
    m.boneWeights = {w0, w1, w2};
    m.bindposes.assign(4, Mat4(1.0f));
    m.submeshes = {{}};
    SmMeshDatas d(m, 1, std::nullopt, std::vector<BoneId>{10, 11, 12, 13});
    SliceTarget t;
    d.AddNewBones({10, 11, 12, 13}, {20, 21, 22, 23}, t.mapedBones);
    t.boneSliceIndex = 4;
    EXPECT_EQ(d.Bones->size(), 8u);
    EXPECT_EQ(d.AddNewBone(30, 99), -1);
    t.SeparateVerticesWeights(d, IndexList{1, 2});
    EXPECT_EQ(d.BoneWeights[1].index,
              (std::array<std::uint32_t, 4>{5, 6, 3, 0}));  // slot 2 weight 0
    EXPECT_EQ(d.BoneWeights[2].index, (std::array<std::uint32_t, 4>{7, 0, 0, 0}));
    t.posGoesOld = true;  // the negative piece (vertices 1, 2) moved to the clones
    std::vector<BoneId> pos, neg;
    t.GetAllInvisableBones(d, IndexList{0}, pos, true);
    t.GetAllInvisableBones(d, IndexList{1, 2}, neg, false);
    EXPECT_EQ(pos, (std::vector<BoneId>{12, 13}));
    EXPECT_EQ(neg, (std::vector<BoneId>{20}));
}

TEST(MeshDatasTest, GeneratePartialMeshKeepsOnlyTheListedVertices) {
    SmMeshDatas d = Plain({{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2});
    SliceTarget t = Target({0, 1, 0}, {0, 0, 0});
    t.lastCut = t.DistinguishBothSideIndexes(d);
    const MeshArrays p = d.GeneratePartialMesh(d.posPoints, d.posTriangles);
    EXPECT_EQ(p.positions.size(), d.posPoints.size());
    ASSERT_EQ(p.submeshes.size(), 1u);
    EXPECT_EQ(p.submeshes[0].size(), d.posTriangles.size());
    for (std::size_t k = 0; k < p.submeshes[0].size(); ++k)
        EXPECT_EQ(p.positions[p.submeshes[0][k]], d.Vertices[d.posTriangles[k]]);
    const MeshArrays all = d.GenerateMesh();
    EXPECT_EQ(all.submeshes.size(), d.SubMeshes.size());
}

}  // namespace
}  // namespace sd::slicing::testing
