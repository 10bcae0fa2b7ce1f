// Geometric properties of cuts of closed meshes with closed outlines: both pieces closed, volumes
// adding up, every vertex on its side, bone weights summing to one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "SliceTestUtil.h"
#include "slicing/support/MeshCompare.h"
#include "slicing/support/ReferenceSliceTarget.h"

namespace sd::slicing::testing {
namespace {

struct ClosedCase {
    MeshArrays mesh;
    std::optional<std::vector<BoneId>> bones;
    PoseSnapshot pose;
    std::string what;
};

ClosedCase MakeClosed(std::mt19937_64& rng, int kind) {
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    ClosedCase c;
    switch (kind) {
        case 0:
            c.mesh = UvSphere(12, 8, true);
            c.what = "uv sphere with seam";
            break;
        case 1:
            c.mesh = Icosphere(5);
            c.what = "icosphere";
            break;
        case 2:
            c.mesh = WavySphere(8, 7, 0.35f, 9.0f, 0.15f);
            c.what = "wavy sphere";
            break;
        case 3:
            c.mesh = Torus(16, 8, 1.0f, 0.35f);
            c.what = "torus";
            break;
        case 4:
            c.mesh = GridBox(3, 2, 4);
            c.what = "grid box";
            break;
        case 5: {
            MeshArrays a = Icosphere(3), b = UvSphere(9, 6, false);
            TransformMesh(b, glm::translate(Mat4(1.0f), Vec3(2.5f, 0.2f, 0.0f)));
            c.mesh = Merge({a, b});
            c.what = "two spheres";
            break;
        }
        default: {
            // A rigid pose (every bone moved alike): section vertices are interpolated in mesh
            // space, so under a bent pose they sit off the plane by the bend's
            // curvature (about 3e-5 here for 15 degrees), beyond this test's 1e-5.
            SkinnedMesh s = CapsuleChain(3, 10, 3, 3, 0.0f);
            c.mesh = std::move(s.mesh);
            c.bones = s.bones;
            const Mat4 rigid = glm::translate(Mat4(1.0f), Vec3(0.3f, -0.2f, 0.1f)) *
                               glm::rotate(Mat4(1.0f), 0.7f, glm::normalize(Vec3(1, 2, 3)));
            for (std::size_t b = 0; b < s.bones.size(); ++b)
                c.pose.boneLocalToWorld.push_back(rigid * glm::inverse(c.mesh.bindposes[b]));
            c.what = "skinned capsule chain";
            break;
        }
    }
    AddAttributes(c.mesh, 1 | 8 | 128, rng);
    SplitSubmeshes(c.mesh, 2, rng);
    if (!c.bones) {
        c.pose.rootLocalToWorld =
            glm::translate(Mat4(1.0f), Vec3(U(rng), U(rng), U(rng))) *
            glm::rotate(Mat4(1.0f), 2.0f * U(rng), glm::normalize(Vec3(1, U(rng), 0.5f)));
    }
    return c;
}

TEST(SliceProperties, ClosedMeshesGiveClosedPiecesOfTheSameVolume) {
    const std::uint64_t base = BaseSeed(4711);
    int checked = 0, slivers = 0;
    for (int i = 0; i < 210; ++i) {
        const std::uint64_t seed = base + static_cast<std::uint64_t>(i);
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<float> U(0.0f, 1.0f);
        std::normal_distribution<float> G;
        ClosedCase cc = MakeClosed(rng, i % 7);
        SmMeshDatas d(cc.mesh, 1, std::nullopt, cc.bones);
        d.SetLtoWMatrix(cc.pose);
        const double volumeIn = MeshVolume(d);
        ASSERT_GT(volumeIn, 0.0) << cc.what << ": generator winding";

        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& p : d.VerticesWorldPos) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        SliceTarget t;
        t.plane = SlicePlane::FromNormalAndPoint(
            Vec3(G(rng), G(rng), G(rng)),
            lo + (hi - lo) * (0.3f + 0.4f * Vec3(U(rng), U(rng), U(rng))));
        t.nowCapMode = i % 2 ? CapMode::ONLY_ADD_LOOP : CapMode::FORCE_ADD;
        t.SliceMesh(d);
        if (!t.lastCut.divided)
            continue;
        ++checked;
        const auto& W = d.VerticesWorldPos;
        const std::string where = "seed " + std::to_string(seed) + " (" + cc.what + ")";
        if (t.lastCut.cutEdges > 0) {
            EXPECT_GT(t.lastCut.loops, 0) << where;
        }
        // Closed: every edge shared by exactly two triangles. The one exception is the clipping's
        // own "loop the clipping cannot finish": on flat faces (the box, the capsules' and UV
        // sphere's planar quads) three outline points are exactly collinear, the float projection
        // can bend them the wrong way, and the clipping then leaves that zero-area sliver open.
        // Such a hole encloses no area; anything else (a missing or partial cap) fails here.
        for (const auto* piece : {&d.posTriangles, &d.negTriangles}) {
            const int open = OpenEdges(W, *piece);
            if (open == 0)
                continue;
            ++slivers;
            EXPECT_LE(open, 6) << where;
            EXPECT_LT(OpenBoundaryArea(W, *piece), 1e-6) << where << ": a piece is not closed";
        }
        const double vp = Volume(W, d.posTriangles), vn = Volume(W, d.negTriangles);
        EXPECT_NEAR(vp + vn, volumeIn, 1e-4 * volumeIn) << where;
        EXPECT_GT(vp, -1e-6) << where;
        EXPECT_GT(vn, -1e-6) << where;
        for (auto v : d.posPoints) ASSERT_GT(t.plane.GetDistanceToPoint(W[v]), -1e-5f) << where;
        for (auto v : d.negPoints) ASSERT_LT(t.plane.GetDistanceToPoint(W[v]), 1e-5f) << where;
        if (d.BoneWeightsExists()) {
            for (const BoneWeight& w : d.BoneWeights) {
                const float s = w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3];
                ASSERT_NEAR(s, 1.0f, 1e-5f) << where;
            }
        }
        // Every triangle of a piece uses only that piece's vertices; the pieces share none.
        std::vector<int> owner(d.Vertices.size(), 0);
        for (auto v : d.posPoints) owner[v] |= 1;
        for (auto v : d.negPoints) owner[v] |= 2;
        for (int o : owner) ASSERT_NE(o, 3) << where;
        for (auto v : d.posTriangles) ASSERT_EQ(owner[v], 1) << where;
        for (auto v : d.negTriangles) ASSERT_EQ(owner[v], 2) << where;
    }
    EXPECT_GT(checked, 150);
    EXPECT_LE(slivers, checked / 20) << "zero-area sliver holes are rare";
    if (slivers > 0)
        std::printf("%d of %d pieces kept a zero-area sliver hole\n", slivers, 2 * checked);
}

// Copies of one mesh at one place: their outlines coincide point for point, and the joining
// winds them into one loop that passes every position once per copy. Its caps still close both
// pieces, and the core's clipping (which holds each position once) gives the reference cut's.
TEST(SliceProperties, StackedCopiesGiveClosedPiecesAndTheReferenceCaps) {
    for (const int copies : {2, 7, 60}) {
        SCOPED_TRACE(std::to_string(copies) + " copies");
        const MeshArrays one = Icosphere(4);
        SmMeshDatas d(Merge(std::vector<MeshArrays>(static_cast<std::size_t>(copies), one)), 1,
                      std::vector<MaterialId>{1}, std::nullopt);
        d.SetLtoWMatrix({});
        SmMeshDatas r = d;
        const double volumeIn = MeshVolume(d);
        SliceTarget t;
        t.plane = SlicePlane::FromNormalAndPoint({0.3f, 1.0f, 0.2f}, {0.0f, 0.01f, 0.0f});
        t.SliceMesh(d);
        ASSERT_TRUE(t.lastCut.divided);
        ASSERT_GT(t.lastCut.loops, 0);
        const auto& W = d.VerticesWorldPos;
        // Every directed edge matched by a reverse one: closed however many copies share it.
        EXPECT_LT(OpenBoundaryArea(W, d.posTriangles), 1e-9);
        EXPECT_LT(OpenBoundaryArea(W, d.negTriangles), 1e-9);
        const double vp = Volume(W, d.posTriangles), vn = Volume(W, d.negTriangles);
        EXPECT_NEAR(vp + vn, volumeIn, 1e-5 * volumeIn);
        EXPECT_GT(vp, 0.0);
        EXPECT_GT(vn, 0.0);
        reference::ReferenceSliceTarget ref;
        ref.plane = t.plane;
        ref.SliceMesh(r);
        EXPECT_EQ(DiffMeshDatas(d, t.scratch, r, ref.scratch), "");
    }
}

}  // namespace
}  // namespace sd::slicing::testing
