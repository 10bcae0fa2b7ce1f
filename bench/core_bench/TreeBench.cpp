// Switching off and throwing away a wide hierarchy in one go: a fighter's ragdoll pieces or
// a level's props, each with a component that has a routine waiting.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace {

struct Waiter : sd::Behaviour {
    // A billion seconds is over thirty years, so the routine is still waiting whenever its object
    // is switched off or destroyed.
    sd::Routine C_Wait() { co_await sd::Seconds{1e9}; }
};

// Every child hangs directly from the root, so the tree is wide and one level deep. The root
// itself carries no Waiter.
sd::GameObject* BuildTree(int children) {
    sd::GameObject* root = sd::GameObject::Create("Props");
    for (int i = 0; i < children; ++i) {
        sd::GameObject* child =
            sd::GameObject::Create("Prop" + std::to_string(i), root->transform());
        auto* waiter = child->AddComponent<Waiter>();
        waiter->StartRoutine(waiter->C_Wait());
    }
    return root;
}

// Gives each Waiter a fresh routine once the tree is active again, so every timed switch-off meets
// waiting routines as the first one did.
void StartRoutines(sd::GameObject* root) {
    for (auto* waiter : root->GetComponentsInChildren<Waiter>())
        waiter->StartRoutine(waiter->C_Wait());
}

void BM_DeactivateTree(benchmark::State& state) {
    sd::log::SetConsole(false);
    sd::World world;
    sd::RegisterCoreTypes();
    world.Scenes().CreateScene("Bench");
    sd::GameObject* root = BuildTree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Only this call is timed; switching back on and restarting the routines happen with the
        // timer paused.
        root->SetActive(false);
        state.PauseTiming();
        root->SetActive(true);
        StartRoutines(root);
        state.ResumeTiming();
    }
    state.counters["children"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DeactivateTree)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_DestroyTree(benchmark::State& state) {
    sd::log::SetConsole(false);
    sd::World world;
    sd::RegisterCoreTypes();
    world.Scenes().CreateScene("Bench");
    world.Step(1.0f / 60.0f);
    for (auto _ : state) {
        state.PauseTiming();
        sd::GameObject* root = BuildTree(static_cast<int>(state.range(0)));
        // The new tree lives through one untimed frame, which keeps its first-frame work out of
        // the destruction figure.
        world.Step(1.0f / 60.0f);
        state.ResumeTiming();
        // Destroy and the frame that carries it out are timed together, so the figure includes the
        // rest of that frame's work.
        sd::Object::Destroy(root);
        world.Step(1.0f / 60.0f);  // destruction runs at the end of the frame
    }
    state.counters["children"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DestroyTree)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
