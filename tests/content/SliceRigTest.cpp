// The game's slicer on each baked rig: an arm cut leaves the fighter standing with the forearm
// falling free; a thigh cut kills it and lets the whole body fall.

#include <gtest/gtest.h>

#include "content/RigFixture.h"
#include "platform/anim/SpringBone.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "slicing/SliceVictim.h"

namespace sd::test {
namespace {

class CountingVictim : public slicing::SliceVictim {
public:
    int deaths = 0;
    void Die() override {
        ++deaths;
        SliceVictim::Die();
    }
};

class SliceRigTest : public RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        slicing::RegisterSlicingTypes();
    }
    struct Fighter {
        GameObject* rig = nullptr;
        CountingVictim* victim = nullptr;
        slicing::SkeletonMeshSlicer* slicer = nullptr;
        SkinnedMeshRenderer* body = nullptr;
    };
    // The rig with what the fighter templates add for the cut: the victim, its spring bones
    // and the slicer on the root, the ragdoll's top at "Hips".
    Fighter Make(const std::string& name, float x) {
        Fighter f;
        f.rig = Rig(name);
        if (!f.rig)
            return f;
        f.rig->transform()->SetPosition({x, 0, 0});
        f.victim = f.rig->AddComponent<CountingVictim>();
        f.victim->springBone = f.rig->AddComponent<SpringBone>();
        f.slicer = f.rig->AddComponent<slicing::SkeletonMeshSlicer>();
        f.slicer->character = f.victim;
        f.slicer->RootBone = Find(f.rig, "Hips")->transform();
        f.slicer->capMaterial = std::make_shared<Material>();
        f.body = Find(f.rig, "Body")->GetComponent<SkinnedMeshRenderer>();
        // Held in the T-pose, so each plane crosses only the bone it is aimed at.
        Find(f.rig, "Model")->GetComponent<Animator>()->SetEnabled(false);
        world->StepFrames(1);
        return f;
    }
    // A plane square to the bone from `a` to `b`, at `t` along it; steps until the cut is in.
    void Cut(const Fighter& f, const char* a, const char* b, float t) {
        const Vec3 pa = Find(f.rig, a)->transform()->position();
        const Vec3 pb = Find(f.rig, b)->transform()->position();
        const Vec3 d = pb - pa, m = glm::abs(d);
        Vec3 normal(0.0f);
        const int axis = m.x >= m.y && m.x >= m.z ? 0 : (m.y >= m.z ? 1 : 2);
        normal[axis] = d[axis] > 0 ? 1.0f : -1.0f;
        f.slicer->RobSlice(normal, pa + d * t);
        for (int i = 0; i < 100 && !f.slicer->IsIdle(); ++i) world->StepFrames(1);
        world->StepFrames(1);
    }
    static int Loose(GameObject* root) {
        int n = 0;
        Walk(root, [&](GameObject* o) {
            if (auto* rb = o->GetComponent<Rigidbody>(); rb && !rb->isKinematic)
                ++n;
        });
        return n;
    }
};

TEST_F(SliceRigTest, AnArmCutLeavesTheFighterStandingAndAThighCutKillsIt) {
    float x = 0.0f;
    for (const std::string& name : BodyNames()) {
        SCOPED_TRACE(name);
        Fighter f = Make(name, x);
        x += 3.0f;
        ASSERT_NE(f.slicer, nullptr);
        const std::size_t before = f.body->sharedMesh->indices().size();
        Cut(f, "LowerArm_R", "Hand_R", 0.5f);
        EXPECT_EQ(f.victim->deaths, 0) << "an arm is not a leg";
        EXPECT_GT(f.body->sharedMesh->indices().size(), before) << "the cut is capped";
        EXPECT_GE(Loose(f.slicer->cutOffParts->gameObject()), 1) << "the forearm falls free";
        world->StepFrames(60);  // past the slicer's refusal period
        Cut(f, "UpperLeg_L", "LowerLeg_L", 0.5f);
        EXPECT_EQ(f.victim->deaths, 1);
        EXPECT_GE(Loose(Find(f.rig, "Model")), 12) << "the whole body falls as a ragdoll";
    }
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Error) << l.text;
}

// The hands and the head are end bones with colliders of their own: every rig sets up without
// a warning line, and a cut through the middle of such a collider takes it as the cut bone,
// so the far half comes away as a loose part with the fighter still standing.
TEST_F(SliceRigTest, EndBonesCarryCollidersAndACutThroughOneSeversIt) {
    struct Case {
        const char* bone;
        Vec3 normal;
    };
    const Case cases[] = {{"Hand_R", {-1, 0, 0}}, {"Hand_L", {1, 0, 0}}, {"Head", {0, 1, 0}}};
    float x = 0.0f;
    for (const std::string& name : BodyNames()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name + " " + c.bone);
            Fighter f = Make(name, x);
            x += 3.0f;
            ASSERT_NE(f.slicer, nullptr);
            auto* col = Find(f.rig, c.bone)->GetComponent<Collider>();
            ASSERT_NE(col, nullptr) << "the rig gives the bone a collider";
            f.slicer->RobSlice(c.normal, col->bounds().center);
            for (int i = 0; i < 100 && !f.slicer->IsIdle(); ++i) world->StepFrames(1);
            world->StepFrames(1);
            EXPECT_EQ(f.victim->deaths, 0);
            EXPECT_GE(Loose(f.slicer->cutOffParts->gameObject()), 1) << "the far half falls free";
        }
    }
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

}  // namespace
}  // namespace sd::test
