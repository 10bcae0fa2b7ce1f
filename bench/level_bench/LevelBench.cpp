// The cost of the last level as a player meets it: "Level_30" beside the main scene, five bots
// behind their walls, played by the scripted player for 5,000 frames of 16 ms. Reported:
// main-thread CPU per frame (everything the frame runs: physics, animation, scripts, the UI,
// the headless renderer), median and 99th percentile in milliseconds, for the frames that apply
// a cut and for all the others apart, and how many of each there were.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/Registration.h"
#include "autoplay/ScriptedPlayer.h"
#include "autoplay/Slices.h"
#include "flow/SceneLoader.h"
#include "persistence/SLS.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace sd {
namespace {

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Notices the slicer's line for a cut applied in this frame.
class CutWatch final : public log::Listener {
public:
    void OnLine(log::Level, std::string_view text) override {
        if (text.starts_with("Cut "))
            cut = true;
    }
    bool cut = false;
};

void BM_Level30(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("sd-level-bench-" + std::to_string(getpid()));
    std::vector<double> plain, cuts;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        log::SetLevel(log::Level::Warning);
        Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content",
                          std::filesystem::path(SD_BINARY_DIR) / "content"});
        app::RegisterAllTypes();
        World world(
            WorldSettings{.fixedFrameTime = 0.016f, .fixedDeltaTime = 0.016f, .lockstep = true});
        app::Options options;
        options.headless = true;
        options.setPrefs = {{"16", "1"}, {"8", "0"}};
        if (!app::StartServices(world, options, dir)) {
            state.SkipWithError("the game's services did not start");
            return;
        }
        persistence::SLS::ResetForTests();
        if (!world.Scenes().LoadBuildList(std::filesystem::path(SD_SOURCE_DIR) /
                                          "content/build.json")) {
            state.SkipWithError("no build list");
            return;
        }
        flow::SceneLoader::StartScene = "Level_30";
        world.Scenes().LoadScene("MainScene", LoadSceneMode::Single);
        autoplay::ScriptedPlayer player({.seed = 7}, autoplay::StandardSlices());
        CutWatch watch;
        log::AddListener(&watch);
        for (int frame = 0; frame < 5000; ++frame) {
            watch.cut = false;
            const double start = ThreadMs();
            player.Tick();
            world.Step();
            const double ms = ThreadMs() - start;
            (watch.cut ? cuts : plain).push_back(ms);
        }
        log::RemoveListener(&watch);
        world.Scenes().UnloadAll();
        world.Step();
        app::StopServices(world);
        flow::SceneLoader::StartScene.reset();
        persistence::SLS::ResetForTests();
    }
    std::filesystem::remove_all(dir);
    state.counters["median_ms"] = Percentile(plain, 0.5);
    state.counters["p99_ms"] = Percentile(plain, 0.99);
    state.counters["cut_median_ms"] = Percentile(cuts, 0.5);
    state.counters["cut_p99_ms"] = Percentile(cuts, 0.99);
    state.counters["frames"] = static_cast<double>(plain.size());
    state.counters["cut_frames"] = static_cast<double>(cuts.size());
}
BENCHMARK(BM_Level30)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sd

BENCHMARK_MAIN();
