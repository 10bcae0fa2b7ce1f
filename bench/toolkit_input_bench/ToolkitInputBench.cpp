// The toolkit input layer's costs on a player's rig:
//  - one physics step of 12 post-processors, each with a hub over 4 devices (keys, mouse,
//    pad, touch stick), while 5 fingers are on the screen (median microseconds of 1000);
//  - one cached GetAxis of two key bindings (nanoseconds);
//  - one view frame (Update and LateUpdate of the camera view) among 200 colliders, with the
//    wall cast and the look cast (median microseconds of 1000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/camera/CameraViewConfiguration.h"
#include "toolkit/camera/CameraViewController.h"
#include "toolkit/camera/PlayerCameraController.h"
#include "toolkit/controls/MechanicalControllers.h"
#include "toolkit/controls/TouchscreenControllers.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/input/InputHubController.h"
#include "toolkit/input/InputPostprocessController.h"

namespace {

using namespace sd;
using namespace sd::toolkit;

// Each benchmark declares a Stage before it creates objects, because GameObject::Create is given
// no world and needs one to exist already. The types are registered before the world is built.
struct Stage {
    Stage() {
        log::SetLevel(log::Level::Warning);
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterToolkitTypes();
        // Portrait screen, wide enough that the five touches injected by the step benchmark, at x
        // from 100 to 900, all land on it.
        Screen::width = 1080;
        Screen::height = 1920;
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("Bench");
    }
    ~Stage() {
        // The physics world was built on a reference to the world, so it has to go first.
        physics.reset();
        world.reset();
        // Input is static and outlives the stage. Without the reset, the keys and fingers held
        // down by one benchmark would still be held in the next.
        Input::Reset();
    }
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
};

// Takes the samples by value, so the sort leaves the caller's list in its order. For an even count
// it picks the upper of the two middle values: with 1000 samples that is index 500, the 501st
// smallest. The list must hold at least one sample.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Calls Step on the post-processors directly instead of stepping the world, so the figure holds
// the input layer alone, without physics or other components.
void BM_PostprocessStep(benchmark::State& state) {
    Stage stage;
    GameObject* drone = GameObject::Create("Drone");
    auto* avatar = drone->AddComponent<AvatarOverallInput>();
    for (int i = 0; i < 12; ++i) {
        InputEntry e;
        e.key = "Input" + std::to_string(i);
        // Cycles through three input types, so each type is used by four of the twelve inputs.
        e.value->Type = static_cast<InputType>(i % 3);
        avatar->Inputs.push_back(e);
    }
    GameObject* rigObject = GameObject::Create("Rig", drone->transform());
    rigObject->AddComponent<PlayerCameraController>();
    std::vector<InputPostprocessController*> posts;
    for (int i = 0; i < 12; ++i) {
        GameObject* go = GameObject::Create("Input" + std::to_string(i), rigObject->transform());
        auto* hub = go->AddComponent<InputHubController>();
        auto* post = go->AddComponent<InputPostprocessController>();
        // The object is named like the avatar entry filled above ("Input0" to "Input11"), and that
        // name is what ties the post-processor to its entry.
        post->AvatarInputName = go->name;
        auto* keys = GameObject::Create("Keyboard", go->transform())
                         ->AddComponent<MechanicalDirection2DController>();
        keys->HorizontalNegativeName = "A";
        keys->HorizontalPositiveName = "D";
        keys->VerticalNegativeName = "S";
        keys->VerticalPositiveName = "W";
        auto* mouse =
            GameObject::Create("Mouse", go->transform())->AddComponent<MechanicalAxisController>();
        mouse->NegativeName = mouse->PositiveName = "Mouse X";
        auto* pad = GameObject::Create("Gamepad", go->transform())
                        ->AddComponent<MechanicalButtonController>();
        pad->Name = "Gamepad A";
        GameObject* touchObject = GameObject::Create("Touchscreen", go->transform());
        auto* rt = touchObject->AddComponent<RectTransform>();
        // Anchors from 0 to 0.5 on both axes span a quarter of the parent's rectangle.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0.5f, 0.5f};
        auto* stick = touchObject->AddComponent<TouchscreenJoystickController>();
        // The hub gets its four devices by explicit reference, one per slot, after all of them
        // exist.
        hub->Keyboard = Ref<InputComponentController>(keys);
        hub->Mouse = Ref<InputComponentController>(mouse);
        hub->Gamepad = Ref<InputComponentController>(pad);
        hub->Touchscreen = Ref<InputComponentController>(stick);
        posts.push_back(post);
    }
    // Fingers 0 to 4 go down at x = 100, 300, 500, 700 and 900, y = 300. No release is ever
    // injected, so they stay on the screen for the whole run, as does the W key below.
    for (int f = 0; f < 5; ++f)
        Input::Inject(
            TouchEvent{.id = f, .position = {100.0f + 200 * f, 300}, .kind = TouchEvent::Down});
    Input::Inject(KeyEvent{.key = KeyCode::W, .down = true});
    // Lets the world take in the new objects and the injected events before the timing, so that
    // start-up work stays out of the samples.
    stage.world->StepFrames(2);
    std::vector<double> us;
    for (auto _ : state) {
        // Each iteration starts a new list, so the median reported at the end comes from the last
        // 1000 steps only. Clearing keeps the capacity, and later iterations do not grow the list
        // again.
        us.clear();
        for (int i = 0; i < 1000; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            // One sample covers all twelve post-processors together, not one of them.
            for (InputPostprocessController* p : posts) p->Step();
            const auto t1 = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    state.counters["median_step_us"] = Median(us);
    std::printf("median input step: %.2f us (12 post-processors, 4 devices, 5 touches)\n",
                Median(us));
}
// The count is fixed because every iteration already holds 1000 steps. The library's own time is
// per iteration, so 1 ms there means about 1 microsecond per step, clock reads included.
BENCHMARK(BM_PostprocessStep)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CachedGetAxis(benchmark::State& state) {
    Stage stage;
    Input::Inject(KeyEvent{.key = KeyCode::D, .down = true});
    // No world frame is stepped in this benchmark, so the input frame is begun by hand after the
    // key is injected. All calls in the loop then read the same frame.
    Input::BeginFrame();
    float sum = 0;
    for (auto _ : state) {
        // The sum is not reported; handing it to DoNotOptimize keeps the compiler from dropping
        // the calls.
        sum += InputComponentController::GetAxis("A", "D", false, 1.0f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CachedGetAxis)->Unit(benchmark::kNanosecond);

// Runs the view controller by hand against a still scene: the world is not stepped inside the
// loop, so the crates stay put and no physics step enters the samples.
void BM_ViewFrame(benchmark::State& state) {
    Stage stage;
    GameObject* drone = GameObject::Create("Drone");
    auto* avatar = drone->AddComponent<AvatarOverallInput>();
    InputEntry view;
    view.key = "ViewDelta";
    view.value->Type = InputType::Direction;
    // Set once, before the warm-up frames; the timed loop does not write it again.
    view.value->Direction = {1, 0};
    avatar->Inputs.push_back(view);
    drone->AddComponent<CameraCollisionController>();
    drone->AddComponent<SphereCollider>();
    auto* config = drone->AddComponent<CameraViewConfiguration>();
    CameraViewConfiguration::Entry orbit;
    orbit.key = "Orbit";
    orbit.value.Origin = Ref<Transform>(drone->transform());
    orbit.value.Distance = 6;
    orbit.value.DistanceLerp = 0.1f;
    orbit.value.Autofollow = CameraConfiguration::AutofollowMode::AvatarVelocity;
    config->Configurations.push_back(orbit);
    // A courtyard of 200 crates around the drone.
    for (int i = 0; i < 200; ++i) {
        GameObject* crate = GameObject::Create("Crate");
        // Spreads the crates by 0.37 radians each, at radii 3 to 9 and heights 0 to 4, so they
        // stand both nearer and farther than the orbit distance of 6. Crate 10, for example, has
        // angle 3.7, radius 3 + 3 = 6 and height 0, which puts it near (-5.1, 0, -3.2).
        const float a = static_cast<float>(i) * 0.37f;
        crate->transform()->SetPosition({std::cos(a) * (3.0f + i % 7), static_cast<float>(i % 5),
                                         std::sin(a) * (3.0f + i % 7)});
        crate->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    }
    GameObject* rigObject = GameObject::Create("Rig", drone->transform());
    auto* viewController = rigObject->AddComponent<CameraViewController>();
    rigObject->AddComponent<PlayerCameraController>();
    stage.world->StepFrames(2);
    std::vector<double> us;
    for (auto _ : state) {
        us.clear();
        for (int i = 0; i < 1000; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            // Update comes before LateUpdate, as in a real frame, and one sample covers both.
            viewController->Update();
            viewController->LateUpdate();
            const auto t1 = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    state.counters["median_frame_us"] = Median(us);
    std::printf("median view frame: %.2f us (200 colliders)\n", Median(us));
}
BENCHMARK(BM_ViewFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main. The benchmarks above registered themselves during static initialization, so it
// finds them although they sit in an unnamed namespace.
BENCHMARK_MAIN();
