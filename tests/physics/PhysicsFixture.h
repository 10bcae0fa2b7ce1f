/*
 * Gives every test its own world and a small kit for filling and stepping it. SetUp loads the
 * process-wide layer settings before it builds the world, the physics on top of it and a scene;
 * TearDown undoes this in reverse. Between the two, a test makes objects, attaches a ContactLog
 * where it wants to listen, advances time with Steps and then reads what was logged.
 */
#pragma once
// A headless world with physics, the real layer table from content/physics.json, and a
// component that writes down every contact event it hears.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sd::test {

/// Notes every contact event as "Kind:otherName" and keeps the last collision.
class ContactLog : public Behaviour {
public:
    std::vector<std::string> events;
    // Empty until the first enter event and overwritten by each later one; exits leave it alone.
    Collision lastEnter;
    void OnCollisionEnter(const Collision& c) override {
        // The name is copied now, so the entry outlives the other object.
        events.push_back("CollisionEnter:" + c.gameObject->name);
        lastEnter = c;
    }
    void OnCollisionExit(const Collision& c) override {
        events.push_back("CollisionExit:" + c.gameObject->name);
    }
    void OnTriggerEnter(Collider& c) override {
        events.push_back("TriggerEnter:" + c.gameObject()->name);
    }
    void OnTriggerExit(Collider& c) override {
        events.push_back("TriggerExit:" + c.gameObject()->name);
    }
    int Count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        // A failure here skips the test body, but TearDown still runs; resetting null pointers
        // does nothing.
        ASSERT_TRUE(
            Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"));
        // Equal frame and step times make one frame one physics step.
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("Test");
    }
    void TearDown() override {
        // Physics was built on a reference to the world, so it has to go first.
        physics.reset();
        world.reset();
        Physics::ResetSettings();
    }

    // The position is in world space, even under a parent.
    GameObject* Make(const std::string& name, const Vec3& pos, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetPosition(pos);
        return go;
    }
    /// A static floor: its top face at y = 0.
    GameObject* Floor() {
        GameObject* go = Make("Floor", {0, -0.5f, 0});
        go->AddComponent<BoxCollider>()->size = {40, 1, 40};
        return go;
    }
    // Returns the collider; fetch the Rigidbody from the object when needed.
    template <typename C>
    C* Body(GameObject* go, float mass = 1.0f) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        return go->AddComponent<C>();
    }
    void Steps(int n) { world->StepFrames(n); }

    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
};

}  // namespace sd::test
