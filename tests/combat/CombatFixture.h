/*
 * Gives the combat tests a small deterministic game world, rebuilt for every test. Set-up
 * registers the component types, loads the layer settings, writes animation files to a temporary
 * folder and only then creates the world, its physics and its systems; tear-down takes these apart
 * again and restores the shared settings. The builders put walls, fighters and sabers into that
 * world, and tests drive it by stepping frames. The recording classes install themselves as the
 * instances that combat code looks up, so a test can see which hooks were called.
 */
#pragma once
// A headless lockstep world with physics, animation and the UI layer, the real layer table,
// a small fighter controller on disk, and builders for fighters made in code, for the combat
// tests.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "combat/BotScript.h"
#include "combat/CameraScript.h"
#include "combat/CharacterScript.h"
#include "combat/CombatTypes.h"
#include "combat/Joystick.h"
#include "combat/LevelHooks.h"
#include "combat/PlayerScript.h"
#include "combat/SaberswordScript.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/SpringBone.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "slicing/TestFighterBuilder.h"

namespace sd::test {

/// A controller with the fighters' parameters: Idle, and an attack state of `attackSeconds`
/// that carries AnimStateBehavior and leaves on its own at its end.
inline std::string FighterController() {
    // Only "Attack" drives a transition; the other parameters are there for the character code to
    // set and read. An exit time of 1 means the end of the clip, so with the 0.6 s clip the attack
    // state runs about 30 frames and then blends back to Idle over 0.05 s. If "Attack" were still
    // set by then, Idle would lead into the attack again.
    return R"({"type": "AnimatorController",
      "parameters": [{"name": "Move", "type": "float"}, {"name": "SideMove", "type": "int"},
        {"name": "Jump", "type": "bool"}, {"name": "Attack", "type": "bool"},
        {"name": "Rand", "type": "int"}, {"name": "Win", "type": "trigger"},
        {"name": "Slow", "type": "float", "default": 1}],
      "defaultState": "Idle",
      "states": [
        {"name": "Idle", "clip": "anim/idle.anim.json",
         "transitions": [{"to": "Attack_0", "duration": 0.05,
                          "conditions": [{"parameter": "Attack", "mode": "if"}]}]},
        {"name": "Attack_0", "clip": "anim/attack.anim.json",
         "behaviours": [{"type": "AnimStateBehavior"}],
         "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.05}]}]})";
}

// The animation and UI systems are members of the fixture and the world gets only their addresses,
// so they have to be taken out of it before it is destroyed.
class CombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types are registered before anything is loaded or created, because asset files refer to
        // them by name, as the controller does with "AnimStateBehavior".
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterUiTypes();
        RegisterAnimTypes();
        slicing::RegisterSlicingTypes();
        combat::RegisterCombatTypes();
        // The builders look up "Character", "Wall" and "Saber" by name, so the layer table has to
        // be in place before the first object is made.
        ASSERT_TRUE(
            Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"));
        // The joystick tests rely on this size: their screen centre (540, 960) is half of it.
        Screen::width = 1080;
        Screen::height = 1920;
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("sd-combat-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir / "anim");
        // The stream is a temporary, so the file is closed and complete at the end of the
        // statement, before anything loads it.
        std::ofstream(dir / "anim/Fighter.controller.json") << FighterController();
        std::ofstream(dir / "anim/idle.anim.json")
            << R"({"name": "Idle", "length": 1, "loop": true, "curves": []})";
        std::ofstream(dir / "anim/attack.anim.json")
            << R"({"name": "Attack", "length": 0.6, "loop": false, "curves": []})";
        // Every test uses the same asset paths in a different folder, so a cached controller from
        // an earlier test must not be handed out.
        Assets::ClearCache();
        Assets::SetRoots({dir, std::filesystem::path(SD_SOURCE_DIR) / "content"});
        // Frame time and physics step are equal, so one frame is one physics step and 50 frames
        // are one second, however fast the machine is.
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f, .lockstep = true});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->AddSystem(&animation);
        // Without a pointer source or a draw sink, touches come from Inject() and no display is
        // needed.
        ui.SetPointerSource(nullptr);
        ui.SetDrawSink(nullptr);
        world->AddSystem(&ui);
        scene = world->Scenes().CreateScene("Test");
        // A fixed seed makes random choices repeat from run to run.
        Random::Seed(5);
    }
    void TearDown() override {
        // The objects go first, while the systems and physics they belong to still exist. Physics
        // goes before the world, because it was built on a reference to it.
        world->Scenes().UnloadAll();
        world->RemoveSystem(&ui);
        world->RemoveSystem(&animation);
        physics.reset();
        world.reset();
        // These settings and the asset cache are static and outlive the world, so they would carry
        // over into the next test.
        Physics::ResetSettings();
        Assets::ClearCache();
        // With an error code, a folder that can't be removed does not throw out of the tear-down.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// A static floor on "Default" whose top is y = 0.
    GameObject* Floor() { return slicing::MakeTestFloor(); }

    /// A static box on layer "Wall" with its near face at z = `z` (facing -z).
    GameObject* Wall(float z) {
        GameObject* w = GameObject::Create("Wall");
        w->layer = LayerMask::NameToLayer("Wall");
        // The box is 1 deep, so its centre lies half a unit behind the near face: Wall(1) spans z
        // from 1 to 2. With a height of 2 and its centre at 1 it stands on y = 0.
        w->transform()->SetPosition({0, 1, z + 0.5f});
        w->AddComponent<BoxCollider>()->size = {4, 2, 1};
        return w;
    }

    /// A fighter made as the templates make it: body on "Character" frozen in rotation and
    /// along x, capsule, animator on "Model", the hand slots, secondary motion. Its character
    /// component (T) wakes with every field set.
    template <typename T>
    T* Fighter(const std::string& name, Vec3 at, Vec3 facing = {0, 0, 1}) {
        GameObject* root = GameObject::Create(name);
        // Switched off while it is put together, because the character would otherwise wake inside
        // AddComponent, before its animator and hand slots are assigned.
        root->SetActive(false);
        root->layer = LayerMask::NameToLayer("Character");
        root->transform()->SetPosition(at);
        root->transform()->SetRotation(math::LookRotation(facing));
        auto* rb = root->AddComponent<Rigidbody>();
        rb->mass = 70;
        rb->constraints =
            RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX;
        rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
        auto* capsule = root->AddComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        // Half the height of 1.8, so the capsule's lowest point is the root's origin and a fighter
        // placed at y = 0 stands on the floor.
        capsule->centre = {0, 0.9f, 0};
        auto* spring = root->AddComponent<SpringBone>();
        GameObject* model = GameObject::Create("Model", root->transform());
        auto* animator = model->AddComponent<Animator>();
        animator->controller =
            Assets::Load<RuntimeAnimatorController>("anim/Fighter.controller.json");
        GameObject::Create("Body", model->transform())->AddComponent<SkinnedMeshRenderer>();
        GameObject* right = GameObject::Create("HandSlot_R", model->transform());
        right->transform()->SetLocalPosition({0.3f, 1.0f, 0.2f});
        GameObject* left = GameObject::Create("HandSlot_L", model->transform());
        left->transform()->SetLocalPosition({-0.3f, 1.0f, 0.2f});
        T* c = root->AddComponent<T>();
        c->anim = animator;
        c->springBone = spring;
        c->handSlot = right->transform();
        c->leftHandSlot = left->transform();
        root->SetActive(true);
        return c;
    }

    /// A saber held in `slot` (or free-standing when null): a blade trigger 0.9 long along +y
    /// on "Saber", its body dynamic and frozen, a blade point at its tip.
    combat::SaberswordScript* Saber(Transform* slot, combat::CharacterScript* owner = nullptr,
                                    bool right = true) {
        GameObject* go = GameObject::Create("Saber", slot);
        go->SetActive(false);
        go->layer = LayerMask::NameToLayer("Saber");
        auto* rb = go->AddComponent<Rigidbody>();
        // Frozen and without gravity, the body stays with its slot instead of falling out of the
        // hand.
        rb->constraints = RigidbodyConstraints::FreezeAll;
        rb->useGravity = false;
        auto* blade = go->AddComponent<BoxCollider>();
        blade->isTrigger = true;
        blade->size = {0.05f, 0.9f, 0.05f};
        // With a length of 0.9 around 0.55 the blade reaches from 0.1 to 1.0 above the grip, and
        // the blade point at 0.8 lies on it.
        blade->centre = {0, 0.55f, 0};
        GameObject* point = GameObject::Create("BladePoint", go->transform());
        point->transform()->SetLocalPosition({0, 0.8f, 0});
        auto* s = go->AddComponent<combat::SaberswordScript>();
        s->bladeTransform = point->transform();
        go->SetActive(true);
        // The owner is set after the saber has woken, unlike the blade point, which is assigned
        // before.
        if (owner)
            s->SetOwner(owner, right);
        return s;
    }

    void Frames(int n) { world->StepFrames(n); }
    // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when the quotient
    // falls just short, such as 24.999 for 0.5 s.
    void Seconds(float s) { world->StepFrames(static_cast<int>(s / 0.02f + 0.5f)); }

    std::filesystem::path dir;
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
    AnimationSystem animation;
    UiSystem ui;
    Scene* scene = nullptr;
    // Collects messages from the moment the fixture is built, set-up included, until a test clears
    // it.
    log::Capture logs;
};

/// Recording stand-ins for the screens combat reaches through its hooks.
class RecordingEndScreen : public combat::EndScreen {
public:
    // Registering in the constructor means that adding the component is all a test has to do.
    RecordingEndScreen() { Instance = Ref<EndScreen>(this); }
    bool Showed() const override { return shows > 0; }
    void Show(bool win) override {
        if (shows++ == 0)
            lastWin = win;
    }
    int shows = 0;
    // Holds the result of the first call, not of later ones: Show(true) followed by Show(false)
    // leaves shows at 2 and this at true.
    bool lastWin = false;
};

class RecordingHint : public combat::LevelHint {
public:
    RecordingHint() { Instance = Ref<LevelHint>(this); }
    void HideHint() override { ++hides; }
    int hides = 0;
};

class RecordingTutorial : public combat::LevelTutorial {
public:
    RecordingTutorial() { Instance = Ref<LevelTutorial>(this); }
    combat::TutorLevelStep CurrentStep() const override { return step; }
    // Takes whatever step it is given without checking the order, so a test can put the tutorial
    // at any step.
    void NextStep(combat::TutorLevelStep s) override { step = s; }
    combat::TutorLevelStep step = combat::TutorLevelStep::Move;
};

class RecordingHand : public combat::PointingHand {
public:
    RecordingHand() { Instance = Ref<PointingHand>(this); }
    void Hide() override { ++hides; }
    int hides = 0;
};

}  // namespace sd::test
