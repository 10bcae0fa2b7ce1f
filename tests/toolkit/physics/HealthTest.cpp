// Health and damage from contacts, with the event order listeners rely on.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "toolkit/physics/CollisionHealthController.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/physics/ObjectTriggerPhysics.h"
#include "toolkit/physics/ToolkitPhysicsFixture.h"

namespace sd::test {
namespace {

using toolkit::ObjectHealthController;

// Writes every health event down as text, with the health the listener reads.
std::vector<std::string>* Record(ObjectHealthController& h) {
    // On the heap because the listeners below keep the raw pointer after this function returns.
    // The caller takes ownership and must keep the log alive for as long as h can still raise
    // events.
    auto* out = new std::vector<std::string>();
    // Cuts the fraction off, so 99.5 would be logged as 99; the logged tests use whole numbers.
    auto num = [](float v) { return std::to_string(static_cast<int>(v)); };
    h.OnHealthChanged.AddListener(
        [out, num](float a, float b) { out->push_back("changed " + num(a) + " " + num(b)); });
    h.OnDeath.AddListener([out] { out->push_back("death"); });
    h.OnResurrect.AddListener([out] { out->push_back("resurrect"); });
    h.OnHealthIncreased.AddListener([out] { out->push_back("increased"); });
    h.OnHealthDecreased.AddListener([out] { out->push_back("decreased"); });
    h.OnMaxHealthChanged.AddListener(
        [out, num](float a, float b) { out->push_back("max " + num(a) + " " + num(b)); });
    return out;
}

TEST_F(ToolkitPhysicsTest, HealthSetterClampsAndSendsEachChangeOnce) {
    struct Case {
        const char* what;
        float start, max, set;
        float stored;
        std::vector<std::string> events;
    };
    // In each row that changes the health, the change comes first, then death or resurrect if zero
    // was reached or left, then the direction. Setting -5 from 50 is clamped to 0 and logs
    // "changed 50 0", "death", "decreased".
    const Case cases[] = {
        {"above the maximum", 50, 100, 250, 100, {"changed 50 100", "increased"}},
        {"the same value", 50, 100, 50, 50, {}},
        {"down to zero", 50, 100, -5, 0, {"changed 50 0", "death", "decreased"}},
        {"up from zero", 0, 100, 30, 30, {"changed 0 30", "resurrect", "increased"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = Make("Crate", {0, 0, 0});
        auto* h = go->AddComponent<ObjectHealthController>();
        // Both fields are written before Record attaches its listeners, so the setup leaves
        // nothing in the log.
        h->maxHealth = c.max;
        h->health = c.start;
        std::unique_ptr<std::vector<std::string>> log(Record(*h));
        h->SetHealth(c.set);
        // The clamped value is what has to be compared: 250 becomes 100 again and equals the
        // stored health, and a second -5 must not bring a second death.
        h->SetHealth(c.set);  // a second time changes nothing
        EXPECT_FLOAT_EQ(h->Health(), c.stored);
        EXPECT_EQ(*log, c.events);
        Object::Destroy(go);
    }
}

TEST_F(ToolkitPhysicsTest, LoweringTheMaximumLowersTheHealthAndNormalisingByZeroGivesZero) {
    // Nothing is set here, so the test also relies on a new controller starting at 100 of 100.
    auto* h = Make("Crate", {0, 0, 0})->AddComponent<ObjectHealthController>();
    std::unique_ptr<std::vector<std::string>> log(Record(*h));
    h->SetMaxHealth(40);
    EXPECT_EQ(*log, (std::vector<std::string>{"max 100 40", "changed 100 40", "decreased"}));
    EXPECT_FLOAT_EQ(h->Health(), 40);
    EXPECT_FLOAT_EQ(h->NormalizedHealth(), 1.0f);
    // Health follows the maximum down to 0, and the ratio would then be 0 / 0, which is NaN in
    // floating point; the expected answer is 0.
    h->SetMaxHealth(0);
    EXPECT_FLOAT_EQ(h->Health(), 0);
    EXPECT_FLOAT_EQ(h->NormalizedHealth(), 0.0f);
}

TEST_F(ToolkitPhysicsTest, AHealthWriteFromADeathListenerIsAppliedAfterTheDeath) {
    auto* h = Make("Dummy", {0, 0, 0})->AddComponent<ObjectHealthController>();
    h->health = 10;
    std::vector<float> readDuringDeath;
    h->OnDeath.AddListener([&] {
        readDuringDeath.push_back(h->Health());
        h->SetFullHealth();
    });
    std::unique_ptr<std::vector<std::string>> log(Record(*h));
    h->SetHealth(0);
    // SetFullHealth is called in the middle of the death event, yet its events come after
    // "decreased": the first change finishes its whole sequence before the next one starts.
    EXPECT_EQ(*log, (std::vector<std::string>{"changed 10 0", "death", "decreased", "changed 0 100",
                                              "resurrect", "increased"}));
    // The listener still reads the old 10, as the new health is stored only after the death event.
    // The single entry also shows that death was raised once.
    EXPECT_EQ(readDuringDeath, std::vector<float>{10});
    EXPECT_FLOAT_EQ(h->Health(), 100);
}

// A lava strip: damage per held contact and step, bound in scene data like a level does.
const char* kLava = R"({"objects": [
  {"id": 1, "name": "Lava", "transform": {"position": [0, 0, 0]},
   "components": [
     {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}},
     {"id": 11, "type": "CollisionHealthController", "fields": {"HealthDelta": -0.5}},
     {"type": "ObjectTriggerPhysics", "fields": {
        "OnCollisionEnterEvent": [{"target": {"ref": 11}, "method": "AddCollision"}],
        "OnCollisionExitEvent": [{"target": {"ref": 11}, "method": "RemoveCollision"}]}}]},
  {"id": 2, "name": "Spark", "transform": {"position": [0, 5, 0]},
   "components": [
     {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 1, 1]}},
     {"id": 21, "type": "CollisionHealthController", "fields": {"HealthDelta": -2}},
     {"type": "ObjectTriggerPhysics", "fields": {
        "OnCollisionEnterEvent": [{"target": {"ref": 21}, "method": "SetHealth"}]}}]}
]})";

TEST_F(ToolkitPhysicsTest, ContactDamageBoundInDataHitsOnceOrEveryStep) {
    ASSERT_NE(world->Scenes().LoadSceneFromText(kLava, "Lava"), nullptr);
    GameObject* crate = Ball("Crate", {0, 0, 0});
    auto* h = crate->AddComponent<ObjectHealthController>();
    // Halfway between the limits, so that clamping at 0 or 100 cannot hide a wrong amount of
    // damage.
    h->health = 50;
    Steps(1);  // the contact begins in this step
    // The baseline is taken after the entering step, so the check does not depend on whether that
    // step already burns.
    const float afterEnter = h->Health();
    Steps(4);
    EXPECT_NEAR(afterEnter - h->Health(), 4 * 0.5f, 1e-4f);
    Time::SetTimeScale(0.5f);  // steps come half as often and each burns half as much
    const float before = h->Health();
    Steps(4);
    // Four steps at half speed hold two burns of 0.5 * 0.5 = 0.25, which is 0.5 in all against 2
    // at full speed.
    EXPECT_NEAR(before - h->Health(), 2 * 0.25f, 1e-4f);
    Time::SetTimeScale(1.0f);

    // Out of the lava: no more damage. Into the spark: one hit of 2 (and at most the lava's
    // last step, which may come before its exit).
    const float beforeMove = h->Health();
    crate->transform()->SetPosition({0, 5, 0});
    Steps(1);
    const float atSpark = h->Health();
    EXPECT_GE(beforeMove - atSpark, 2.0f - 1e-4f);
    EXPECT_LE(beforeMove - atSpark, 2.5f + 1e-4f);
    Steps(5);
    // The spark binds only its enter event, so staying inside it costs nothing more.
    EXPECT_NEAR(h->Health(), atSpark, 1e-4f);

    // A controller destroyed while its contact is held is dropped, not touched.
    crate->transform()->SetPosition({0, 0, 0});
    Steps(2);
    // Only the controller goes. The crate and its collider stay in the lava, so no exit event can
    // be counted on to take the entry out of the list.
    Object::Destroy(h);
    Steps(3);
    auto* lava = GameObject::Find("Lava")->GetComponent<toolkit::CollisionHealthController>();
    EXPECT_TRUE(lava->healthControllers.empty());
}

TEST_F(ToolkitPhysicsTest, SparkHitRelooksAControllerDestroyedSinceItWasCached) {
    auto* spark = Make("Spark", {0, 0, 0})->AddComponent<toolkit::CollisionHealthController>();
    spark->HealthDelta = -2;
    GameObject* crate = Ball("Crate", {0, 10, 0});
    auto* first = crate->AddComponent<ObjectHealthController>();
    // The same contact is used for both hits. Its collider outlives the first controller, so a
    // lookup remembered for that collider would point at a destroyed component.
    toolkit::CollisionData hit{.OtherCollider = Ref<Collider>(crate->GetComponent<Collider>())};
    spark->SetHealth(hit);
    EXPECT_FLOAT_EQ(first->Health(), 98);
    Object::Destroy(first);
    // Lets the destruction complete before the replacement is added to the same object.
    Steps(1);
    auto* second = crate->AddComponent<ObjectHealthController>();
    spark->SetHealth(hit);
    // 100 - 2 = 98 shows that the hit reached the new controller.
    EXPECT_FLOAT_EQ(second->Health(), 98);
    // A contact whose collider is gone does nothing.
    spark->SetHealth(toolkit::CollisionData{});
    // Still 98 and not 96: an empty contact must not fall back on the controller found last.
    EXPECT_FLOAT_EQ(second->Health(), 98);
}

}  // namespace
}  // namespace sd::test
