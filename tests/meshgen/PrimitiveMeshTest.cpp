#include "platform/meshgen/PrimitiveMesh.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <utility>

namespace sd {
namespace {

// Closed by vertex index: every directed edge appears once and its reverse once, so each
// edge is shared by exactly two triangles and they agree on the facing. The Euler number
// rules out a closed surface with a handle or two shells.
void ExpectClosed(const PrimitiveMesh& mesh) {
    ASSERT_FALSE(mesh.Empty());
    ASSERT_EQ(mesh.Triangles().size() % 3, 0u);
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    std::vector<int> used(mesh.positions.size(), 0);
    for (std::size_t t = 0; t < mesh.Triangles().size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            std::uint32_t a = mesh.Triangles()[t + k], b = mesh.Triangles()[t + (k + 1) % 3];
            ASSERT_LT(a, mesh.positions.size());
            ASSERT_NE(a, b) << "triangle " << t / 3 << " repeats a vertex";
            ++directed[{a, b}];
            ++used[a];
        }
    }
    for (const auto& [edge, count] : directed) {
        ASSERT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second << " used twice";
        ASSERT_EQ(directed.count({edge.second, edge.first}), 1u)
            << "edge " << edge.first << "-" << edge.second << " has one triangle only";
    }
    for (std::size_t v = 0; v < used.size(); ++v) ASSERT_GT(used[v], 0) << "loose vertex " << v;
    long long euler = static_cast<long long>(mesh.positions.size()) -
                      static_cast<long long>(directed.size() / 2) +
                      static_cast<long long>(mesh.TriangleCount());
    EXPECT_EQ(euler, 2);
}

// Faces and normals point away from `centre` (every primitive is convex); normals are unit
// length, UVs in range, bounds are the box of the positions.
void ExpectOutwardAndTidy(const PrimitiveMesh& mesh, Vec3 centre) {
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs[0].size(), mesh.positions.size());
    Vec3 lo = mesh.positions.front(), hi = lo;
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        lo = glm::min(lo, mesh.positions[v]);
        hi = glm::max(hi, mesh.positions[v]);
        EXPECT_NEAR(glm::length(mesh.normals[v]), 1.0f, 1e-5f);
        EXPECT_GT(glm::dot(mesh.normals[v], mesh.positions[v] - centre), 0.0f);
        EXPECT_TRUE(mesh.uvs[0][v].x >= 0 && mesh.uvs[0][v].x <= 1 && mesh.uvs[0][v].y >= 0 &&
                    mesh.uvs[0][v].y <= 1);
    }
    EXPECT_EQ(mesh.boundsMin, lo);
    EXPECT_EQ(mesh.boundsMax, hi);
    for (std::size_t t = 0; t < mesh.Triangles().size(); t += 3) {
        Vec3 a = mesh.positions[mesh.Triangles()[t]], b = mesh.positions[mesh.Triangles()[t + 1]],
             c = mesh.positions[mesh.Triangles()[t + 2]];
        Vec3 facing = glm::cross(b - a, c - a);
        ASSERT_GT(glm::dot(facing, (a + b + c) / 3.0f - centre), 0.0f)
            << "triangle " << t / 3 << " faces inward or has no area";
    }
}

void ExpectBounds(const PrimitiveMesh& mesh, Vec3 lo, Vec3 hi) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mesh.boundsMin[i], lo[i], 1e-5f) << "axis " << i;
        EXPECT_NEAR(mesh.boundsMax[i], hi[i], 1e-5f) << "axis " << i;
    }
}

struct Case {
    std::string name;
    std::function<PrimitiveMesh()> make;
    Vec3 centre;
    Vec3 boundsMin, boundsMax;
    std::size_t vertices;
};

TEST(PrimitiveMesh, EveryPrimitiveIsClosedFacesOutAndHasItsBounds) {
    const Vec3 c(1.0f, -2.0f, 0.5f);
    const Vec3 zero(0.0f);
    // An icosahedron's vertices reach 0.851 of the radius on each axis; one split puts an
    // edge midpoint on every axis, so from level 1 the box is the sphere's.
    const float ico = std::numbers::phi_v<float> /
                      std::sqrt(1.0f + std::numbers::phi_v<float> * std::numbers::phi_v<float>);
    const float s3 = std::sin(2.0f * std::numbers::pi_v<float> / 3.0f);
    const float s5 = std::sin(2.0f * std::numbers::pi_v<float> / 5.0f);
    const float r5 = 0.3f * std::cos(std::numbers::pi_v<float> / 5.0f);
    const std::vector<Case> cases = {
        {"box",
         [&] {
             return MakeBox({2, 4, 6}, c);
         },
         c, c - Vec3(1, 2, 3), c + Vec3(1, 2, 3), 8},
        {"thin box",
         [&] {
             return MakeBox({0.01f, 1, 1});
         },
         zero,
         {-0.005f, -0.5f, -0.5f},
         {0.005f, 0.5f, 0.5f},
         8},
        {"icosphere 0", [&] { return MakeIcosphere(2, 0, c); }, c, c - Vec3(2 * ico),
         c + Vec3(2 * ico), 12},
        {"icosphere 1", [&] { return MakeIcosphere(0.5f, 1, c); }, c, c - Vec3(0.5f),
         c + Vec3(0.5f), 42},
        {"icosphere 3", [&] { return MakeIcosphere(1, 3); }, zero, Vec3(-1), Vec3(1), 642},
        {"capsule Y 12x4", [&] { return MakeCapsule(0.25f, 2, 1, 12, 4, c); }, c,
         c - Vec3(0.25f, 1, 0.25f), c + Vec3(0.25f, 1, 0.25f), 2 + 12 * 8},
        {"capsule X",
         [&] { return MakeCapsule(0.5f, 3, 0, 12, 4); },
         zero,
         {-1.5f, -0.5f, -0.5f},
         {1.5f, 0.5f, 0.5f},
         98},
        {"capsule Z",
         [&] { return MakeCapsule(0.5f, 3, 2, 8, 2); },
         zero,
         {-0.5f, -0.5f, -1.5f},
         {0.5f, 0.5f, 1.5f},
         2 + 8 * 4},
        // Shorter than its two caps: a sphere with one shared rim.
        {"capsule as sphere", [&] { return MakeCapsule(0.5f, 0.4f, 1, 12, 4); }, zero, Vec3(-0.5f),
         Vec3(0.5f), 2 + 12 * 7},
        // Rings start on the first axis after the capsule's (Z for a Y capsule), so a ring
        // of 3 or 5 reaches the full radius on Z only.
        {"capsule coarsest",
         [&] { return MakeCapsule(0.3f, 1, 1, 3, 1); },
         zero,
         {-0.3f * s3, -0.5f, -0.15f},
         {0.3f * s3, 0.5f, 0.3f},
         2 + 3 * 2},
        {"capsule odd ring",
         [&] { return MakeCapsule(0.3f, 1, 1, 5, 3); },
         zero,
         {-0.3f * s5, -0.5f, -r5},
         {0.3f * s5, 0.5f, 0.3f},
         2 + 5 * 6},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PrimitiveMesh mesh = test.make();
        EXPECT_EQ(mesh.positions.size(), test.vertices);
        ExpectClosed(mesh);
        ExpectOutwardAndTidy(mesh, test.centre);
        ExpectBounds(mesh, test.boundsMin, test.boundsMax);
    }
}

TEST(PrimitiveMesh, BadArgumentsTakeASafePath) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        log::Capture cap;
        EXPECT_TRUE(MakeBox({1, -1, 1}).Empty());
        EXPECT_TRUE(MakeBox({1, nan, 1}).Empty());
        EXPECT_TRUE(MakeIcosphere(-1, 1).Empty());
        EXPECT_TRUE(MakeCapsule(0.5f, std::numeric_limits<float>::infinity(), 1, 12, 4).Empty());
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 4);
    }
    {
        log::Capture cap;
        PrimitiveMesh fine = MakeIcosphere(1, 12);  // a typo must not allocate millions
        EXPECT_EQ(fine.positions.size(), 10u * 4096u + 2u);
        PrimitiveMesh yAxis = MakeCapsule(0.5f, 2, 7, 2, 0);
        ExpectClosed(yAxis);
        ExpectBounds(yAxis, {-0.25f * std::sqrt(3.0f), -1, -0.25f},
                     {0.25f * std::sqrt(3.0f), 1, 0.5f});
        EXPECT_EQ(cap.CountLevel(log::Level::Warning), 4);
        EXPECT_TRUE(cap.Contains("axis 7"));
    }
}

TEST(PrimitiveMesh, ZeroSizeStaysClosed) {
    // A collider scaled to nothing still gives a mesh the slicer can walk.
    ExpectClosed(MakeBox(Vec3(0.0f)));
    ExpectClosed(MakeIcosphere(0.0f, 1));
    ExpectClosed(MakeCapsule(0.0f, 0.0f, 1, 12, 4));
}

}  // namespace
}  // namespace sd
