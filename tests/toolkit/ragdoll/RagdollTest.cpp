// Ragdolls that follow the animation and fall limp, and limbs that come off under load.
#include "platform/core/Object.h"
#include "platform/physics/Joint.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/ragdoll/CharacterRagdollPhysics.h"
#include "toolkit/ragdoll/JointDismemberPhysics.h"
#include "toolkit/ragdoll/RagdollFixture.h"

namespace sd::test {
namespace {

using namespace sd::toolkit;

// Builds a figure with two matching skeletons, one animated and one physical, tied together by a
// CharacterRagdollPhysics. While that component is enabled the physical bones are kinematic and
// copy the animated ones; disabling it, or detaching a limb, hands bones over to the simulation.
// The tests move the animated side or release the physical one, step frames, and compare bone
// positions and body states.
class RagdollPhysicsTest : public RagdollTest {
protected:
    // Dummy/Animated/<arm> and Dummy/Ragdoll/<arm>, the ragdoll bones with bodies, capsules
    // and joints to their parents (the hips to nothing).
    struct Figure {
        GameObject* root = nullptr;
        // Both lists run from the hips (0) to the hand (3), so one index names the same bone in
        // each.
        std::vector<Transform*> animated, ragdoll;
        CharacterRagdollPhysics* physics = nullptr;
    };
    // With a parent, the figure stands below it, which lets a test put an avatar's body above the
    // ragdoll.
    Figure MakeFigure(bool disableColliders = true, Transform* parent = nullptr) {
        Figure f;
        f.root = Make("Dummy", {0, 0, 0}, parent);
        f.animated = Arm(Make("Animated", {0, 0, 0}, f.root->transform())->transform());
        GameObject* ragdoll = Make("Ragdoll", {0, 0, 0}, f.root->transform());
        f.ragdoll = Arm(ragdoll->transform());
        // Null for the first bone, so the hips get no joint; each later bone is joined to the body
        // made just before it.
        Rigidbody* previous = nullptr;
        for (Transform* b : f.ragdoll) {
            auto* rb = b->gameObject()->AddComponent<Rigidbody>();
            rb->mass = 2;
            auto* c = b->gameObject()->AddComponent<CapsuleCollider>();
            c->radius = 0.1f;
            c->height = 0.8f;
            c->direction = 0;
            // A bone's origin is at its near end, so the capsule is moved half a metre along to
            // sit in the middle of the bone's metre.
            c->centre = {0.5f, 0, 0};
            if (previous) {
                auto* j = b->gameObject()->AddComponent<CharacterJoint>();
                j->SetConnectedBody(previous);
            }
            previous = rb;
        }
        // Fields set before the object wakes, as a scene file sets them.
        f.root->SetActive(false);
        f.physics = f.root->AddComponent<CharacterRagdollPhysics>();
        f.physics->ragdollInstance = Ref<GameObject>(ragdoll);
        // The path is resolved from the ragdoll instance, where Hips is a direct child.
        f.physics->RagdollRootBonePath = "Hips";
        f.physics->AnimatorRootBone = Ref<Transform>(f.animated[0]);
        f.physics->DisableCollidersWhenKinematic = disableColliders;
        // Waking the component builds its links at once: the tests read them without stepping a
        // frame.
        f.root->SetActive(true);
        return f;
    }
};

TEST_F(RagdollPhysicsTest, AnimatedRagdollFollowsThenFallsLimpWhenDisabled) {
    for (bool disableColliders : {true, false}) {
        SCOPED_TRACE(disableColliders);
        Figure f = MakeFigure(disableColliders);
        ASSERT_EQ(f.physics->links.size(), 4u);
        // Links come in bone order and pair each ragdoll bone with the animated bone of the same
        // place in the chain.
        EXPECT_EQ(f.physics->links[2].AnimatorBone.Get(), f.animated[2]);
        for (const RagdollLink& l : f.physics->links) {
            EXPECT_TRUE(l.Rigidbody->isKinematic);
            // While the bones are driven, colliders are off exactly when the flag asks for it.
            EXPECT_EQ(l.Collider->IsEnabled(), !disableColliders);
        }
        // Raising the hips from y = 1 to 2 carries their children along, so the hand is expected
        // at 2 as well.
        f.animated[0]->SetPosition({0, 2, 0});
        Steps(5);
        EXPECT_NEAR(f.ragdoll[3]->position().y, 2.0f, 1e-4f);  // follows the animation

        f.physics->SetEnabled(false);
        for (const RagdollLink& l : f.physics->links) {
            EXPECT_FALSE(l.Rigidbody->isKinematic);
            // Release turns the colliders on whichever way the flag was set, since a falling body
            // needs them.
            EXPECT_TRUE(l.Collider->IsEnabled());
        }
        Steps(20);
        EXPECT_LT(f.ragdoll[0]->position().y, 1.5f);  // fell
        // The link works one way: the falling ragdoll does not drag the animated bones down.
        EXPECT_NEAR(f.animated[0]->position().y, 2.0f, 1e-5f);
        // The old figure goes before the next one is built in the same place, with a frame in
        // between.
        Object::Destroy(f.root);
        Steps(1);
    }
}

TEST_F(RagdollPhysicsTest, AReleasedRagdollKeepsTheAvatarsMotion) {
    // The avatar: a body carrying the virtual input aggregate, the figure below it.
    GameObject* avatar = Make("Avatar", {0, 0, 0});
    avatar->AddComponent<AvatarOverallInput>();
    auto* body = avatar->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->isKinematic = false;
    Figure f = MakeFigure(true, avatar->transform());
    // No test code assigns this body; the component finds it on the avatar above the figure.
    ASSERT_EQ(f.physics->RootRigidbody.Get(), body);
    ASSERT_EQ(f.physics->links.size(), 4u);
    body->SetVelocity({3, 0, 0});
    // No frame runs between setting the speed and the checks, so the release itself must hand the
    // avatar's 3 m/s to the bodies.
    f.physics->SetEnabled(false);
    for (const RagdollLink& l : f.physics->links)
        EXPECT_NEAR(l.Rigidbody->velocity().x, 3.0f, 1e-4f);
}

TEST_F(RagdollPhysicsTest, ADetachedLimbStaysFreeWhileTheRestFollows) {
    Figure f = MakeFigure();
    // Detaching the forearm takes the hand below it too: four links become two.
    f.physics->DetachCollider(f.ragdoll[2]->gameObject()->GetComponent<Collider>());
    ASSERT_EQ(f.physics->links.size(), 2u);  // hips and upper arm left
    EXPECT_FALSE(f.ragdoll[2]->gameObject()->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(f.ragdoll[3]->gameObject()->GetComponent<Rigidbody>()->isKinematic);
    // The figure was built with colliders off while kinematic, so the detach must have switched
    // this one on.
    EXPECT_TRUE(f.ragdoll[3]->gameObject()->GetComponent<Collider>()->IsEnabled());
    Steps(20);
    // The upper arm still follows its animated bone at y = 1, while the freed hand drops.
    EXPECT_NEAR(f.ragdoll[1]->position().y, 1.0f, 1e-4f);
    EXPECT_LT(f.ragdoll[3]->position().y, 0.9f);
}

TEST_F(RagdollPhysicsTest, ARagdollCopyIsMadeFromItsTemplate) {
    GameObject* root = Make("Dummy", {0, 0, 0});
    std::vector<Transform*> animated =
        Arm(Make("Animated", {0, 0, 0}, root->transform())->transform());
    GameObject* prefab = Make("RagdollTemplate", {0, 0, 0});
    Arm(prefab->transform());
    // The template gets bodies but neither colliders nor joints, and the copy still yields four
    // links below.
    for (auto* rb : prefab->GetComponentsInChildren<Transform>(true))
        rb->gameObject()->AddComponent<Rigidbody>();
    // An inactive template stays out of the simulation; the copy is made from it when the
    // character wakes.
    prefab->SetActive(false);
    root->SetActive(false);
    auto* physics = root->AddComponent<CharacterRagdollPhysics>();
    physics->RagdollPrefab = Ref<GameObject>(prefab);
    physics->RagdollRootBonePath = "Hips";
    physics->AnimatorRootBone = Ref<Transform>(animated[0]);
    root->SetActive(true);
    // No instance was assigned, so waking must have made one, placed under the component's own
    // object.
    ASSERT_TRUE(physics->ragdollInstance);
    EXPECT_EQ(physics->ragdollInstance->transform()->parent(), root->transform());
    EXPECT_EQ(physics->links.size(), 4u);
}

// A limb hanging from a fixed joint on a visual's skeleton: Dummy/Hips (static)/Forearm.
struct Limb {
    GameObject* root = nullptr;
    RagdollDismembermentVisual* visual = nullptr;
    Joint* joint = nullptr;
    JointDismemberPhysics* limb = nullptr;
};

class LimbTest : public RagdollTest {
protected:
    // Passing an existing root adds a second limb to it, sharing its visual, and hangs it at x = 3
    // so that the two limbs stay clear of each other.
    Limb Hang(float mass, const std::string& name = "Forearm", GameObject* on = nullptr) {
        Limb l;
        l.root = on ? on : Make("Dummy", {0, 0, 0});
        l.visual = l.root->GetComponent<RagdollDismembermentVisual>();
        if (!l.visual)
            l.visual = l.root->AddComponent<RagdollDismembermentVisual>();
        GameObject* bone = Make(name, {on ? 3.0f : 0.0f, 2, 0}, l.root->transform());
        auto* rb = bone->AddComponent<Rigidbody>();
        rb->mass = mass;
        bone->AddComponent<SphereCollider>()->radius = 0.2f;
        // No connected body is set, so the joint holds the limb in place and bears its whole
        // weight.
        l.joint = bone->AddComponent<FixedJoint>();
        // The fragment has the limb's name, and that name is what the completion event reports.
        l.visual->Fragments.push_back(Fragment(name, bone->transform()));
        // A scrap of skin on the limb, so the body has something to cut.
        Skin(l.root, {bone->transform(), bone->transform(), bone->transform(), bone->transform()},
             1, 1, name + "Skin");
        // Added last, when the joint, the visual and its fragment are already there for it to
        // find.
        l.limb = bone->AddComponent<JointDismemberPhysics>();
        return l;
    }
};

TEST_F(LimbTest, ALimbComesOffPastItsLimitScaledByTheTimeScale) {
    // Hanging still, the joint carries the limb's weight: 120 kg is about 1177 N.
    const struct {
        float mass;
        float timeScale;
        // At full speed the limit lies between 80 kg (about 785 N) and 120 kg. At half speed 120
        // kg holds and 250 kg (about 2450 N) breaks, so slower time raises the limit.
        bool breaks;
    } cases[] = {{120, 1, true}, {80, 1, false}, {120, 0.5f, false}, {250, 0.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass << " kg at " << c.timeScale);
        Limb l = Hang(c.mass);
        // Refs rather than raw pointers, because a break may destroy these objects and a Ref then
        // tests as empty.
        Ref<Joint> joint(l.joint);
        Ref<JointDismemberPhysics> limb(l.limb);
        Time::SetTimeScale(c.timeScale);
        Steps(60);
        // A joint that is gone counts as broken just like one that reports it.
        EXPECT_EQ(!joint || joint->IsBroken(), c.breaks);
        EXPECT_EQ(!limb, c.breaks);  // a limb cut off takes its breaker with it
        // The time scale is global, so it is put back before the next case hangs its limb.
        Time::SetTimeScale(1);
        Object::Destroy(l.root);
        Steps(1);
    }
}

TEST_F(LimbTest, TwoLimbsCutInTurnEachBreakOnlyTheirOwnJoint) {
    // One kilogram weighs about 10 N, far below the limit, so neither joint can give way on its
    // own.
    Limb left = Hang(1, "LeftForearm");
    Limb right = Hang(1, "RightForearm", left.root);
    Ref<Joint> leftJoint(left.joint), rightJoint(right.joint);
    Ref<JointDismemberPhysics> leftLimb(left.limb), rightLimb(right.limb);
    std::vector<std::string> done;
    left.visual->OnDismemberCompleted.AddListener([&](const std::string& n) { done.push_back(n); });
    Steps(2);
    left.limb->BreakJoint();
    // A cut is finished over several frames by workers, so the test waits for the event and then
    // steps on to let the removals happen.
    ASSERT_TRUE(StepUntil([&] { return done.size() == 1; }));
    Steps(3);
    EXPECT_TRUE(!leftJoint || leftJoint->IsBroken());
    EXPECT_FALSE(leftLimb);  // its listener went with it
    ASSERT_TRUE(rightJoint);
    EXPECT_FALSE(rightJoint->IsBroken());
    // Three listeners at the start, the test's and one per limb; the left limb's is gone, which
    // leaves two.
    EXPECT_EQ(left.visual->OnDismemberCompleted.ListenerCount(), 2u);  // ours and the right's

    // The second cut runs the event the first limb left.
    ASSERT_TRUE(rightLimb);
    rightLimb->BreakJoint();
    ASSERT_TRUE(StepUntil([&] { return done.size() == 2; }));
    Steps(3);
    // One entry per cut, in order: the second cut did not report the first limb again.
    EXPECT_EQ(done, (std::vector<std::string>{"LeftForearm", "RightForearm"}));
    EXPECT_TRUE(!rightJoint || rightJoint->IsBroken());
    EXPECT_FALSE(rightLimb);
    EXPECT_EQ(left.visual->OnDismemberCompleted.ListenerCount(), 1u);
}

TEST_F(LimbTest, ASparkOnALimbCutsItAndOtherContactsDoNothing) {
    Limb l = Hang(1);
    Ref<Joint> joint(l.joint);
    // The spark stands far from everything and Dismember is called by hand, so no real collision
    // plays a part.
    auto* shooter = Make("Spark", {5, 5, 5})->AddComponent<CollisionDismembermentPhysics>();
    std::vector<std::string> done;
    l.visual->OnDismemberCompleted.AddListener([&](const std::string& n) { done.push_back(n); });
    GameObject* crate = Make("Crate", {9, 0, 0});
    shooter->Dismember(
        CollisionData{.OtherCollider = Ref<Collider>(crate->AddComponent<BoxCollider>())});
    // Contact data without a collider must be accepted and ignored.
    shooter->Dismember(CollisionData{});
    // Frames for a wrongly started cut to show itself before the list is checked.
    Steps(3);
    EXPECT_TRUE(done.empty());
    shooter->Dismember(CollisionData{
        .OtherCollider = Ref<Collider>(l.joint->gameObject()->GetComponent<Collider>())});
    ASSERT_TRUE(StepUntil([&] { return !done.empty(); }));
    Steps(2);
    EXPECT_TRUE(!joint || joint->IsBroken());
    // Without joint or visual a limb does nothing.
    auto* loose = Make("Loose", {20, 0, 0})->AddComponent<JointDismemberPhysics>();
    Steps(2);
    loose->BreakJoint();
    EXPECT_FALSE(loose->IsEnabled());
}

}  // namespace
}  // namespace sd::test
