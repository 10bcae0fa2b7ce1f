// The skeleton copy a saber cut makes on the main thread: a 60-object hierarchy with four
// components on each object, copied with every inner reference remapped.

#include <benchmark/benchmark.h>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"

namespace {

// Mixes plain values with a single reference and a list of references, so a copy has both data to
// duplicate and links to redirect.
struct BonePart : sd::Behaviour {
    float stiffness = 0.5f;
    sd::Vec3 offset{0.0f, 0.1f, 0.0f};
    sd::Ref<sd::Transform> next;
    std::vector<sd::Ref<sd::Transform>> chain;
};

void Register() {
    sd::RegisterCoreTypes();
    sd::TypeRegistry::Get()
        .Add<BonePart, sd::Behaviour>("BonePart")
        .Field("stiffness", &BonePart::stiffness)
        .Field("offset", &BonePart::offset)
        .Field("next", &BonePart::next)
        .Field("chain", &BonePart::chain);
}

sd::GameObject* BuildSkeleton() {
    sd::GameObject* root = sd::GameObject::Create("Hips");
    std::vector<sd::GameObject*> all{root};
    for (int i = 1; i < 60; ++i) {
        // Parent (i - 1) / 2 makes a binary tree: 1 and 2 hang from 0, 3 and 4 from 1, and 59 from
        // 29. The parent's index is below i, so it already exists.
        sd::GameObject* parent = all[static_cast<std::size_t>((i - 1) / 2)];
        all.push_back(sd::GameObject::Create("Bone" + std::to_string(i), parent->transform()));
    }
    // A second pass, because next points at the following object, which must exist first. The
    // modulo sends object 59 back to 0, so every reference stays inside the hierarchy.
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            auto* part = all[i]->AddComponent<BonePart>();
            part->next = all[(i + 1) % all.size()]->transform();
            part->chain = {all[0]->transform(), all[i]->transform()};
        }
    }
    return root;
}

void BM_InstantiateSkeleton(benchmark::State& state) {
    sd::log::SetConsole(false);
    sd::World world;
    Register();
    world.Scenes().CreateScene("Bench");
    sd::GameObject* skeleton = BuildSkeleton();
    for (auto _ : state) {
        sd::GameObject* copy = sd::Instantiate(*skeleton);
        benchmark::DoNotOptimize(copy);
        // Destroy takes effect at the end of a frame, so the step clears the copy while the timer
        // is paused and copies do not pile up between iterations.
        state.PauseTiming();
        sd::Object::Destroy(copy);
        world.Step(1.0f / 60.0f);
        state.ResumeTiming();
    }
    // Written by hand: 60 objects times 4 parts. Change both when BuildSkeleton's loops change.
    state.counters["objects"] = 60;
    state.counters["components"] = 240;
}
BENCHMARK(BM_InstantiateSkeleton)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
