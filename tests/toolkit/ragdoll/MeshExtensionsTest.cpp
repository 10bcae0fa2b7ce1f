// The mesh and transform helpers of the dismemberment.
#include "toolkit/ragdoll/MeshExtensions.h"
#include "toolkit/ragdoll/RagdollFixture.h"
#include "toolkit/ragdoll/TransformExtensions.h"

namespace sd::test {
namespace {

namespace TX = toolkit::TransformExtensions;
namespace MX = toolkit::MeshExtensions;

// Runs the transform look-ups on one small tree: Dummy, then Hips, UpperArm, Forearm and Hand in a
// chain, with Pad as a second child of Hips.
TEST_F(RagdollTest, TransformLookUpsWalkPathsTagsAndDepths) {
    GameObject* root = Make("Dummy", {0, 0, 0});
    std::vector<Transform*> bones = Arm(root->transform());
    // Made after the arm, so UpperArm stays the first child of Hips; the component look-up at the
    // end of this block relies on that.
    GameObject* pad = Make("Pad", {0, 0, 0}, bones[0]);
    pad->tag = "Leg";
    EXPECT_EQ(TX::FindRootParent(root->transform()), nullptr);
    EXPECT_EQ(TX::FindRootParent(bones[3]), root->transform());
    EXPECT_EQ(TX::GetDepth(root->transform()), 0);
    // Four steps up from Hand: Forearm, UpperArm, Hips, Dummy.
    EXPECT_EQ(TX::GetDepth(bones[3]), 4);
    EXPECT_EQ(TX::GetDepth(nullptr), 0);
    // One match from the list is enough: Pad is given "Leg", and nothing here is given "Player".
    EXPECT_EQ(TX::FindChildWithTag(bones[0], {"Player", "Leg"}), pad->transform());
    EXPECT_EQ(TX::FindBrotherWithTag(bones[1], {"Leg"}), pad->transform());
    EXPECT_EQ(TX::FindBrotherWithTag(root->transform(), {"Leg"}), nullptr);
    // The starting object is skipped, or its own Transform would be the answer.
    EXPECT_EQ(TX::GetComponentInChildrenNoRecursion<Transform>(bones[0]), bones[1]);

    // A leading slash starts from the scene's roots, an empty path gives the start itself, and
    // climbing above a root gives null. From Hand, "../../.." passes Forearm and UpperArm and ends
    // at Hips.
    const struct {
        Transform* from;
        const char* path;
        Transform* found;
    } cases[] = {
        {bones[1], "../Pad", pad->transform()},
        {bones[1], "", bones[1]},
        {root->transform(), "Hips/UpperArm/Forearm", bones[2]},
        {bones[3], "../../..", bones[0]},
        {bones[1], "/Dummy/Hips/Pad", pad->transform()},
        {bones[1], "/Dummy", root->transform()},
        {bones[1], "../Nope", nullptr},
        {bones[1], "/Nobody", nullptr},
        {root->transform(), "..", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(TX::FindByPath(c.from, c.path), c.found) << c.path;

    Transform* follower = Make("Follower", {0, 0, 0})->transform();
    // The follower starts at x = 0 and Forearm is at x = 2, so a fraction of 0.5 lands on 1.
    TX::FollowToTarget(follower, bones[2], 0.5f, true);
    EXPECT_NEAR(follower->position().x, 1.0f, 1e-5f);
    TX::FollowToTarget(follower, bones[2], 7.0f, true);  // clamped to all the way
    EXPECT_NEAR(follower->position().x, 2.0f, 1e-5f);
}

// Eight vertices on a line: triangles (0,1,2) (2,3,4) (4,5,6) (5,6,7), two sub-meshes.
std::shared_ptr<Mesh> Line() {
    MeshArrays a;
    for (int i = 0; i < 8; ++i) {
        a.positions.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0});
        a.normals.push_back({0, 0, -1});
        a.uvs[0].push_back({static_cast<float>(i) / 8.0f, static_cast<float>(i % 2)});
        BoneWeight w;
        // Integer division binds vertices 0 to 3 to bone 0 and 4 to 7 to bone 1.
        w.index[0] = static_cast<std::uint32_t>(i / 4);
        w.weight[0] = 1;
        a.boneWeights.push_back(w);
    }
    a.bindposes = {Mat4(1.0f), Mat4(2.0f)};
    a.submeshes = {{0, 1, 2, 2, 3, 4}, {4, 5, 6, 5, 6, 7}};
    auto m = std::make_shared<Mesh>();
    m->SetArrays(std::move(a));
    return m;
}

TEST_F(RagdollTest, SeparateVertsSplitsByGroupAndRenumbersInOrder) {
    const struct {
        const char* what;
        std::vector<std::int32_t> indices;
        bool warns;
    } cases[] = {
        {"plain", {4, 5, 6, 7}, false},
        {"repeated and shuffled", {7, 5, 5, 4, 6, 7}, false},
        {"out of range", {4, 5, 6, 7, 8, -1, 1000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log::Capture capture;
        // Built anew for each case, because the call also cuts the source mesh down in place.
        auto mesh = Line();
        std::shared_ptr<Mesh> piece = MX::SeparateVerts(*mesh, c.indices);
        EXPECT_EQ(capture.Contains("out of range"), c.warns);
        // Group 1: vertices 4..7 renumbered 0..3 with their attributes; both triangles of
        // sub-mesh 1 go, (2,3,4) mixes the groups and is dropped, (0,1,2) stays.
        ASSERT_EQ(piece->vertexCount(), 4);
        EXPECT_EQ(piece->positions()[0], Vec3(4, 0, 0));
        EXPECT_EQ(piece->boneWeights()[3].index[0], 1u);
        // New vertex 1 is old vertex 5, whose u was 5/8.
        EXPECT_FLOAT_EQ(piece->uv(0)[1].x, 5.0f / 8.0f);
        EXPECT_EQ(piece->subMeshCount(), 2);
        // The emptied sub-mesh keeps its slot, so sub-mesh numbers mean the same in the piece and
        // in the source.
        EXPECT_TRUE(piece->GetTriangles(0).empty());
        EXPECT_EQ(piece->GetTriangles(1), (std::vector<std::uint32_t>{0, 1, 2, 1, 2, 3}));
        // Bone indices are carried over as they were (still 1 above), so both bind poses must stay
        // for them to point at.
        EXPECT_EQ(piece->bindposes().size(), 2u);
        EXPECT_EQ(piece->tangents().size(), 4u);
        ASSERT_EQ(mesh->vertexCount(), 4);
        EXPECT_EQ(mesh->positions()[3], Vec3(3, 1, 0));
        EXPECT_EQ(mesh->GetTriangles(0), (std::vector<std::uint32_t>{0, 1, 2}));
        EXPECT_EQ(mesh->subMeshCount(), 2);
        // The bounds shrink with the vertices: the largest x drops from 7 to 3.
        EXPECT_NEAR(mesh->bounds().max.x, 3.0f, 1e-6f);
    }
}

}  // namespace
}  // namespace sd::test
