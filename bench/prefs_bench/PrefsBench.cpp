// What one persistent write costs the frame that makes it, and what the hub's first load costs
// on a new install. Each iteration is timed alone; "median_us" is the median of those times.
// The store lives under $SD_BENCH_DIR when set (to measure a real disk), else the temp folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "persistence/SArray.h"
#include "persistence/SData.h"
#include "persistence/SField.h"
#include "persistence/SLS.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path BenchRoot() {
    const char* dir = std::getenv("SD_BENCH_DIR");
    return dir && *dir ? fs::path(dir) : fs::temp_directory_path();
}

fs::path FreshDir() {
    std::string pattern = (BenchRoot() / "sd_prefs_bench_XXXXXX").string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// Installs a store on a fresh file and starts the key counter from 0.
bool InstallFreshStore(const fs::path& dir) {
    sd::persistence::SLS::ResetForTests();
    auto opened = sd::PrefStore::Open(dir);
    if (!opened)
        return false;
    sd::PrefStore::SetCurrent(*std::move(opened.store));
    return true;
}

void ReportMedian(benchmark::State& state, std::vector<double>& seconds) {
    if (seconds.empty())
        return;
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_SFieldWrite(benchmark::State& state) {
    const fs::path dir = FreshDir();
    if (dir.empty() || !InstallFreshStore(dir)) {
        state.SkipWithError("no store");
        return;
    }
    sd::persistence::SField<std::int32_t> money(50);
    std::vector<double> seconds;
    std::int32_t v = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        money.Value(++v);
        const auto t1 = Clock::now();
        seconds.push_back(Seconds(t0, t1));
        state.SetIterationTime(seconds.back());
    }
    ReportMedian(state, seconds);
    state.SetLabel(BenchRoot().string());
    sd::PrefStore::SetCurrent(nullptr);
    sd::persistence::SLS::ResetForTests();
    fs::remove_all(dir);
}
BENCHMARK(BM_SFieldWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LateInit40KeysFreshFile(benchmark::State& state) {
    const std::vector<std::int32_t> defaults(40, -1);
    std::vector<double> seconds;
    for (auto _ : state) {
        const fs::path dir = FreshDir();
        if (dir.empty() || !InstallFreshStore(dir)) {
            state.SkipWithError("no store");
            break;
        }
        {
            sd::persistence::SArray<std::int32_t> slots;
            const auto t0 = Clock::now();
            slots.LateInit(defaults);
            const auto t1 = Clock::now();
            seconds.push_back(Seconds(t0, t1));
            state.SetIterationTime(seconds.back());
            benchmark::DoNotOptimize(slots.Length());
        }
        sd::PrefStore::SetCurrent(nullptr);
        fs::remove_all(dir);
    }
    ReportMedian(state, seconds);
    state.SetLabel(BenchRoot().string());
    sd::persistence::SLS::ResetForTests();
}
BENCHMARK(BM_LateInit40KeysFreshFile)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Opening the store at start-up with `range(0)` values, on a clean file (range(1) = 0) or on
// the file and journal a run killed in the middle of its writes leaves (range(1) = 1), when
// the journal is checked before it is replayed.
void BM_OpenStore(benchmark::State& state) {
    const fs::path dir = FreshDir();
    const fs::path saved = dir / "saved";
    const fs::path run = dir / "run";
    const bool killed = state.range(1) != 0;
    {
        auto opened = sd::PrefStore::Open(saved);
        if (!opened) {
            state.SkipWithError("no store");
            return;
        }
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            if (!(*opened.store)->SetInt(std::to_string(i), static_cast<std::int32_t>(i))) {
                state.SkipWithError("write failed");
                return;
            }
        }
        if (killed) {
            // The file and its journal as they lie while the run still has them open.
            fs::create_directories(dir / "killed");
            for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal"})
                fs::copy_file(saved / name, dir / "killed" / name);
        }
    }
    const fs::path from = killed ? dir / "killed" : saved;
    std::vector<double> seconds;
    for (auto _ : state) {
        fs::remove_all(run);
        fs::copy(from, run);
        const auto t0 = Clock::now();
        auto opened = sd::PrefStore::Open(run);
        const auto t1 = Clock::now();
        if (!opened || (*opened.store)->Keys().size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the store did not open with every value");
            break;
        }
        seconds.push_back(Seconds(t0, t1));
        state.SetIterationTime(seconds.back());
    }
    ReportMedian(state, seconds);
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenStore)
    ->ArgsProduct({{100, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
