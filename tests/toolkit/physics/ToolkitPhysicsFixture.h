#pragma once
// A headless physics world with the toolkit's components registered, and a recorder that
// writes down what the contact sources announce.
#include <string>
#include <vector>

#include "physics/PhysicsFixture.h"
#include "platform/core/Log.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/physics/CollisionData.h"

namespace sd::test {

/// Notes "enter:Name" / "exit:Name" ("exit:-" for a collider already gone).
struct ContactRecorder {
    std::vector<std::string> events;
    std::vector<toolkit::CollisionData> enters;
    void Listen(toolkit::CollisionEvent& enter, toolkit::CollisionEvent& exit) {
        enter.AddListener([this](const toolkit::CollisionData& d) {
            events.push_back("enter:" + Name(d));
            enters.push_back(d);
        });
        exit.AddListener(
            [this](const toolkit::CollisionData& d) { events.push_back("exit:" + Name(d)); });
    }
    static std::string Name(const toolkit::CollisionData& d) {
        return d.OtherCollider ? d.OtherCollider->gameObject()->name : std::string("-");
    }
};

class ToolkitPhysicsTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        toolkit::RegisterToolkitTypes();
    }
    GameObject* Ball(const std::string& name, const Vec3& pos, float radius = 0.5f) {
        GameObject* go = Make(name, pos);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        go->AddComponent<SphereCollider>()->radius = radius;
        return go;
    }
};

}  // namespace sd::test
