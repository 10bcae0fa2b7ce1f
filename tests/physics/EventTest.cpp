// Layers, the collision matrix, and collision and trigger events on both sides of a pair.
#include <nlohmann/json.hpp>
#include "physics/PhysicsFixture.h"

#include "platform/core/Log.h"

namespace sd::test {
namespace {

TEST_F(PhysicsTest, LayerTableComesFromContentAndScenesCanNameLayers) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    for (const char* name : {"Wall", "Character", "Ragdoll", "Saber"})
        EXPECT_GE(LayerMask::NameToLayer(name), 0) << name;
    // An unknown name gives -1, which is no valid shift count, so check the result before building
    // a mask from it.
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    int character = LayerMask::NameToLayer("Character"),
        ragdoll = LayerMask::NameToLayer("Ragdoll");
    // True means that the pair does not meet. The table sets this per pair: ragdolls ignore
    // characters here but still meet sabers.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(character, ragdoll));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(character, character));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Saber"), ragdoll));
    EXPECT_TRUE(Physics::IsTagDefined("Leg"));
    // A mask holds one bit per layer, not layer numbers: Default is layer 0 and so contributes 1
    // << 0 = 1.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Wall"}), 1 | (1 << LayerMask::NameToLayer("Wall")));
}

TEST_F(PhysicsTest, ACollisionListMeetsOnlyItsPairsBothWaysAndABadPairKeepsTheOldMatrix) {
    // A pair may give its layers by name or by number. The list says who meets, so a pair left
    // out, such as 3 with 3, is ignored even though layer 3 has a name.
    const Json doc = Json::parse(R"({"layers": {"0": "Default", "3": "A", "4": "B"},
                                     "collisions": [["A", "B"], [0, 0]]})");
    // This replaces the settings that SetUp loaded for the whole process; TearDown resets them
    // before the next test.
    ASSERT_TRUE(Physics::LoadSettings(doc, "test.json"));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(4, 3));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 0));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 3));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 3));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 7)) << "an unnamed layer meets nothing";
    // Capturing starts after the good load, so the lines counted below come from the three bad
    // documents alone: an unknown name, a pair with one member, and an object in place of the
    // list.
    log::Capture capture;
    for (const char* bad : {R"({"collisions": [["A", "Nope"]]})", R"({"collisions": [["A"]]})",
                            R"({"collisions": {"A": "B"}})"}) {
        EXPECT_FALSE(Physics::LoadSettings(Json::parse(bad), "bad.json")) << bad;
        // Checked after each failure, because a load that cleared the matrix before finding the
        // error would lose the 3-4 pair.
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4)) << bad << ": the old matrix stays";
    }
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_NE(capture.Lines()[0].text.find("bad.json"), std::string::npos);
}

TEST_F(PhysicsTest, CharacterCapsulePassesThroughARagdollColliderButNotAWall) {
    GameObject* bone = Make("Bone", {0, 0, 0});
    bone->layer = LayerMask::NameToLayer("Ragdoll");
    bone->AddComponent<BoxCollider>()->size = {2, 2, 0.2f};
    auto* boneLog = bone->AddComponent<ContactLog>();
    GameObject* wall = Make("Wall", {0, 0, 4});
    wall->layer = LayerMask::NameToLayer("Wall");
    wall->AddComponent<BoxCollider>()->size = {2, 2, 0.2f};

    GameObject* fighter = Make("Fighter", {0, 0, -2});
    fighter->layer = LayerMask::NameToLayer("Character");
    auto* rb = fighter->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    auto* capsule = fighter->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    // 100 steps of 0.02 s at 3 m/s would carry the fighter 6 m, from -2 to 4. That is past the
    // point where the wall should hold it, so falling short of 4 is the wall's doing.
    for (int i = 0; i < 100; ++i) {
        // Set again before every step, since contact with the wall takes the speed away.
        rb->SetVelocity({0, 0, 3});
        Steps(1);
    }
    float z = fighter->transform()->position().z;
    EXPECT_GT(z, 1.0f);                        // through the bone
    // Wall centre 4, less half its thickness 0.1 and the capsule's radius 0.3, gives 3.6; 0.05 is
    // allowed for overlap.
    EXPECT_LT(z, 4.0f - 0.1f - 0.3f + 0.05f);  // stopped by the wall
    // An ignored pair must stay silent as well as let the body through.
    EXPECT_TRUE(boneLog->events.empty());
}

TEST_F(PhysicsTest, CollisionEnterCarriesTheRelativeVelocityToBothSides) {
    GameObject* wall = Make("Wall", {0, 1, 2});
    wall->layer = LayerMask::NameToLayer("Wall");
    wall->AddComponent<BoxCollider>()->size = {4, 2, 0.5f};
    auto* wallLog = wall->AddComponent<ContactLog>();
    GameObject* fighter = Make("Fighter", {0, 1, 0});
    auto* rb = fighter->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    // The capsule sits on a child object: the body's object hears about it too.
    GameObject* model = Make("Model", {0, 1, 0}, fighter->transform());
    model->AddComponent<CapsuleCollider>()->radius = 0.3f;
    auto* fighterLog = fighter->AddComponent<ContactLog>();
    // Stops at the first event so that lastEnter still describes the first touch. The gap is 2 -
    // 0.25 - 0.3 = 1.45 m and each step covers 0.06 m, so contact comes after about 25 of the 40
    // steps.
    for (int i = 0; i < 40 && fighterLog->events.empty(); ++i) {
        rb->SetVelocity({0, 0, 3});
        Steps(1);
    }
    ASSERT_EQ(fighterLog->Count("CollisionEnter:Wall"), 1);
    // The wall's event names the child that carries the collider, while its rigidbody, checked
    // below, is the one on the parent.
    ASSERT_EQ(wallLog->Count("CollisionEnter:Model"), 1);
    // Each side gets the other's velocity minus its own: 0 - 3 = -3 for the fighter and 3 - 0 = 3
    // for the wall.
    EXPECT_NEAR(fighterLog->lastEnter.relativeVelocity.z, -3.0f, 0.05f);
    EXPECT_NEAR(wallLog->lastEnter.relativeVelocity.z, 3.0f, 0.05f);
    EXPECT_EQ(fighterLog->lastEnter.collider, wall->GetComponent<BoxCollider>());
    EXPECT_EQ(wallLog->lastEnter.rigidbody, rb);
    // Fatal on failure, because GetContact(0) below needs at least one contact.
    ASSERT_GT(fighterLog->lastEnter.contactCount(), 0);
    // The normal points from the other side toward the receiver.
    EXPECT_LT(fighterLog->lastEnter.GetContact(0).normal.z, -0.9f);
    EXPECT_GT(wallLog->lastEnter.GetContact(0).normal.z, 0.9f);

    // Backing away ends the contact on both sides.
    for (int i = 0; i < 20; ++i) {
        rb->SetVelocity({0, 0, -3});
        Steps(1);
    }
    EXPECT_EQ(fighterLog->Count("CollisionExit:Wall"), 1);
    EXPECT_EQ(wallLog->Count("CollisionExit:Model"), 1);
}

TEST_F(PhysicsTest, TriggerReportsEnterAndExitOnceAndAgainAfterDisableAndEnable) {
    GameObject* blade = Make("Blade", {0, 0, 0});
    blade->layer = LayerMask::NameToLayer("Saber");
    auto* bladeRb = blade->AddComponent<Rigidbody>();
    // Both bodies are kinematic, so this also shows that a trigger reports a pair in which neither
    // body is moved by forces.
    bladeRb->isKinematic = true;
    auto* trigger = blade->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {0.1f, 1, 0.1f};
    auto* bladeLog = blade->AddComponent<ContactLog>();
    GameObject* arm = Make("Arm", {3, 0, 0});
    arm->layer = LayerMask::NameToLayer("Ragdoll");
    arm->AddComponent<Rigidbody>()->isKinematic = true;
    arm->AddComponent<CapsuleCollider>()->radius = 0.2f;
    auto* armLog = arm->AddComponent<ContactLog>();

    Steps(3);
    EXPECT_TRUE(bladeLog->events.empty());
    blade->transform()->SetPosition({3, 0, 0});
    Steps(5);
    // The whole history is compared, so a second Enter during the five overlapping steps would
    // fail here.
    EXPECT_EQ(bladeLog->events, (std::vector<std::string>{"TriggerEnter:Arm"}));
    EXPECT_EQ(armLog->events, (std::vector<std::string>{"TriggerEnter:Blade"}));

    // Off and on at once while overlapping: the overlap ends and is reported as new.
    trigger->SetEnabled(false);
    // No step runs between the two calls, so a check that only compared the enabled flag from step
    // to step would miss the change.
    trigger->SetEnabled(true);
    Steps(2);
    EXPECT_EQ(bladeLog->events, (std::vector<std::string>{"TriggerEnter:Arm", "TriggerExit:Arm",
                                                          "TriggerEnter:Arm"}));
    EXPECT_EQ(armLog->events, (std::vector<std::string>{"TriggerEnter:Blade", "TriggerExit:Blade",
                                                        "TriggerEnter:Blade"}));

    blade->transform()->SetPosition({-3, 0, 0});
    Steps(3);
    EXPECT_EQ(bladeLog->Count("TriggerExit:Arm"), 2);
    EXPECT_EQ(armLog->Count("TriggerExit:Blade"), 2);
    // Enter, Exit, Enter, Exit: nothing else was reported over the whole test.
    EXPECT_EQ(bladeLog->events.size(), 4u);
}

TEST_F(PhysicsTest, DisablingASolidColliderEndsItsContactWithExitEvents) {
    Floor();
    auto* floorLog = GameObject::Find("Floor")->AddComponent<ContactLog>();
    GameObject* crate = Make("Crate", {0, 0.5f, 0});
    auto* box = Body<BoxCollider>(crate);
    Steps(10);
    ASSERT_EQ(floorLog->Count("CollisionEnter:Crate"), 1);
    box->SetEnabled(false);
    // The exit arrives from within SetEnabled, before any further step.
    EXPECT_EQ(floorLog->Count("CollisionExit:Crate"), 1);
    Steps(5);
    // The next steps must not report the same ending again, nor a new contact for the disabled
    // box.
    EXPECT_EQ(floorLog->Count("CollisionExit:Crate"), 1);
    EXPECT_EQ(floorLog->Count("CollisionEnter:Crate"), 1);
}

// Runs one more physics step from inside its first collision event.
class StepsAgainOnEnter : public Behaviour {
public:
    // Counts the enter events heard; only the first of them runs a step.
    int nestedSteps = 0;
    void OnCollisionEnter(const Collision&) override {
        // The count goes up before Simulate is called, so an enter event raised inside the nested
        // step finds 1 and does not recurse.
        if (nestedSteps++ == 0)
            Physics::Simulate(0.02f);
    }
};

// Two boxes land on one floor, and the handler of one runs a step while the other's events may
// still be waiting. Each contact must still be reported exactly once to each side.
TEST_F(PhysicsTest, AStepRunFromAnEventHandlerLeavesTheOuterStepsEventsWhole) {
    Floor();
    auto* floorLog = GameObject::Find("Floor")->AddComponent<ContactLog>();
    GameObject* first = Make("First", {-2, 0.5f, 0});
    Body<BoxCollider>(first);
    auto* again = first->AddComponent<StepsAgainOnEnter>();
    GameObject* second = Make("Second", {2, 0.5f, 0});
    Body<BoxCollider>(second);
    auto* secondLog = second->AddComponent<ContactLog>();
    Steps(3);
    EXPECT_EQ(again->nestedSteps, 1);
    EXPECT_EQ(floorLog->Count("CollisionEnter:First"), 1);
    EXPECT_EQ(floorLog->Count("CollisionEnter:Second"), 1);
    EXPECT_EQ(secondLog->events, (std::vector<std::string>{"CollisionEnter:Floor"}));
    // The floor hears Second after First, and that event must still carry its contact points
    // although another step was run from First's handler.
    EXPECT_EQ(floorLog->lastEnter.gameObject, second);
    EXPECT_GT(floorLog->lastEnter.contactCount(), 0);
}

}  // namespace
}  // namespace sd::test
