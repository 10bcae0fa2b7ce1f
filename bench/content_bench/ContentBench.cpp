// Loading scenes the content tools never meant to make: one object carrying many canvases,
// and a chain of objects nested many levels deep. Each figure is the text's build into a
// live scene plus the first frame of the UI layer; the unload is outside the timing.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace {

std::string ManyCanvases(int count) {
    std::string text = R"({"objects": [{"name": "Hud", "components": [)";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ",";
        text += R"({"type": "Canvas", "fields": {"sortOrder": )" + std::to_string(i % 7) + "}}";
    }
    return text + "]}]}";
}

std::string Nested(int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "Level", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

void LoadAndFirstFrame(benchmark::State& state, const std::string& text) {
    sd::log::SetConsole(false);
    sd::World world(sd::WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f});
    sd::RegisterCoreTypes();
    sd::RegisterUiTypes();
    sd::Screen::width = 1080;
    sd::Screen::height = 1920;
    sd::UiSystem ui;
    ui.SetPointerSource(nullptr);
    ui.SetDrawSink(nullptr);
    world.AddSystem(&ui);
    for (auto _ : state) {
        sd::Scene* scene = world.Scenes().LoadSceneFromText(text, "Bench");
        world.Step();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        world.Scenes().UnloadAll();
        state.ResumeTiming();
    }
    world.RemoveSystem(&ui);
}

void BM_CanvasesOnOneObject(benchmark::State& state) {
    LoadAndFirstFrame(state, ManyCanvases(static_cast<int>(state.range(0))));
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CanvasesOnOneObject)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NestedChildren(benchmark::State& state) {
    LoadAndFirstFrame(state, Nested(static_cast<int>(state.range(0))));
    state.counters["levels"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_NestedChildren)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
