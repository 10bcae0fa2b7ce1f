// The fighters' costs in a duel:
//  - per frame of a scripted duel (2,000 frames, 16 ms): the physics steps, animation with
//    skinning, and the scripts (every Update, FixedUpdate and LateUpdate, combat's among
//    them), median and 99th percentile, milliseconds of CPU on the main thread;
//  - one push of the loose parts after a cut, over 40 ragdoll bodies in reach.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "combat/BotScript.h"
#include "combat/CombatTypes.h"
#include "combat/Joystick.h"
#include "combat/PlayerScript.h"
#include "combat/SaberswordScript.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "meta/catalogue/Catalogues.h"
#include "persistence/SLS.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/UiTypes.h"
#include "slicing/SkeletonMeshSlicer.h"

namespace sd {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Marks the start and the end of the systems between a pair of these.
class Stopwatch final : public WorldSystem {
public:
    // A pair shares one time point: the watch with end false stores the current time in it, and
    // the one with end true adds the time since then to *total. The starting watch never touches
    // total, so it may be null there.
    Stopwatch(Clock::time_point& at, bool end, double* total) : at_(at), end_(end), total_(total) {}
    void OnPhysicsStep(float) override { Mark(phys_); }
    void OnAnimate() override { Mark(anim_); }
    // Both flags start false, so a watch does nothing until one is set; the flag picks which of
    // the two hooks it measures.
    bool phys_ = false, anim_ = false;

private:
    void Mark(bool on) {
        if (!on)
            return;
        if (!end_)
            at_ = Clock::now();
        else
            *total_ += Ms(at_, Clock::now());
    }
    // Held by reference, as total is by pointer, so both variables must outlive the watch.
    Clock::time_point& at_;
    bool end_;
    double* total_;
};

// Carries the catalogues the duel needs while its empty Awake and Start keep MainScript's own
// versions from running.
class QuietMain : public flow::MainScript {
public:
    void Awake() override {}
    void Start() override {}
};

// Both benchmarks call this before they build a scene, so that their component types are
// registered by then.
void Register() {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAnimTypes();
    RegisterAudioTypes();
    flow::RegisterFlowTypes();
    meta::RegisterCatalogueTypes();
    slicing::RegisterSlicingTypes();
    combat::RegisterCombatTypes();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The duel's script: frames, the joystick's input over them, and whether the finger lifts at
// the end (the strike).
struct Step {
    // input is held for all of frames; lift fires once, on the last of them.
    int frames;
    Vec2 input;
    bool lift;
};
// Walk in and strike, back off, jump, come again: the player stays near the dummy.
const Step kScript[] = {
    {80, {0, 0}, false},        {40, {0.8f, 0}, true},   {60, {0, 0}, false},
    {30, {-0.7f, 0}, false},    {20, {0.6f, 0}, true},   {50, {0, 0}, false},
    {25, {-0.4f, 0.9f}, false}, {40, {0, 0}, false},     {25, {0.7f, 0}, true},
    {60, {0, 0}, false},        {35, {-0.9f, 0}, false},
};

void BM_DuelFrame(benchmark::State& state) {
    log::SetLevel(log::Level::Warning);
    Register();
    Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content",
                      std::filesystem::path(SD_BINARY_DIR) / "content"});
    (void)Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json");
    // The in-memory store is put in place before SLS is reset and given its weapon slot, so the
    // order of these lines matters.
    PrefStore::SetCurrent(PrefStore::CreateInMemory());
    persistence::SLS::ResetForTests();
    persistence::SLS::Data().WeaponSlot.Value(3);  // two sabers

    std::vector<double> physics, animation, scripts;
    for (auto _ : state) {
        // Frames are 0.016 s and fixed steps 0.02 s: five frames span 0.08 s, which is four steps.
        // A frame can therefore pass without a physics step and add a sample of 0.
        World world(
            WorldSettings{.fixedFrameTime = 0.016f, .fixedDeltaTime = 0.02f, .lockstep = true});
        Clock::time_point physStart, animStart;
        double physMs = 0, animMs = 0;
        Stopwatch physBegin(physStart, false, nullptr), physEnd(physStart, true, &physMs);
        Stopwatch animBegin(animStart, false, nullptr), animEnd(animStart, true, &animMs);
        physBegin.phys_ = physEnd.phys_ = true;
        animBegin.anim_ = animEnd.anim_ = true;
        // The order of registration is the measurement: each system is set up between its starting
        // and its ending watch. PhysicsWorld is built from the world here, between the two physics
        // watches, and must stay there.
        world.AddSystem(&physBegin);
        auto physicsWorld = std::make_unique<PhysicsWorld>(world);
        world.AddSystem(&physEnd);
        AnimationSystem anim;
        world.AddSystem(&animBegin);
        world.AddSystem(&anim);
        world.AddSystem(&animEnd);
        world.Scenes().CreateScene("Duel");

        auto* main = GameObject::Create("Main")->AddComponent<QuietMain>();
        main->Weapons = Assets::Load<meta::WeaponsScrObj>("catalogue/Weapons.json");
        main->Colors = Assets::Load<meta::ColorsScrObj>("catalogue/Colors.json");
        main->Bodies = Assets::Load<meta::BodiesScrObj>("catalogue/Bodies.json");
        GameObject* floor = GameObject::Create("Floor");
        // The box is 0.2 high and centred at -0.1, which puts its top face at height 0, where the
        // fighters are placed.
        floor->AddComponent<BoxCollider>()->size = {6, 0.2f, 40};
        floor->transform()->SetPosition({0, -0.1f, 0});
        GameObject* stickObject = GameObject::Create("Stick");
        auto* stick = stickObject->AddComponent<combat::FixedJoystick>();
        GameObject::Create("Level")->AddComponent<flow::GameScript>();
        auto player = Assets::Load<Template>("templates/players/Player_Recruit.json");
        auto bot = Assets::Load<Template>("templates/bots/Bot_Knight.json");
        if (!player || !bot) {
            state.SkipWithError("the fighter templates are missing (build first: it bakes them)");
            return;
        }
        Instantiate(*player, Vec3(0), math::Identity);
        // The bot stands 3.5 units along z and is turned to look back down the axis at the player,
        // who starts at the origin.
        auto* dummy = Instantiate(*bot, {0, 0, 3.5f}, math::LookRotation({0, 0, -1}))
                          ->GetComponent<combat::BotScript>();
        // Ten unrecorded frames keep start-up work out of the samples, and PlayerScript::Instance
        // is read only after them.
        world.StepFrames(10);
        state.counters["animators"] = static_cast<double>(Animator::Enabled().size());
        combat::PlayerScript* p = combat::PlayerScript::Instance.Get();
        dummy->UpdateSabersword(1);
        // Each fighter is made the other's enemy by hand, so the duel does not depend on how a
        // level would pair them.
        p->CurrentEnemy = dummy;
        dummy->CurrentEnemy = p;

        // Collected once, before the recorded frames. They are kept as Ref and tested before each
        // use because a renderer may be gone by a later frame.
        std::vector<Ref<SkinnedMeshRenderer>> skins;
        for (GameObject* root : world.Scenes().GetActiveScene()->GetRootGameObjects())
            for (auto* r : root->GetComponentsInChildren<SkinnedMeshRenderer>())
                skins.emplace_back(r);
        std::vector<Mat4> matrices;
        int frame = 0;
        // One pass of kScript is 465 frames, so 2000 frames are four passes (1860) and 140 frames
        // of a fifth. The limit is also tested in the inner loop so that it can stop in the middle
        // of a step.
        while (frame < 2000) {
            for (const Step& s : kScript) {
                for (int i = 0; i < s.frames && frame < 2000; ++i, ++frame) {
                    stick->input = s.input;
                    // For the 40-frame step with lift set, this fires at i = 39, before the world
                    // steps, so the strike's work falls inside that frame's timing.
                    if (s.lift && i == s.frames - 1)
                        stick->OnUseEnd.Invoke();
                    // The ending watches only add, so the totals are cleared for each frame; a
                    // frame with several physics steps then gets their sum.
                    physMs = animMs = 0;
                    const auto t0 = Clock::now();
                    world.StepFrames(1);
                    const auto t1 = Clock::now();
                    // What the null device leaves undone: the bone matrices of every skin.
                    for (const auto& r : skins)
                        if (r && r->isActiveAndEnabled())
                            r->ComputeSkinMatrices(matrices);
                    const double skinMs = Ms(t1, Clock::now());
                    physics.push_back(physMs);
                    animation.push_back(animMs + skinMs);
                    // Scripts are what remains of the frame: 5.0 ms with 1.2 of physics and 0.8 of
                    // animation leaves 3.0. That remainder also holds whatever else the world does
                    // in a frame. skinMs is not subtracted because it was measured after t1.
                    scripts.push_back(Ms(t0, t1) - physMs - animMs);
                }
            }
        }
        // The scene is unloaded while physics and animation still exist, then the systems go in
        // reverse order of their registration. The world was given plain pointers to these locals
        // and is destroyed after them, so they must be removed first.
        world.Scenes().UnloadAll();
        world.RemoveSystem(&animEnd);
        world.RemoveSystem(&anim);
        world.RemoveSystem(&animBegin);
        world.RemoveSystem(&physEnd);
        physicsWorld.reset();
        world.RemoveSystem(&physBegin);
    }
    // The counters are the result. The time the library prints for the benchmark also includes
    // building the world and loading the templates.
    state.counters["physics_median_ms"] = Percentile(physics, 0.5);
    state.counters["physics_p99_ms"] = Percentile(physics, 0.99);
    state.counters["animation_median_ms"] = Percentile(animation, 0.5);
    state.counters["animation_p99_ms"] = Percentile(animation, 0.99);
    state.counters["scripts_median_ms"] = Percentile(scripts, 0.5);
    state.counters["scripts_p99_ms"] = Percentile(scripts, 0.99);
    persistence::SLS::ResetForTests();
    PrefStore::SetCurrent(nullptr);
}
// One iteration is enough, as it already gathers 2000 samples for each counter.
BENCHMARK(BM_DuelFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ApplyPlaneForceToAllBones(benchmark::State& state) {
    Register();
    (void)Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json");
    World world(WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f});
    auto physicsWorld = std::make_unique<PhysicsWorld>(world);
    world.Scenes().CreateScene("Push");
    // Looked up after the settings file is loaded, since the layer table comes from there.
    const int ragdoll = LayerMask::NameToLayer("Ragdoll");
    for (int i = 0; i < 40; ++i) {
        GameObject* go = GameObject::Create("Part");
        go->layer = ragdoll;
        // Five columns by eight rows: x runs from -0.6 to 0.6 and y from 0.2 to 1.95. The gaps of
        // 0.3 and 0.25 exceed the spheres' 0.16 diameter, so no two overlap and push each other
        // apart.
        go->transform()->SetPosition({0.3f * static_cast<float>(i % 5) - 0.6f,
                                      0.2f + 0.25f * static_cast<float>(i / 5), 0.1f});
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        go->AddComponent<SphereCollider>()->radius = 0.08f;
    }
    // One frame runs with the bodies in place before timing starts. The loop never steps the
    // world, so no physics step moves them between calls and each push meets the same layout.
    world.StepFrames(1);
    for (auto _ : state)
        combat::SaberswordScript::ApplyPlaneForceToAllBones(2, {0, 1.1f, 0}, {0, 1, 0});
    // The parts are unloaded before the physics world they belong to is destroyed, and that in
    // turn goes before the world it was built from.
    world.Scenes().UnloadAll();
    physicsWorld.reset();
}
BENCHMARK(BM_ApplyPlaneForceToAllBones)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sd

BENCHMARK_MAIN();
