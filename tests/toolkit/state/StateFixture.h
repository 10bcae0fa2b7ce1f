#pragma once
// A headless world with physics, animation and the toolkit's state types registered, and a
// small component of every linkable kind, for the state, timer, interaction and link tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "toolkit/ToolkitTypes.h"

namespace sd::test {

enum class Mood { Calm = 0, Angry = 2 };

/// One field of each kind a link carries, plus a nested plain value and a reference.
class Gauge : public Behaviour {
public:
    bool flag = false;
    int whole = 0;
    float real = 0.0f;
    std::string label;
    Vec3 offset{0.0f};
    Vec4 tint{1.0f};
    Mood mood = Mood::Calm;
    Ref<Gauge> next;
};

inline void RegisterGauge() {
    static bool done = false;
    if (done)
        return;
    done = true;
    TypeRegistry::Get().AddEnum<Mood>("Mood", {{"Calm", 0}, {"Angry", 2}});
    TypeRegistry::Get()
        .Add<Gauge, Behaviour>("Gauge")
        .Field("flag", &Gauge::flag)
        .Field("whole", &Gauge::whole)
        .MinMaxField(0, 10)
        .Field("real", &Gauge::real)
        .LockableField()
        .Field("label", &Gauge::label)
        .ReadOnlyField(true)
        .Field("offset", &Gauge::offset)
        .Field("tint", &Gauge::tint)
        .Field("mood", &Gauge::mood)
        .Field("next", &Gauge::next);
}

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterAnimTypes();
        toolkit::RegisterToolkitTypes();
        RegisterGauge();
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("Test");
    }
    void TearDown() override {
        physics.reset();
        world.reset();
    }
    GameObject* Make(const std::string& name, Transform* parent = nullptr) {
        return GameObject::Create(name, parent);
    }
    /// An animator whose controller declares the given parameters (float, int, bool).
    Animator* AnimatorOn(GameObject* go) {
        auto* a = go->AddComponent<Animator>();
        Json doc = Json::parse(R"({"type": "AnimatorController",
            "parameters": [{"name": "Openness", "type": "float"},
                           {"name": "Step", "type": "int"},
                           {"name": "Lit", "type": "bool"}],
            "defaultState": "Idle", "states": [{"name": "Idle"}]})");
        a->SetController(AnimatorController::FromJson(doc, "test.controller.json"));
        return a;
    }
    void Frames(int n) { world->StepFrames(n); }

    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
};

}  // namespace sd::test
