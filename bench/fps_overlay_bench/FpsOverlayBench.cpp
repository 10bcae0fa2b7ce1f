// What the frame-rate overlay costs a frame: 10,000 frames of a headless world whose only
// content is the overlay in detail mode (the rate label changes every frame, the count and
// the range once a second), against the same world with the overlay hidden. The UI system
// lays out and builds its draw list each frame as in the game; nothing is drawn. Frame
// times vary from 1/50 to 1/70 s so the labels change. Counters: median and 99th percentile
// of one frame, in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "flow/FPS.h"
#include "flow/GameScript.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 10000;

// The overlay as the main scene carries it, on a canvas of its own.
constexpr const char* kOverlayScene = R"({"objects": [{"name": "MainCanvas", "components": [
  {"type": "RectTransform"}, {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920]}}],
 "children": [{"name": "FpsOverlay", "active": false, "components": [
   {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
     "anchoredPosition": [-24, -24], "sizeDelta": [260, 140]}},
   {"type": "FPS", "fields": {"showDetail": true, "everySecondText": {"ref": "s"},
     "everyFrameText": {"ref": "f"}, "detailsText": {"ref": "d"}}}],
  "children": [
   {"id": "s", "name": "FpsSecond", "components": [{"type": "RectTransform", "fields": {
     "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [0, 44]}},
     {"type": "Text", "fields": {"fontSize": 36, "alignment": "UpperRight", "raycastTarget": false}}]},
   {"id": "f", "name": "FpsFrame", "components": [{"type": "RectTransform", "fields": {
     "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [0, -46],
     "sizeDelta": [0, 44]}},
     {"type": "Text", "fields": {"fontSize": 36, "alignment": "UpperRight", "raycastTarget": false}}]},
   {"id": "d", "name": "FpsDetails", "components": [{"type": "RectTransform", "fields": {
     "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [0, -92],
     "sizeDelta": [0, 44]}},
     {"type": "Text", "fields": {"fontSize": 36, "alignment": "UpperRight", "raycastTarget": false}}]}
  ]}]}]})";

double Percentile(std::vector<double>& us, double fraction) {
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(us.size() - 1));
    std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(at), us.end());
    return us[at];
}

void RunFrames(benchmark::State& state, bool overlayShown) {
    sd::log::SetConsole(false);
    sd::RegisterCoreTypes();
    sd::RegisterUiTypes();
    sd::flow::RegisterFlowTypes();
    sd::Screen::width = 540;
    sd::Screen::height = 960;
    sd::World world;
    sd::UiSystem ui;
    ui.SetPointerSource(nullptr);
    ui.SetDrawSink([](const sd::UiDrawList&) {});
    world.AddSystem(&ui);
    if (!world.Scenes().LoadSceneFromText(kOverlayScene, "FpsBench")) {
        state.SkipWithError("the overlay scene did not load");
        return;
    }
    sd::GameObject* canvas = sd::GameObject::Find("MainCanvas");
    canvas->transform()->Find("FpsOverlay")->gameObject()->SetActive(overlayShown);

    std::vector<double> us;
    us.reserve(kFrames);
    for (auto _ : state) {
        us.clear();
        for (int i = 0; i < kFrames; ++i) {
            const float seconds = 1.0f / static_cast<float>(50 + i % 21);
            const auto t0 = Clock::now();
            world.Step(seconds);
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    state.counters["frame_median_us"] = Percentile(us, 0.5);
    state.counters["frame_p99_us"] = Percentile(us, 0.99);
    state.SetItemsProcessed(state.iterations() * kFrames);
    world.Scenes().UnloadAll();
    world.RemoveSystem(&ui);
    sd::log::SetConsole(true);
}

void BM_DetailFrames_overlay(benchmark::State& state) {
    RunFrames(state, true);
}
void BM_DetailFrames_hidden(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_DetailFrames_overlay)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailFrames_hidden)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
