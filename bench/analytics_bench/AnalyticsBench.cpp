// What reporting a level play costs the frame that reports it: 1000 plays, each a
// LevelStart and a LevelEnd through AnalyticsHelper, timed call by call. The counters are
// the median and the 99th percentile of one call, in microseconds; a figure over 1000 would
// mean the writing belongs on the job pool. "jsonl" writes the run's record to a real file
// (under $SD_BENCH_DIR when set, else the temp folder); "no_backend" is the helper alone.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/AnalyticsHelper.h"
#include "persistence/SLS.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/JsonLinesBackend.h"
#include "platform/analytics/SocialClient.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using sd::flow::AnalyticsHelper;
using sd::flow::FinishResult;

constexpr int kPlays = 1000;

fs::path FreshDir() {
    const char* root = std::getenv("SD_BENCH_DIR");
    const fs::path base = root && *root ? fs::path(root) : fs::temp_directory_path();
    std::string pattern = (base / "sd_analytics_bench_XXXXXX").string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

double Percentile(std::vector<double>& us, double fraction) {
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(us.size() - 1));
    std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(at), us.end());
    return us[at];
}

template <typename F>
void Time(std::vector<double>& us, F&& call) {
    const auto t0 = Clock::now();
    call();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
}

void RunPlays(benchmark::State& state, bool toFile) {
    sd::log::SetConsole(false);
    sd::persistence::SLS::ResetForTests();
    sd::PrefStore::SetCurrent(sd::PrefStore::CreateInMemory());
    const fs::path dir = toFile ? FreshDir() : fs::path();
    if (toFile && dir.empty()) {
        state.SkipWithError("no folder for the record");
        return;
    }
    std::shared_ptr<sd::AnalyticsBackend> backend;
    if (toFile)
        backend = std::make_shared<sd::JsonLinesBackend>(dir / sd::JsonLinesBackend::kFileName);
    sd::AnalyticsClient::Instance().SetBackend(backend);
    sd::SocialClient::Instance().SetBackend(backend);

    std::vector<double> starts, ends;
    for (auto _ : state) {
        starts.clear();
        ends.clear();
        for (int i = 0; i < kPlays; ++i) {
            Time(starts, [] { AnalyticsHelper::LevelStart(); });
            Time(ends, [i] {
                AnalyticsHelper::LevelEnd(i % 3 ? FinishResult::Win : FinishResult::Lose,
                                          i % 3 ? 100 : 40);
            });
        }
    }
    state.counters["start_median_us"] = Percentile(starts, 0.5);
    state.counters["start_p99_us"] = Percentile(starts, 0.99);
    state.counters["end_median_us"] = Percentile(ends, 0.5);
    state.counters["end_p99_us"] = Percentile(ends, 0.99);
    state.SetItemsProcessed(state.iterations() * kPlays * 2);

    sd::AnalyticsClient::Instance().SetBackend(nullptr);
    sd::SocialClient::Instance().SetBackend(nullptr);
    sd::PrefStore::SetCurrent(nullptr);
    sd::persistence::SLS::ResetForTests();
    if (!dir.empty())
        fs::remove_all(dir);
    sd::log::SetConsole(true);
}

void BM_LevelPlays_jsonl(benchmark::State& state) {
    RunPlays(state, true);
}
void BM_LevelPlays_no_backend(benchmark::State& state) {
    RunPlays(state, false);
}
BENCHMARK(BM_LevelPlays_jsonl)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelPlays_no_backend)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
