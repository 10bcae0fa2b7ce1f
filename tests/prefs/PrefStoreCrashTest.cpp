// A game killed while it writes the store loses at most the write in flight: a writer process
// is killed with SIGKILL at random moments, over and over, and after each kill the file must
// open cleanly with every write the writer had seen complete.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "prefs/CrashSequence.h"
#include "prefs/RawDb.h"
#include "prefs/TempDir.h"

extern char** environ;

namespace sd {
namespace {

namespace fs = std::filesystem;
using namespace test::crash;

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

struct WriterRun {
    std::int64_t lastReported = 0;  // the last write number the writer saw complete; 0 = none
    bool killed = false;
    int exitCode = -1;
};

// Starts the writer on `dir`, kills it after `delay`, and collects what it reported.
WriterRun RunAndKill(const fs::path& dir, std::chrono::microseconds delay) {
    WriterRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string exe = SD_CRASH_WRITER;
    std::string arg = dir.string();
    char* argv[] = {exe.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);

    // Read everything the writer got out before it died; a cut-off last line is not a
    // completed report.
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::size_t end = text.rfind('\n');
    if (end != std::string::npos && end > 0) {
        const std::size_t nl = text.rfind('\n', end - 1);
        const std::size_t start = nl == std::string::npos ? 0 : nl + 1;
        run.lastReported = std::stoll(text.substr(start, end - start));
    }
    return run;
}

TEST(PrefStoreCrash, AKilledWriterLosesAtMostTheWriteInFlight) {
    const unsigned seed = static_cast<unsigned>(EnvInt("SD_CRASH_SEED", std::random_device{}()));
    const int rounds = EnvInt("SD_CRASH_ROUNDS", 40);
    std::printf("crash test seed %u (rerun with SD_CRASH_SEED=%u)\n", seed, seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 rng(seed);
    // From before the writer has opened the file to well into its writing.
    std::uniform_int_distribution<int> delayUs(0, 25000);

    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    std::int64_t committed = 0;  // writes on disk after the previous kill
    int roundsWithWrites = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        const WriterRun run = RunAndKill(dir.path(), std::chrono::microseconds(delayUs(rng)));
        ASSERT_TRUE(run.killed) << "the writer stopped by itself with code " << run.exitCode;

        log::Capture cap;
        {
            auto opened = PrefStore::Open(dir.path());
            ASSERT_EQ(opened.status, PrefOpenStatus::Opened) << opened.store.error();
            EXPECT_EQ(cap.CountLevel(log::Level::Error), 0);
            // The stored values must be exactly the state after some number of writes.
            std::int64_t writes = 0;
            for (int k = 0; k < kKeys; ++k) writes += StoredRound(**opened.store, k);
            for (int k = 0; k < kKeys; ++k) {
                ASSERT_EQ(StoredRound(**opened.store, k), TimesWritten(writes, k))
                    << "key " << kKeyNames[k] << " after " << writes << " writes";
            }
            // Nothing the writer saw complete is lost; at most the one in flight went in.
            const std::int64_t floor = std::max(committed, run.lastReported);
            EXPECT_GE(writes, floor);
            EXPECT_LE(writes, floor + 1);
            if (writes > committed)
                ++roundsWithWrites;
            committed = writes;
        }
        if (fs::exists(file)) {
            ASSERT_EQ(test::RawQuery(file, "PRAGMA integrity_check"), "ok");
        }
        for (const auto& e : fs::directory_iterator(dir.path())) {
            ASSERT_EQ(e.path().filename().string().find("broken"), std::string::npos);
        }
    }
    std::printf("%lld writes survived %d kills; %d rounds wrote something\n",
                static_cast<long long>(committed), rounds, roundsWithWrites);
    EXPECT_GT(roundsWithWrites, 0) << "no kill ever landed while writing";
}

}  // namespace
}  // namespace sd
