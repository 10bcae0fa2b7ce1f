/*
 * Gives each test that builds on RigTest a fresh world. SetUp registers the component types, loads
 * the physics settings and points the asset loader at the source content and the baked output,
 * then builds the world and the physics on it. A test calls Rig to make a body by name, reaches
 * its bones with Find and Walk, and moves time on by stepping the world.
 */
#pragma once
// The baked rigs in a headless world with physics and the animation system: a fighter's body
// as the game builds it, without the fighting.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"

namespace sd::test {

inline const std::filesystem::path kContent = std::filesystem::path(SD_SOURCE_DIR) / "content";
inline const std::filesystem::path kBaked = SD_BAKED_DIR;

/// The catalogue's bodies, in its order.
inline std::vector<std::string> BodyNames() {
    // A missing file makes the parse throw, which fails the calling test instead of handing it an
    // empty list to loop over.
    std::ifstream in(kContent / "catalogue/Bodies.json");
    const Json doc = Json::parse(in);
    std::vector<std::string> names;
    for (const Json& b : doc["fields"]["BodiesData"]) names.push_back(b["Name"].get<std::string>());
    return names;
}

/// Stands in for the fighters' attack-state behaviour: counts the attack states entered and
/// left, and clears "Attack" on leaving as the character's EndAttack does.
class CountingAttackBehaviour : public StateBehaviour {
public:
    // Static, so a test reads the totals without holding the behaviour instance. RigTest::SetUp
    // zeroes both.
    static inline int entered = 0;
    static inline int left = 0;
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { ++entered; }
    void OnStateExit(Animator& animator, const AnimatorStateInfo&) override {
        ++left;
        animator.SetBool("Attack", false);
    }
};

class RigTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterAnimTypes();
        RegisterAudioTypes();
        TypeRegistry::Get().Add<CountingAttackBehaviour, StateBehaviour>("AnimStateBehavior");
        CountingAttackBehaviour::entered = CountingAttackBehaviour::left = 0;
        ASSERT_TRUE(Physics::LoadSettingsFile((kContent / "physics.json").string()));
        Assets::SetRoots({kContent, kBaked});
        // A frame and a physics step both last 0.02 s, so tests count time in frames: 50 make a
        // second, and 8 make 0.16 s, enough to outlast a 0.1 s cross-fade.
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f, .lockstep = true});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("Test");
        world->AddSystem(&animation);
    }
    void TearDown() override {
        // The world was given a bare pointer to the `animation` member, so it lets go of it first;
        // the physics goes before the world it was built on.
        world->RemoveSystem(&animation);
        physics.reset();
        world.reset();
        // The cache and the physics settings outlive the fixture, so they are emptied here to keep
        // one test from shaping the next.
        Assets::ClearCache();
        Physics::ResetSettings();
    }
    // A template that does not load is recorded as a failure and gives null without ending the
    // test, so callers check the result.
    GameObject* Rig(const std::string& name) {
        auto t = Assets::Load<Template>("templates/bodies/" + name + ".json");
        EXPECT_NE(t, nullptr) << name;
        return t ? Instantiate(*t) : nullptr;
    }
    // Depth first, `root` included: with duplicate names the first in child order wins, and null
    // means no match.
    static GameObject* Find(GameObject* root, const std::string& name) {
        if (root->name == name)
            return root;
        for (int i = 0; i < root->transform()->childCount(); ++i)
            if (GameObject* f = Find(root->transform()->GetChild(i)->gameObject(), name))
                return f;
        return nullptr;
    }
    // Visits a parent before its children.
    static void Walk(GameObject* o, const std::function<void(GameObject*)>& visit) {
        visit(o);
        for (int i = 0; i < o->transform()->childCount(); ++i)
            Walk(o->transform()->GetChild(i)->gameObject(), visit);
    }

    // Opened before SetUp runs, so the lines a test checks at its end include those from loading.
    log::Capture capture;
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
    AnimationSystem animation;
};

}  // namespace sd::test
