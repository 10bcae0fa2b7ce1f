// What the hub and the end screen cost: the hub's LoadData (sizing the save record's item
// arrays and filling every page) with the shipped catalogues on a new install and on a store
// that owns everything, and one frame of the end screen with the reward wheel swinging (CPU
// time of the whole frame: routines, layout, the draw list), and one frame of the tutorial
// level with its step's clip playing beside the same frame without a clip. Each iteration is timed
// alone; "median_us" is the median. Stores live on disk under $SD_BENCH_DIR when set, else the temp
// folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "flow/SceneLoader.h"
#include "meta/EndUI.h"
#include "meta/HubUI.h"
#include "meta/MetaTypes.h"
#include "meta/TutorLevel.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "meta/catalogue/Catalogues.h"
#include "persistence/SLS.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoSystem.h"
#include "platform/video/VideoTypes.h"
#include "platform/video/VideoWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace sd;
using Clock = std::chrono::steady_clock;

fs::path BenchRoot() {
    const char* dir = std::getenv("SD_BENCH_DIR");
    return dir && *dir ? fs::path(dir) : fs::temp_directory_path();
}

fs::path FreshDir() {
    std::string pattern = (BenchRoot() / "sd_meta_bench_XXXXXX").string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

bool OpenStore(const fs::path& dir) {
    auto opened = PrefStore::Open(dir);
    if (!opened)
        return false;
    PrefStore::SetCurrent(*std::move(opened.store));
    return true;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void ReportMedian(benchmark::State& state, std::vector<double>& seconds) {
    if (seconds.empty())
        return;
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
}

// The game's main scene and hub from the shipped content, headless, with the UI layer.
struct Game {
    World world{WorldSettings{.fixedFrameTime = 1.0f / 60.0f}};
    UiSystem ui;
    fs::path store = FreshDir();

    Game() {
        RegisterCoreTypes();
        RegisterRenderTypes();
        RegisterUiTypes();
        RegisterAnimTypes();
        RegisterAudioTypes();
        flow::RegisterFlowTypes();
        meta::RegisterCatalogueTypes();
        meta::RegisterMetaTypes();
        log::SetLevel(log::Level::Warning);
        persistence::SLS::ResetForTests();
        if (store.empty() || !OpenStore(store))
            PrefStore::SetCurrent(PrefStore::CreateInMemory());
        Assets::SetRoots({fs::path(SD_CONTENT_DIR), fs::path(SD_BAKED_DIR)});
        world.AddSystem(&ui);
        std::vector<std::string> scenes = {"Intro", "MainScene", "HUB", "TutorLevel"};
        for (int i = 1; i <= 30; ++i) scenes.push_back("Level_" + std::to_string(i));
        world.Scenes().SetBuildList(scenes);
        world.Scenes().LoadScene("MainScene", LoadSceneMode::Single);
        world.StepFrames(3);  // the main scene, then the hub, then its start
    }
    ~Game() {
        world.RemoveSystem(&ui);
        std::error_code ec;
        fs::remove_all(store, ec);
    }
};

// A store that owns, has bought and unlocked everything, with money and items equipped.
void FillStore() {
    PrefStore& s = PrefStore::Current();
    const std::int32_t weapons = meta::Catalogues::Count(meta::ItemType::Weapon);
    const std::int32_t colours = meta::Catalogues::Count(meta::ItemType::Color);
    const std::int32_t bodies = meta::Catalogues::Count(meta::ItemType::Body);
    bool ok = s.SetInt("9", 99999) && s.SetInt("8", weapons - 1) && s.SetInt("6", 1) &&
              s.SetInt("7", bodies - 1);
    for (int i = 0; i < weapons; ++i)
        ok =
            ok && s.SetInt("A13-" + std::to_string(i), 1) && s.SetInt("A3-" + std::to_string(i), i);
    for (int i = 0; i < colours; ++i)
        ok = ok && s.SetInt("A4-" + std::to_string(i), i) &&
             s.SetInt("A14-" + std::to_string(i), 100);
    for (int i = 0; i < bodies; ++i)
        ok = ok && s.SetInt("A5-" + std::to_string(i), i) &&
             s.SetInt("A15-" + std::to_string(i), 100);
    if (!ok)
        log::Error("meta bench: the filled store could not be written");
}

void LoadData(benchmark::State& state, bool filled) {
    Game game;
    if (!meta::HubUI::Instance) {
        state.SkipWithError("no hub screen in the hub scene");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = FreshDir();
        persistence::SLS::ResetForTests();
        if (dir.empty() || !OpenStore(dir)) {
            state.SkipWithError("no store");
            return;
        }
        if (filled)
            FillStore();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        meta::HubUI::Instance->LoadData();
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        state.PauseTiming();
        game.world.Step();  // the tiles LoadData replaced go at the end of the frame
        PrefStore::SetCurrent(PrefStore::CreateInMemory());
        std::error_code ec;
        fs::remove_all(dir, ec);
        state.ResumeTiming();
    }
    ReportMedian(state, times);
}

void BM_HubLoadDataFreshStore(benchmark::State& state) {
    LoadData(state, false);
}
BENCHMARK(BM_HubLoadDataFreshStore)->Iterations(40)->Unit(benchmark::kMicrosecond);

void BM_HubLoadDataFilledStore(benchmark::State& state) {
    LoadData(state, true);
}
BENCHMARK(BM_HubLoadDataFilledStore)->Iterations(40)->Unit(benchmark::kMicrosecond);

void BM_EndScreenFrameWheelSwinging(benchmark::State& state) {
    Game game;
    flow::SceneLoader::LoadLevel("Level_1", false);
    game.world.StepFrames(90);  // the load screen's second, then the level
    auto screen = Assets::Load<Template>("templates/LevelScreen.json");
    if (!screen || !flow::GameScript::Instance) {
        state.SkipWithError("no level or no level screen");
        return;
    }
    Instantiate(*screen);
    game.world.Step();
    meta::EndUI* end = meta::EndUI::Instance.Get();
    end->Show(true);
    game.world.StepFrames(130);  // the two seconds before the screen comes up
    if (!end->gameObject()->activeInHierarchy()) {
        state.SkipWithError("the end screen did not come up");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const double t0 = ThreadCpuSeconds();
        game.world.Step();
        times.push_back(ThreadCpuSeconds() - t0);
    }
    ReportMedian(state, times);
}
BENCHMARK(BM_EndScreenFrameWheelSwinging)->Iterations(600)->Unit(benchmark::kMicrosecond);

constexpr int kClipSide = 360;

// A clip the size of the tutorial's (360x360, 30 fps, 3 s) of a moving pattern.
std::shared_ptr<VideoClip> TutorialSizedClip(const fs::path& dir) {
    const fs::path file = dir / "tutor_bench.mkv";
    VideoWriter w;
    if (!w.Open(file, kClipSide, kClipSide, 30))
        return nullptr;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kClipSide) * kClipSide * 4);
    for (int f = 0; f < 90; ++f) {
        for (std::size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<std::uint8_t>((i / 4 + static_cast<std::size_t>(f) * 7) % 251);
        if (!w.AddFrame(rgba.data()))
            return nullptr;
    }
    if (!w.Finish())
        return nullptr;
    return VideoClip::Open(file, "tutor_bench.mkv");
}

void TutorLevelFrame(benchmark::State& state, bool withClip) {
    Game game;
    RegisterVideoTypes();
    VideoSystem video;
    game.world.AddSystem(&video);
    flow::SceneLoader::LoadCurrentLevel();  // a fresh store plays the tutorial level
    game.world.StepFrames(90);
    meta::TutorLevel* tutor = meta::TutorLevel::Instance.Get();
    if (!tutor) {
        state.SkipWithError("no tutorial in the tutorial level");
        game.world.RemoveSystem(&video);
        return;
    }
    std::shared_ptr<VideoClip> clip = withClip ? TutorialSizedClip(game.store) : nullptr;
    if (withClip && !clip) {
        state.SkipWithError("no clip could be written");
        game.world.RemoveSystem(&video);
        return;
    }
    tutor->clips = {clip, clip, clip};
    if (!withClip)
        tutor->clips.clear();
    tutor->NextStep(combat::TutorLevelStep::Move);
    game.world.StepFrames(10);
    std::vector<double> times;
    for (auto _ : state) {
        const double t0 = ThreadCpuSeconds();
        game.world.Step();
        times.push_back(ThreadCpuSeconds() - t0);
    }
    ReportMedian(state, times);
    game.world.RemoveSystem(&video);
}

void BM_TutorLevelFrameClipPlaying(benchmark::State& state) {
    TutorLevelFrame(state, true);
}
BENCHMARK(BM_TutorLevelFrameClipPlaying)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_TutorLevelFrameNoClip(benchmark::State& state) {
    TutorLevelFrame(state, false);
}
BENCHMARK(BM_TutorLevelFrameNoClip)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
