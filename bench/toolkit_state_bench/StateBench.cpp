// What the state toolkit costs a frame: live links (reals into text, wholes into truth,
// animator floats into fields), senders probing for usable objects, and running countdowns.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/InteractionSenderController.h"
#include "toolkit/state/ObjectTimerController.h"
#include "toolkit/state/ParameterLinkerController.h"

namespace {

using namespace sd;
using namespace sd::toolkit;

// Sits at both ends of the links. On Source its defaults are what gets copied, and on Target
// label, lit and openness are what the links write.
struct Dial : Behaviour {
    float seconds = 3.14159f;
    int power = 1;
    bool lit = false;
    std::string label;
    float openness = 0.0f;
};

// Each benchmark function builds its own Stage first, so objects are made in the fresh "Bench"
// scene and not among those of an earlier benchmark.
struct Stage {
    Stage() {
        log::SetConsole(false);
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterAnimTypes();
        RegisterToolkitTypes();
        // The benchmark library may call a benchmark function several times while it looks for an
        // iteration count, and each call makes a Stage. The flag keeps Dial to one registration
        // per process.
        static bool once = false;
        if (!once) {
            once = true;
            TypeRegistry::Get()
                .Add<Dial, Behaviour>("Dial")
                .Field("seconds", &Dial::seconds)
                .Field("power", &Dial::power)
                .Field("lit", &Dial::lit)
                .Field("label", &Dial::label)
                .Field("openness", &Dial::openness);
        }
        world = std::make_unique<World>(WorldSettings{.fixedFrameTime = 0.02f});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("Bench");
    }
    // Members are destroyed in reverse order, so physics, which was built on *world, goes before
    // the world does. Keep this order.
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
};

// The paths "Source" and "Target" must match the children that BM_Links makes under Hud, and the
// target component is fixed to Dial, so dst has to be one of its registered fields.
ParameterLink Link(const char* srcType, const char* src, const char* dst) {
    ParameterLink l;
    l.name = std::string(src) + ">" + dst;
    l.SourceObjectPath = "Source";
    l.SourceComponentType = srcType;
    l.SourceParameterName = src;
    l.TargetObjectPath = "Target";
    l.TargetComponentType = "Dial";
    l.TargetParameterName = dst;
    return l;
}

// n links a frame, a third each of real to text, whole to truth and animator float to real.
void BM_Links(benchmark::State& state) {
    Stage stage;
    GameObject* hud = GameObject::Create("Hud");
    GameObject* source = GameObject::Create("Source", hud->transform());
    source->AddComponent<Dial>();
    auto* anim = source->AddComponent<Animator>();
    anim->SetController(AnimatorController::FromJson(
        Json::parse(R"({"parameters": [{"name": "Openness", "type": "float"}],
                        "states": [{"name": "Idle"}]})"),
        "bench.controller.json"));
    anim->SetFloat("Openness", 0.5f);
    GameObject::Create("Target", hud->transform())->AddComponent<Dial>();
    auto* linker = hud->AddComponent<ParameterLinkerController>();
    const auto n = static_cast<int>(state.range(0));
    // The kinds rotate by k % 3, so 100 links split 34, 33 and 33, while a run with one link
    // measures real to text alone.
    for (int k = 0; k < n; ++k) {
        switch (k % 3) {
            case 0:
                linker->Links.push_back(Link("Dial", "seconds", "label"));
                break;
            case 1:
                linker->Links.push_back(Link("Dial", "power", "lit"));
                break;
            default:
                linker->Links.push_back(Link("Animator", "Openness", "openness"));
                break;
        }
    }
    // Lookup is done here, ahead of the timed loop, so that loop measures copying alone. If fewer
    // than n links are ready, SkipWithError reports it and the loop body does not run.
    linker->InitializeLinks();
    if (linker->ReadyLinks() != n)
        state.SkipWithError("links did not resolve");
    for (auto _ : state) linker->CopyLinks();
    // The library multiplies n by the iterations, divides by the time and inverts the result,
    // which gives seconds per link: 1000 links copied in 20 microseconds come out as 2e-8, or 20
    // ns.
    state.counters["ns_per_link"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_Links)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 100 avatars probing across a yard of 100 usable boxes.
void BM_Senders(benchmark::State& state) {
    Stage stage;
    // A ten by ten grid two units apart. Box 37 is at x 14, z 7 and avatar 37 at x 14, z 6, so
    // each box is one unit in front of its avatar.
    for (int k = 0; k < 100; ++k) {
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition(
            {static_cast<float>(k % 10) * 2.0f, 1.5f, static_cast<float>(k / 10) * 2.0f + 1.0f});
        box->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        box->AddComponent<InteractionReceiverController>();
    }
    std::vector<InteractionSenderController*> senders;
    for (int k = 0; k < 100; ++k) {
        GameObject* avatar = GameObject::Create("Avatar");
        // The avatar stays inactive while its components are added and filled, and goes active
        // once the input, ray origin and ray length are set.
        avatar->SetActive(false);
        const Vec3 at{static_cast<float>(k % 10) * 2.0f, 1.5f, static_cast<float>(k / 10) * 2.0f};
        avatar->transform()->SetPosition(at);
        auto* input = avatar->AddComponent<AvatarOverallInput>();
        InputEntry interact;
        interact.key = "Interact";
        input->Inputs.push_back(interact);
        // Half look at their box, half past it: focus changes are not the common case.
        input->LookPosition = at + Vec3(k % 2 ? 0.0f : 0.4f, 0.0f, 1.0f);
        auto* sender = avatar->AddComponent<InteractionSenderController>();
        sender->RayOrigin = avatar->transform();
        sender->RayLength = 3.0f;
        // A quarter of the rays have thickness. Those are even values of k, so they belong to the
        // avatars that look to the side.
        sender->RayThickness = k % 4 == 0 ? 0.05f : 0.0f;
        avatar->SetActive(true);
        senders.push_back(sender);
    }
    // One frame runs before the timing starts, so work done once on a first frame is not counted.
    stage.world->StepFrames(1);
    // One iteration is 100 probes, and the world is not stepped between iterations.
    for (auto _ : state)
        for (InteractionSenderController* s : senders) s->Probe();
}
BENCHMARK(BM_Senders)->Unit(benchmark::kMicrosecond);

// 1000 countdowns of long sections, one frame each iteration.
void BM_Countdowns(benchmark::State& state) {
    Stage stage;
    for (int k = 0; k < 1000; ++k) {
        auto* t = GameObject::Create("Timer")->AddComponent<ObjectTimerController>();
        // One section of length 1e6 is far more than a run gets through at 0.02 a frame, so the
        // loop measures counting and not the change of sections.
        t->Sequence.push_back({"Hold", 1e6f, {}});
        t->StartTimer();
    }
    for (auto _ : state) stage.world->Step();
}
BENCHMARK(BM_Countdowns)->Unit(benchmark::kMicrosecond);

// The same frame without timers, to subtract.
void BM_EmptyFrame(benchmark::State& state) {
    // One countdown costs the time of BM_Countdowns less this one, divided by 1000.
    Stage stage;
    for (auto _ : state) stage.world->Step();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// This defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
