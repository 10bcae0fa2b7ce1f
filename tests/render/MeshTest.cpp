// Meshes: arrays move in without a copy and stay readable by a worker after replacement;
// bounds follow the positions; the reference skinning blends bones as weighted.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/Skinning.h"

namespace sd {
namespace {

// Checks the mesh container and the reference skinning on small hand-made data, with no world or
// renderer. Arrays go in through SetArrays, which also yields submeshes, bounds and a new version;
// skinning takes plain vectors, so its test needs no mesh.
TEST(MeshTest, ArraysMoveInAndAWorkerKeepsTheOldOnes) {
    MeshArrays a;
    a.positions = {{0, 0, 0}, {1, 2, 3}, {-1, 0, 5}};
    a.submeshes = {{0, 1, 2}};
    // Taken before the move: a moved vector hands over its buffer, so an equal address proves that
    // nothing was copied.
    const Vec3* data = a.positions.data();
    Mesh mesh;
    auto v0 = mesh.version();
    mesh.SetArrays(std::move(a));
    EXPECT_EQ(mesh.positions().data(), data) << "no copy";
    EXPECT_GT(mesh.version(), v0);
    ASSERT_EQ(mesh.subMeshCount(), 1);
    EXPECT_EQ(mesh.submeshes()[0].indexCount, 3u);
    EXPECT_EQ(mesh.bounds().min, Vec3(-1, 0, 0));
    EXPECT_EQ(mesh.bounds().max, Vec3(1, 2, 5));

    auto held = mesh.SharedPositions();  // what a slicing worker keeps
    // Must put a new array in place instead of writing into the held one, or the worker would see
    // its data change.
    mesh.SetPositions({{9, 9, 9}});
    EXPECT_EQ(held->size(), 3u);
    EXPECT_EQ((*held)[1], Vec3(1, 2, 3));
}

TEST(MeshTest, GivenBoundsAreKeptAndTrianglesSplitBySubmesh) {
    MeshArrays a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    a.submeshes = {{0, 1, 2}, {2, 1, 3}, {}};
    Mesh mesh;
    // Computed bounds would end at (1, 1, 0); the wider box given here must win.
    mesh.SetArrays(std::move(a), MeshBounds{Vec3(-5), Vec3(5)});
    EXPECT_EQ(mesh.bounds().max, Vec3(5));
    EXPECT_EQ(mesh.GetTriangles(1), (std::vector<std::uint32_t>{2, 1, 3}));
    EXPECT_TRUE(mesh.GetTriangles(2).empty());
}

TEST(SkinningTest, BlendsBonesByWeight) {
    std::vector<Mat4> skin = {glm::translate(Mat4(1.0f), Vec3(10, 0, 0)),
                              glm::translate(Mat4(1.0f), Vec3(0, 10, 0))};
    Mat4 unweighted = glm::translate(Mat4(1.0f), Vec3(0, 0, 7));
    struct Case {
        const char* what;
        BoneWeight w;
        Vec3 expected;
    };
    // Each case skins the point (1, 0, 0). Half and half averages (11, 0, 0) and (1, 10, 0) to (6,
    // 5, 0). Bone 900 does not exist among two, so its half uses the unweighted matrix: (11, 0, 0)
    // and (1, 0, 7) give (6, 0, 3.5).
    const Case cases[] = {
        {"one bone", {{0, 0, 0, 0}, {1, 0, 0, 0}}, {11, 0, 0}},
        {"half and half", {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}, {6, 5, 0}},
        {"no weight stays with the renderer", {{0, 1, 0, 0}, {0, 0, 0, 0}}, {1, 0, 7}},
        {"a bone past the end holds to the renderer",
         {{0, 900, 0, 0}, {0.5f, 0.5f, 0, 0}},
         {6, 0, 3.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vec3> p = {{1, 0, 0}}, out(1);
        std::vector<BoneWeight> w = {c.w};
        SkinPositions(p, w, skin, unweighted, out);
        EXPECT_NEAR(glm::length(out[0] - c.expected), 0.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace sd
