// The in-game cut with the real job pool: the main thread's share of a cut (request, apply and
// the end-of-frame destruction) against the workers' (the mesh job, the collider items), on the
// code-built fighter at 10k, 40k and 160k triangles and on skinned tubes of 25, 100 and 400
// bones. Every figure is a median over fresh fighters (or over successive cuts).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "slicing/support/TestFighter.h"

namespace sd::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test::TestFighter;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One world with physics, stepped by hand; lockstep is off so that the slicer polls as it does
// in a windowed run and the frame that applies a cut is the one that sees the jobs done.
struct Stage {
    Stage() {
        log::SetConsole(false);
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        slicing::RegisterSlicingTypes();
        if (!Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"))
            std::fprintf(stderr,
                         "fighter_cut_bench: no layer table; physics keeps its built-in layers\n");
        world = std::make_unique<World>(
            WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f});
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("Bench");
        test::MakeFloor();
        Time::lockstep = false;
    }
    ~Stage() {
        physics.reset();
        world.reset();
        Physics::ResetSettings();
    }
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
};

struct CutFigures {
    std::vector<double> robslice, apply, destroy, meshJob, colliderItems, requestToDone, mainShare;
    void Report(benchmark::State& state) const {
        state.counters["robslice_main_ms"] = Median(robslice);
        state.counters["apply_main_ms"] = Median(apply);
        state.counters["destroy_main_ms"] = Median(destroy);
        state.counters["mesh_job_ms"] = Median(meshJob);
        state.counters["collider_items_ms"] = Median(colliderItems);
        state.counters["request_to_done_ms"] = Median(requestToDone);
        state.counters["main_ms"] = Median(mainShare);
        state.counters["workers"] = ThreadPool::Instance().WorkerCount();
    }
};

// Requests one cut and steps frames until it is applied; adds its figures. The frame just
// before the request is the baseline (the same fighter, its pieces and their physics); the
// workers get time to finish before the next frame, so the frame that applies the cut waits
// for nothing, and that frame less the apply and less the baseline is what the end-of-frame
// destruction (and the physics rebuilt for the new pieces) costs the main thread.
bool TimedCut(Stage& s, TestFighter& f, Vec3 normal, Vec3 point, double /*idleFrameMs*/,
              CutFigures& out) {
    const auto b0 = Clock::now();
    s.world->Step();
    const double baseline = Ms(b0, Clock::now());
    const int before = f.slicer->LastCutStats().cut;
    const auto r0 = Clock::now();
    f.slicer->SliceByMeshPlane(normal, point, {});
    const double robslice = Ms(r0, Clock::now());
    if (f.slicer->IsIdle())
        return false;
    for (int frames = 0; frames < 10 && f.slicer->LastCutStats().cut == before; ++frames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const auto f0 = Clock::now();
        s.world->Step();
        const double frame = Ms(f0, Clock::now());
        if (f.slicer->LastCutStats().cut != before) {
            const slicing::CutStats& st = f.slicer->LastCutStats();
            const double rest = std::max(0.0, frame - st.applyMainMs - baseline);
            out.robslice.push_back(robslice);
            out.apply.push_back(st.applyMainMs);
            out.destroy.push_back(rest);
            out.meshJob.push_back(st.meshJobMs);
            out.colliderItems.push_back(st.colliderItemsMs);
            out.requestToDone.push_back(st.requestToDoneMs);
            out.mainShare.push_back(robslice + st.applyMainMs + rest);
            return true;
        }
    }
    return false;
}

double IdleFrameMs(Stage& s) {
    std::vector<double> v;
    for (int i = 0; i < 9; ++i) {
        const auto t = Clock::now();
        s.world->Step();
        v.push_back(Ms(t, Clock::now()));
    }
    return Median(v);
}

// The plane of a named cut through the fighter as it stands.
struct Plane {
    Vec3 normal, point;
};
using CutOf = std::function<Plane(const TestFighter&)>;

Plane Across(const TestFighter& f, const char* a, const char* b, Vec3 normal) {
    const Vec3 pa = f.Bone(a)->position(), pb = f.Bone(b)->position();
    return {normal, (pa + pb) * 0.5f};
}

const CutOf kForearm = [](const TestFighter& f) {
    return Across(f, "LeftLowerArm", "LeftHand", {1, 0, 0});
};
const CutOf kWaist = [](const TestFighter& f) { return Across(f, "Spine", "Chest", {0, 1, 0}); };
const CutOf kTorsoDiagonal = [](const TestFighter& f) {
    return Across(f, "Chest", "UpperChest", {1, 1, 0.2f});
};

void FighterCut(benchmark::State& state, int triangles, const CutOf& cut, bool earlierPiece) {
    for (auto _ : state) {
        Stage s;
        const double idle = IdleFrameMs(s);
        CutFigures figures;
        for (int run = 0; run < 7; ++run) {
            test::FighterOptions o;
            o.triangles = triangles;
            TestFighter f = test::MakeFighter(o, {0, 0, 0});
            s.world->Step();
            CutFigures ignored;
            if (earlierPiece) {
                // First the forearm comes off; then a cut through the hand of that piece.
                const Plane first = Across(f, "LeftLowerArm", "LeftHand", {1, 0, 0});
                TimedCut(s, f, first.normal, first.point, idle, ignored);
                const Plane p{{1, 0, 0}, first.point + Vec3(0.08f, 0, 0)};
                TimedCut(s, f, p.normal, p.point, idle, figures);
            } else {
                const Plane p = cut(f);
                TimedCut(s, f, p.normal, p.point, idle, figures);
            }
            Object::Destroy(f.root);
            Object::Destroy(f.slicer->cutOffParts->gameObject());
            s.world->Step();
        }
        figures.Report(state);
    }
}

void SuccessiveCuts(benchmark::State& state) {
    for (auto _ : state) {
        Stage s;
        const double idle = IdleFrameMs(s);
        CutFigures figures;
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> u(-1, 1);
        test::FighterOptions o;
        TestFighter f = test::MakeFighter(o, {0, 0, 0});
        s.world->Step();
        for (int cut = 0; cut < 10; ++cut) {
            const Vec3 normal(u(rng), u(rng), u(rng));
            const Vec3 point(0.3f * u(rng), 1.0f + 0.5f * u(rng), 0.1f * u(rng));
            TimedCut(s, f, normal, point, idle, figures);
        }
        figures.Report(state);
        state.counters["cuts_applied"] = static_cast<double>(figures.apply.size());
    }
}

void TubeCut(benchmark::State& state) {
    const int bones = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Stage s;
        const double idle = IdleFrameMs(s);
        CutFigures figures;
        for (int run = 0; run < 7; ++run) {
            TestFighter t = test::MakeTube(bones);
            s.world->Step();
            TimedCut(s, t, {0, 1, 0.1f}, {0, 0.9f, 0}, idle, figures);
            Object::Destroy(t.root);
            Object::Destroy(t.slicer->cutOffParts->gameObject());
            s.world->Step();
        }
        figures.Report(state);
        state.counters["main_us_per_bone"] = Median(figures.mainShare) * 1000.0 / bones;
    }
}

void Register() {
    const struct {
        const char* name;
        const CutOf* cut;
        bool earlier;
    } cuts[] = {{"forearm", &kForearm, false},
                {"waist", &kWaist, false},
                {"torso_diagonal", &kTorsoDiagonal, false},
                {"earlier_piece", &kForearm, true}};
    for (int triangles : {10000, 40000, 160000})
        for (const auto& c : cuts)
            benchmark::RegisterBenchmark(
                ("FighterCut/" + std::string(c.name) + "/" + std::to_string(triangles / 1000) + "k")
                    .c_str(),
                [=](benchmark::State& st) { FighterCut(st, triangles, *c.cut, c.earlier); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SuccessiveCuts/10k/seed1234", SuccessiveCuts)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TubeCut", TubeCut)
        ->Arg(25)
        ->Arg(100)
        ->Arg(400)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace sd::bench

int main(int argc, char** argv) {
    sd::bench::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
