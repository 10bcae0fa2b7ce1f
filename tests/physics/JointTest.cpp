// Joints under load: limits, breaking, re-connection at run time and lost partners.
#include <cmath>

#include "physics/PhysicsFixture.h"
#include "platform/core/Log.h"

namespace sd::test {
namespace {

/// Hears joint breaks on its object.
class BreakLog : public Behaviour, public JointBreakListener {
public:
    int breaks = 0;
    float force = 0.0f;
    void OnJointBreak(Joint&, float f) override {
        ++breaks;
        force = f;
    }
};

class PhysicsJointTest : public PhysicsTest {
protected:
    /// A kinematic anchor body at the origin and a 1 kg box hanging from a joint at its top.
    template <typename J>
    J* Hang(Vec3 offset = {0, -1, 0}) {
        anchor = Make("Anchor", {0, 0, 0});
        anchor->AddComponent<Rigidbody>()->isKinematic = true;
        anchor->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        limb = Make("Limb", offset);
        limb->AddComponent<Rigidbody>();
        limb->AddComponent<BoxCollider>()->size = {0.2f, 1.6f, 0.2f};
        J* j = limb->AddComponent<J>();
        j->anchor = -offset;  // the joint sits at the anchor body's centre
        j->axis = {0, 1, 0};
        j->connectedBody = Ref<Rigidbody>(anchor->GetComponent<Rigidbody>());
        return j;
    }
    /// Angle in degrees between the limb's long axis and straight down.
    float Swing() const {
        Vec3 down = limb->transform()->rotation() * Vec3(0, -1, 0);
        return math::Angle(down, math::Down);
    }
    GameObject* anchor = nullptr;
    GameObject* limb = nullptr;
};

TEST_F(PhysicsJointTest, CharacterJointHoldsItsSwingLimitUnderASidewaysPush) {
    auto* joint = Hang<CharacterJoint>();
    joint->swingAxis = {1, 0, 0};
    joint->swing1Limit = 20;
    joint->swing2Limit = 20;
    auto* rb = limb->GetComponent<Rigidbody>();
    float worst = 0.0f;
    for (int i = 0; i < 100; ++i) {
        rb->AddForce({0, 0, 60});
        Steps(1);
        worst = std::max(worst, Swing());
    }
    EXPECT_GT(worst, 15.0f);  // it did swing
    EXPECT_LT(worst, 24.0f);  // but not past the limit (and a little give)
    // The limb stays on its pivot.
    Vec3 top = limb->transform()->TransformPoint({0, 1, 0});
    EXPECT_LT(glm::length(top), 0.05f);
}

TEST_F(PhysicsJointTest, JointWithBreakForceTenHoldsItsWeightButBreaksUnderAHeavyPull) {
    auto* joint = Hang<FixedJoint>();
    joint->breakForce = 15;  // the box weighs 9.81 N
    auto* log = limb->AddComponent<BreakLog>();
    Steps(20);
    EXPECT_FALSE(joint->IsBroken());
    EXPECT_NEAR(glm::length(joint->currentForce()), 9.81f, 1.0f);
    joint->breakForce = 10;
    Steps(5);
    EXPECT_FALSE(joint->IsBroken());
    limb->GetComponent<Rigidbody>()->AddForce({0, -500, 0});
    Steps(1);
    EXPECT_EQ(log->breaks, 1);
    EXPECT_GT(log->force, 10.0f);
    Steps(30);
    EXPECT_EQ(limb->GetComponent<FixedJoint>(), nullptr);  // destroyed with the frame
    EXPECT_LT(limb->transform()->position().y, -2.0f);     // and the limb fell away
    EXPECT_EQ(log->breaks, 1);
}

TEST_F(PhysicsJointTest, BreakForceZeroBreaksAtTheNextStep) {
    Ref<CharacterJoint> joint(Hang<CharacterJoint>());
    auto* log = limb->AddComponent<BreakLog>();
    Steps(3);
    ASSERT_FALSE(joint->IsBroken());
    joint->breakForce = 0;
    Steps(1);
    EXPECT_EQ(log->breaks, 1);
    EXPECT_FALSE(joint);  // gone with the frame
}

TEST_F(PhysicsJointTest, ChangingTheConnectedBodyAtRunTimeTakesEffect) {
    auto* joint = Hang<FixedJoint>();
    GameObject* other = Make("Other", {5, 0, 0});
    auto* otherRb = other->AddComponent<Rigidbody>();
    otherRb->isKinematic = true;
    other->AddComponent<BoxCollider>();
    Steps(5);
    EXPECT_NEAR(limb->transform()->position().x, 0.0f, 0.01f);
    // Now hold to the other body, from wherever the limb is; then move that body.
    joint->SetConnectedBody(otherRb);
    Steps(1);
    for (int i = 0; i < 50; ++i) {
        other->transform()->Translate({0.02f, 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(limb->transform()->position().x, 1.0f, 0.05f);
    EXPECT_NEAR(limb->transform()->position().y, -1.0f, 0.05f);
}

// A rebuilt joint takes the pose of that moment as its rest; one given the body it already
// holds keeps its rest pose and pulls the limb back.
TEST_F(PhysicsJointTest, SettingTheBodyAJointAlreadyHoldsRebuildsNothing) {
    auto* joint = Hang<FixedJoint>();
    Steps(5);
    limb->transform()->SetPosition({0.4f, -1, 0});
    joint->SetConnectedBody(anchor->GetComponent<Rigidbody>());
    Steps(40);
    EXPECT_NEAR(limb->transform()->position().x, 0.0f, 0.05f);
}

TEST_F(PhysicsJointTest, JointWhoseConnectedBodyIsDestroyedWarnsAndHoldsToTheWorld) {
    log::Capture cap;
    auto* joint = Hang<FixedJoint>();
    Steps(3);
    Object::Destroy(anchor);
    Steps(30);
    EXPECT_EQ(cap.Count(log::Level::Warning, "Limb"), 1);
    EXPECT_FALSE(joint->connectedBody);
    Vec3 p = limb->transform()->position();
    EXPECT_TRUE(std::isfinite(p.y));
    EXPECT_NEAR(p.y, -1.0f, 0.05f);  // still held where it was
}

TEST_F(PhysicsJointTest, HingeTurnsOnlyAboutItsAxis) {
    auto* hinge = Hang<HingeJoint>();
    hinge->axis = {0, 0, 1};
    hinge->useLimits = true;
    hinge->minLimit = -30;
    hinge->maxLimit = 30;
    auto* rb = limb->GetComponent<Rigidbody>();
    float worst = 0;
    for (int i = 0; i < 60; ++i) {
        rb->AddForce({40, 0, 40});  // the z part pushes against the hinge's axis
        Steps(1);
        worst = std::max(worst, Swing());
    }
    EXPECT_GT(worst, 20.0f);
    EXPECT_LT(worst, 35.0f);
    Vec3 down = limb->transform()->rotation() * Vec3(0, -1, 0);
    EXPECT_NEAR(down.z, 0.0f, 0.03f);
}

}  // namespace
}  // namespace sd::test
