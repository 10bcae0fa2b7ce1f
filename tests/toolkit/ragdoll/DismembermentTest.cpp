// Box-based dismemberment on real routines, the real job pool and real physics.
#include <algorithm>

#include "platform/core/Object.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/physics/Joint.h"
#include "platform/render/LodGroup.h"
#include "toolkit/ragdoll/JointDismemberPhysics.h"
#include "toolkit/ragdoll/RagdollFixture.h"

namespace sd::test {
namespace {

using toolkit::BodyFragment;
using toolkit::RagdollDismembermentVisual;
using Status = RagdollDismembermentVisual::SelectionStatus;
using Mode = RagdollDismembermentVisual::BindposeReplacementMode;

struct Dummy {
    GameObject* root = nullptr;
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* body = nullptr;
    RagdollDismembermentVisual* visual = nullptr;
    // Shared with the listener, which outlives the copy MakeDummy returns.
    std::shared_ptr<std::vector<std::string>> done = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& completed() const { return *done; }
};

class DismembermentTest : public RagdollTest {
protected:
    // The dummy with fragments ROOT, Forearm and Hand (the hand's box inside the forearm's
    // subtree), or those given.
    Dummy MakeDummy(int submeshes = 1) {
        Dummy d;
        d.root = Make("Dummy", {0, 0, 0});
        d.bones = Arm(d.root->transform());
        d.body = Skin(d.root, d.bones, 4, submeshes);
        d.visual = d.root->AddComponent<RagdollDismembermentVisual>();
        d.visual->Fragments.push_back(Fragment("Forearm", d.bones[2]));
        d.visual->Fragments.push_back(Fragment("Hand", d.bones[3]));
        d.visual->OnDismemberCompleted.AddListener(
            [done = d.done](const std::string& n) { done->push_back(n); });
        return d;
    }
    SkinnedMeshRenderer* PieceOf(const Dummy& d, int fragment) {
        auto& list = d.visual->Fragments[static_cast<std::size_t>(fragment)].SkinnedMeshes;
        return list.empty() ? nullptr : list.back().Get();
    }
};

TEST_F(DismembermentTest, AVisualWithoutFragmentsGetsTheWholeBodyAsRoot) {
    auto* v = Make("Dummy", {0, 0, 0})->AddComponent<RagdollDismembermentVisual>();
    ASSERT_EQ(v->Fragments.size(), 1u);
    EXPECT_EQ(v->Fragments[0].Name, "ROOT");
    EXPECT_EQ(v->Fragments[0].bone.Get(), v->transform());
    EXPECT_EQ(v->Fragments[0].color, Vec4(0, 0, 0, 1));
}

TEST_F(DismembermentTest, SelectionStatusFollowsTheBoxes) {
    Dummy d = MakeDummy();
    auto& v = *d.visual;
    BodyFragment all = Fragment("All", d.bones[0], 4.0f);
    BodyFragment none = Fragment("None", d.bones[0]);
    none.Position = {10, 0, 0};
    BodyFragment flat = Fragment("Flat", d.bones[2]);
    flat.Size.y = 0;  // a zero edge selects nothing
    BodyFragment stranger = Fragment("Stranger", d.root->transform(), 4.0f);  // not a bone
    const struct {
        const BodyFragment* f;
        Status status;
    } cases[] = {{&all, Status::Full},
                 {&none, Status::Empty},
                 {&flat, Status::Empty},
                 {&stranger, Status::Empty},
                 {&v.Fragments[1], Status::Mixed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f->Name);
        v.GetSelection(*d.body, *c.f, RagdollDismembermentVisual::SelectionMode::Replace);
        EXPECT_EQ(v.GetSelectionStatus(), c.status);
    }
    // The forearm's metre: quads 8..11, four vertices each, and nothing else.
    v.GetSelection(*d.body, v.Fragments[1], RagdollDismembermentVisual::SelectionMode::Replace);
    for (int i = 0; i < v.SelectionMaskLength; ++i)
        EXPECT_EQ(v.SelectionMask[static_cast<std::size_t>(i)], i >= 32 && i < 48) << i;
}

TEST_F(DismembermentTest, CuttingTheForearmTakesItsAndTheHandsTrianglesInOrder) {
    Dummy d = MakeDummy(2);
    const std::vector<Vec3> before = Posed(*d.body);
    const std::vector<std::uint32_t> original0 = d.body->sharedMesh->GetTriangles(0);
    const auto sharedAsset = d.body->sharedMesh;
    d.visual->Dismember("Forearm");
    ASSERT_TRUE(StepUntil([&] { return !d.completed().empty(); }));
    EXPECT_EQ(d.completed(), std::vector<std::string>{"Forearm"});
    EXPECT_EQ(sharedAsset->GetTriangles(0), original0);  // the asset is never cut

    SkinnedMeshRenderer* piece = PieceOf(d, 1);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->gameObject()->name, "Body");
    EXPECT_EQ(piece->transform()->parent(), d.bones[2]);
    EXPECT_EQ(piece->rootBone.Get(), d.bones[2]);
    // Quads from x = 2 on (8 of 16) went to the piece, the rest stayed, order kept in each
    // sub-mesh (quads alternate between the two).
    const Mesh& kept = *d.body->sharedMesh;
    const Mesh& moved = *piece->sharedMesh;
    for (int s = 0; s < 2; ++s) {
        std::vector<std::uint32_t> k = kept.GetTriangles(s), m = moved.GetTriangles(s);
        EXPECT_EQ(k.size(), 4u * 6u);
        EXPECT_EQ(m.size(), 4u * 6u);
        EXPECT_TRUE(
            std::is_sorted(k.begin(), k.end(), [](auto a, auto b) { return a / 4 < b / 4; }));
        for (std::uint32_t i : m) EXPECT_GE(moved.positions()[i].x, 2.0f - 1e-5f);
        for (std::uint32_t i : k) EXPECT_LE(kept.positions()[i].x, 2.0f + 1e-5f);
    }
    // The limb left the skeleton where it stood, and nothing moved on screen.
    EXPECT_EQ(d.bones[2]->parent(), d.root->transform()->parent());
    EXPECT_NEAR(d.bones[2]->position().x, 2.0f, 1e-5f);
    const std::vector<Vec3> bodyAfter = Posed(*d.body), pieceAfter = Posed(*piece);
    for (std::uint32_t i : kept.indices())
        EXPECT_NEAR(glm::length(bodyAfter[i] - before[i]), 0, 1e-4f);
    for (std::uint32_t i : moved.indices())
        EXPECT_NEAR(glm::length(pieceAfter[i] - before[i]), 0, 1e-4f);

    // The body no longer follows the lost limb; the piece follows only it.
    d.bones[2]->SetPosition({2, 5, 0});
    const std::vector<Vec3> bodyMoved = Posed(*d.body), pieceMoved = Posed(*piece);
    for (std::uint32_t i : kept.indices()) EXPECT_NEAR(bodyMoved[i].y, before[i].y, 1e-4f);
    for (std::uint32_t i : moved.indices()) EXPECT_NEAR(pieceMoved[i].y, before[i].y + 4, 1e-4f);
}

TEST_F(DismembermentTest, ABoxAroundEverythingMovesTheRendererWhole) {
    Dummy d = MakeDummy();
    // A box on the upper arm reaching over the whole strip, hips included.
    d.visual->Fragments.push_back(Fragment("Arm", d.bones[1]));
    d.visual->Fragments.back().Position = {1.0f, 0, 0};
    d.visual->Fragments.back().Size = {10, 1, 1};
    d.visual->Dismember("Arm");
    ASSERT_TRUE(StepUntil([&] { return !d.completed().empty(); }));
    Steps(1);  // the source renderer goes at the end of the frame
    EXPECT_TRUE(d.visual->Fragments[0].SkinnedMeshes.empty());
    SkinnedMeshRenderer* piece = PieceOf(d, 3);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->sharedMesh->indices().size(), 16u * 6u);
    EXPECT_EQ(d.root->GetComponentsInChildren<SkinnedMeshRenderer>(true).size(), 0u);
}

TEST_F(DismembermentTest, RequestsThatCannotBeServedAreDroppedOrLogged) {
    Dummy d = MakeDummy();
    log::Capture capture;
    d.visual->Dismember("Tail");
    EXPECT_TRUE(capture.Contains("Fragment with name Tail not found!"));
    EXPECT_TRUE(d.visual->operations.empty());
    // The root itself has no fragment above it: dropped, never completed.
    d.visual->Dismember("ROOT");
    Steps(3);
    EXPECT_TRUE(d.visual->operations.empty());
    EXPECT_TRUE(d.completed().empty());
    // The same limb twice: the second finds the limb gone and nothing left to cut.
    d.visual->Dismember("Hand");
    d.visual->Dismember("Hand");
    ASSERT_TRUE(StepUntil([&] { return d.visual->operations.empty(); }));
    EXPECT_EQ(d.completed(), std::vector<std::string>{"Hand"});
    EXPECT_EQ(d.visual->Fragments[2].SkinnedMeshes.size(), 1u);
}

TEST_F(DismembermentTest, DestroyedRenderersLeaveTheFragmentLists) {
    Dummy d = MakeDummy();
    SkinnedMeshRenderer* second = Skin(d.root, d.bones, 2, 1, "Second");
    d.visual->Dismember("Hand");  // takes both renderers into the root's list
    ASSERT_TRUE(StepUntil([&] { return !d.completed().empty(); }));
    EXPECT_EQ(d.visual->Fragments[2].SkinnedMeshes.size(), 2u);
    Object::Destroy(second->gameObject());
    Object::Destroy(d.body->gameObject());
    Steps(1);
    // Nothing of the body is left to cut: the request is dropped, and nobody is told.
    d.visual->Dismember("Forearm");
    Steps(3);
    EXPECT_TRUE(d.visual->operations.empty());
    EXPECT_EQ(d.completed().size(), 1u);
    EXPECT_TRUE(d.visual->Fragments[0].SkinnedMeshes.empty());
}

TEST_F(DismembermentTest, ARendererNotListingTheCutBoneKeepsItsVerticesInPlace) {
    // A renderer whose bone list names the hand but not the forearm: the piece's slots are
    // pointed at a forearm slot made to match where things stand.
    for (bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        GameObject* root = Make("Dummy", {0, 0, 0});
        std::vector<Transform*> bones = Arm(root->transform());
        SkinnedMeshRenderer* r = Skin(root, bones);
        if (!listed) {
            r->bones[2] = r->bones[1];  // forearm vertices ride on the upper arm
            auto bp = r->sharedMesh->bindposes();
            bp[2] = bp[1];
            r->sharedMesh->SetBindposes(bp);
        }
        bones[0]->SetEulerAngles({0, 0, 10});  // not the bind pose
        const std::vector<Vec3> before = Posed(*r);
        auto* v = root->AddComponent<RagdollDismembermentVisual>();
        v->ReplaceBindposes(*r, bones[2], Mode::ReplaceParents);
        EXPECT_EQ(r->bones.size(), listed ? 4u : 5u);
        const std::vector<Vec3> after = Posed(*r);
        // Vertices of bones other than the forearm and hand now ride on the forearm, where
        // they were.
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(glm::length(after[i] - before[i]), 0.0f, 1e-4f) << i;
        Object::Destroy(root);
        Steps(1);
    }
}

TEST_F(DismembermentTest, SeventyThousandVertexSplitKeepsEveryTriangleOnItsVertices) {
    Dummy d = MakeDummy();
    // 17,500 quads per metre: 70,000 vertices per metre, 280,000 in all.
    d.body->sharedMesh.reset();
    SkinnedMeshRenderer* big = Skin(d.root, d.bones, 17500, 1, "Big");
    Object::Destroy(d.body->gameObject());
    const std::vector<std::uint32_t> before = big->sharedMesh->GetTriangles(0);
    d.visual->Dismember("Hand");
    ASSERT_TRUE(StepUntil([&] { return !d.completed().empty(); }));
    SkinnedMeshRenderer* piece = PieceOf(d, 2);
    ASSERT_NE(piece, nullptr);
    std::vector<std::uint32_t> kept = big->sharedMesh->GetTriangles(0);
    std::vector<std::uint32_t> moved = piece->sharedMesh->GetTriangles(0);
    EXPECT_EQ(kept.size() + moved.size(), before.size());
    EXPECT_EQ(moved.size(), before.size() / 4);
    // Both lists are the original's triangles, in the original order, each on its own three
    // vertices (indices past 65,535 intact).
    auto same = [&](const std::vector<std::uint32_t>& list, std::size_t at, std::size_t t) {
        return at + 2 < list.size() + 0 && list[at] == before[t] && list[at + 1] == before[t + 1] &&
               list[at + 2] == before[t + 2];
    };
    std::size_t k = 0, m = 0;
    for (std::size_t t = 0; t < before.size(); t += 3) {
        if (same(moved, m, t))
            m += 3;
        else if (same(kept, k, t))
            k += 3;
        else
            FAIL() << "triangle " << t / 3 << " lost or out of order";
    }
    EXPECT_EQ(m, moved.size());
    EXPECT_EQ(k, kept.size());
    EXPECT_GT(*std::max_element(moved.begin(), moved.end()), 65535u);
}

TEST_F(DismembermentTest, TheDummyDestroyedWhileItsSplitRunsLeavesTheWorkersAlone) {
    Dummy d = MakeDummy();
    SkinnedMeshRenderer* big = Skin(d.root, d.bones, 20000, 2, "Big");
    (void)big;
    d.visual->Dismember("Forearm");
    Steps(1);  // the split is queued
    Object::Destroy(d.root);
    Steps(3);
    ThreadPool::Instance().Drain();
    EXPECT_EQ(GameObject::Find("Dummy"), nullptr);
}

TEST_F(DismembermentTest, LevelsOfDetailAreClonedByTheRenderersNameEndings) {
    Dummy d = MakeDummy();
    Object::Destroy(d.body->gameObject());
    SkinnedMeshRenderer* lod0 = Skin(d.root, d.bones, 4, 1, "Dummy_LOD0");
    SkinnedMeshRenderer* lod1 = Skin(d.root, d.bones, 2, 1, "Dummy_LOD1");
    auto* group = d.root->AddComponent<LodGroup>();
    group->SetLevels({{.screenRelativeTransitionHeight = 0.5f, .renderers = {lod0}},
                      {.screenRelativeTransitionHeight = 0.1f, .renderers = {lod1}}});
    Steps(1);
    d.visual->Dismember("Forearm");
    ASSERT_TRUE(StepUntil([&] { return !d.completed().empty(); }));
    auto* clone = d.bones[2]->gameObject()->GetComponent<LodGroup>();
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->levels.size(), 2u);
    EXPECT_FLOAT_EQ(clone->levels[1].screenRelativeTransitionHeight, 0.1f);
    ASSERT_EQ(clone->levels[0].renderers.size(), 1u);
    ASSERT_EQ(clone->levels[1].renderers.size(), 1u);
    EXPECT_EQ(clone->levels[0].renderers[0]->gameObject()->name, "Dummy_LOD0");
    EXPECT_EQ(clone->levels[1].renderers[0]->gameObject()->name, "Dummy_LOD1");
    EXPECT_EQ(clone->levels[0].renderers[0]->transform()->parent(), d.bones[2]);
}

}  // namespace
}  // namespace sd::test
