// One headless level as the scripted player plays it, frame by frame: what a frame costs on
// the main thread, and what the frames cost that apply a saber cut (in lockstep the frame
// after a request waits for the cut's jobs, so their share shows here).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Registration.h"
#include "autoplay/ScriptedPlayer.h"
#include "autoplay/Slices.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace sd::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Sees the frames in which a cut is applied.
struct CutSeen final : log::Listener {
    bool now = false;
    void OnLine(log::Level, std::string_view text) override { now |= text == "Slice finished!"; }
};

void BM_HeadlessLevel(benchmark::State& state) {
    constexpr int kFrames = 3000;
    log::SetConsole(false);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("sd-headless-level-" + std::to_string(getpid()));
    Assets::SetRoots({SD_CONTENT_DIR, SD_BAKED_DIR});
    app::RegisterAllTypes();
    app::Options options;
    options.headless = true;
    options.fixedDt = 0.016f;
    std::vector<double> frames, cutFrames;
    for (auto _ : state) {
        World world(WorldSettings{.fixedFrameTime = 0.016f, .lockstep = true});
        if (!app::StartServices(world, options, data)) {
            state.SkipWithError("the engine services did not start");
            return;
        }
        world.Scenes().LoadSceneFile(std::filesystem::path(SD_CONTENT_DIR) / "scenes/CutTest.json",
                                     LoadSceneMode::Single);
        autoplay::ScriptedPlayer player({.seed = 1}, autoplay::StandardSlices());
        CutSeen cut;
        log::AddListener(&cut);
        for (int i = 0; i < kFrames; ++i) {
            cut.now = false;
            const auto start = Clock::now();
            player.Tick();
            world.Step();
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            frames.push_back(ms);
            if (cut.now)
                cutFrames.push_back(ms);
        }
        log::RemoveListener(&cut);
        world.Scenes().UnloadAll();
        app::StopServices(world);
    }
    std::filesystem::remove_all(data);
    state.counters["frame_median_ms"] = Percentile(frames, 0.5);
    state.counters["frame_p95_ms"] = Percentile(frames, 0.95);
    state.counters["cut_frames"] = static_cast<double>(cutFrames.size()) / state.iterations();
    state.counters["cut_frame_median_ms"] = Percentile(cutFrames, 0.5);
    state.counters["cut_frame_max_ms"] = Percentile(cutFrames, 1.0);
}
BENCHMARK(BM_HeadlessLevel)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sd::bench

BENCHMARK_MAIN();
