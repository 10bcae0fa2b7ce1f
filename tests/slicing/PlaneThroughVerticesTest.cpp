// Planes through vertices, edges and faces of closed meshes: vertices on the plane are on it for
// every triangle that shares them, so the pieces are closed, no triangle has zero area, and each
// connected cross-section is one loop. The reference cut agrees to the bit.
#include <gtest/gtest.h>

#include <string>

#include "SliceTestUtil.h"
#include "slicing/core/SlicePredicates.h"
#include "slicing/support/MeshCompare.h"
#include "slicing/support/ReferenceSliceTarget.h"

namespace sd::slicing::testing {
namespace {

struct ThroughCase {
    std::string what;
    MeshArrays mesh;
    Vec3 normal, point;
    bool divided;
    int loops;  // connected cross-sections
};

// The number of triangles whose world corners span no area.
int ZeroAreaTriangles(const std::vector<Vec3>& W, std::span<const std::int32_t> tris) {
    int n = 0;
    for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
        const glm::dvec3 a(W[tris[k]]), b(W[tris[k + 1]]), c(W[tris[k + 2]]);
        n += glm::length(glm::cross(b - a, c - a)) == 0.0;
    }
    return n;
}

int VerticesOnPlane(const SmMeshDatas& d, const SlicePlane& plane) {
    int n = 0;
    for (const Vec3& p : d.VerticesWorldPos)
        n += SideOf(plane.GetDistanceToPoint(p), OnPlaneTolerance(d.worldSize)) == kOnPlane;
    return n;
}

TEST(PlaneThroughVertices, ClosedPiecesWithoutSliversAndOneLoopPerSection) {
    const Vec3 icoVertex = Icosphere(6).positions[37];
    MeshArrays beside = Capsule(0.5f, 0.0f, 1.0f, 12, 3, 3);
    TransformMesh(beside, glm::translate(Mat4(1.0f), Vec3(3.0f, 0.0f, 0.0f)));
    const std::vector<ThroughCase> cases = {
        // A ring of vertices (two edges of the icosahedron lie in y = 0) and crossed edges.
        {"icosphere level 5 at y = 0", Icosphere(32), {0, 1, 0}, {0, 0, 0}, true, 1},
        {"subdivided box through a row of its vertices",
         GridBox(4, 3, 5),
         {0, 1, 0},
         {0, 2, 0},
         true,
         1},
        {"cylinder through its ring",
         Capsule(1.0f, -1.0f, 1.0f, 24, 4, 4),
         {0, 1, 0},
         {0, 0, 0},
         true,
         1},
        {"a plane through one vertex only", Icosphere(6), {0.31f, 1.0f, 0.17f}, icoVertex, true, 1},
        // The mesh lies on one side and touches the plane with a whole face: nothing to divide.
        {"a plane containing a whole face", GridBox(3, 2, 4), {1, 0, 0}, {0, 0, 0}, false, 0},
        {"a sphere and a capsule through its ring",
         Merge({Icosphere(4), beside}),
         {0, 1, 0},
         {0, 0, 0},
         true,
         2},
    };
    for (const ThroughCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937_64 rng(5);
        MeshArrays mesh = c.mesh;
        AddAttributes(mesh, 1 | 8 | 128, rng);
        SmMeshDatas d(mesh, 1, std::vector<MaterialId>(mesh.submeshes.size(), 3), std::nullopt);
        d.SetLtoWMatrix({});
        SmMeshDatas r = d;
        const double volume = MeshVolume(d);

        SliceTarget t;
        t.plane = SlicePlane::FromNormalAndPoint(c.normal, c.point);
        t.capMaterial = 9;
        ASSERT_GT(VerticesOnPlane(d, t.plane), 0) << "the case does not test what it names";
        if (c.what == "a plane through one vertex only") {
            ASSERT_EQ(VerticesOnPlane(d, t.plane), 1);
        }
        t.SliceMesh(d);
        ASSERT_EQ(t.lastCut.divided, c.divided);
        EXPECT_EQ(t.lastCut.loops, c.loops);

        reference::ReferenceSliceTarget ref;
        ref.plane = t.plane;
        ref.capMaterial = t.capMaterial;
        ref.SliceMesh(r);
        EXPECT_EQ(DiffMeshDatas(d, t.scratch, r, ref.scratch), "");
        if (!c.divided) {
            EXPECT_EQ(d.VertexCount(), static_cast<int>(mesh.positions.size()));
            continue;
        }
        const auto& W = d.VerticesWorldPos;
        EXPECT_EQ(OpenEdges(W, d.posTriangles), 0);
        EXPECT_EQ(OpenEdges(W, d.negTriangles), 0);
        EXPECT_EQ(ZeroAreaTriangles(W, d.posTriangles), 0);
        EXPECT_EQ(ZeroAreaTriangles(W, d.negTriangles), 0);
        // Every triangle of a piece uses only that piece's vertices; the pieces share none.
        std::vector<int> owner(d.Vertices.size(), 0);
        for (auto v : d.posPoints) owner[v] |= 1;
        for (auto v : d.negPoints) owner[v] |= 2;
        for (auto v : d.posTriangles) ASSERT_EQ(owner[v], 1);
        for (auto v : d.negTriangles) ASSERT_EQ(owner[v], 2);
        const double pos = Volume(W, d.posTriangles), neg = Volume(W, d.negTriangles);
        EXPECT_GT(pos, 0.0);
        EXPECT_GT(neg, 0.0);
        EXPECT_NEAR(pos + neg, volume, 1e-5 * std::abs(volume));
    }
}

}  // namespace
}  // namespace sd::slicing::testing
