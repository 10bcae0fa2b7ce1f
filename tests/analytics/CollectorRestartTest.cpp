// Analytics reach the collector through everything that can go wrong between them: a
// collector that refuses, answers 503, loses its answers, is killed and comes back, while the
// game itself is killed and restarted. Every event the game reported arrives, none is stored
// twice, and each run's events arrive in order.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "analytics/LoopbackCollector.h"

extern char** environ;

namespace sd {
namespace {

using test::LoopbackCollector;
using namespace std::chrono_literals;

// A reporter child: started on the queue, reading what it reported until it ends.
class Reporter {
public:
    Reporter(const std::filesystem::path& queue, const std::string& url, int run, int count) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        std::string exe = SD_ANALYTICS_REPORTER;
        std::string dir = queue.string();
        std::string u = url;
        std::string r = std::to_string(run);
        std::string c = std::to_string(count);
        char* argv[] = {exe.data(), dir.data(), u.data(), r.data(), c.data(), nullptr};
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~Reporter() {
        if (pid_ > 0)
            Kill();
    }

    // Waits (at most ten seconds) until the child has reported `count` events.
    bool WaitForReports(int count) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (Reported() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buf[4096];
                const ssize_t n = read(out_, buf, sizeof buf);
                if (n <= 0)
                    break;
                text_.append(buf, static_cast<std::size_t>(n));
            }
        }
        return Reported() >= count;
    }

    // Kills the child and returns how many events it had reported.
    int Kill() {
        kill(pid_, SIGKILL);
        return Collect(nullptr);
    }
    // Waits for the child to end by itself; its exit code goes to `code`.
    int Wait(int* code) { return Collect(code); }

private:
    int Collect(int* code) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out_, buf, sizeof buf)) > 0)
            text_.append(buf, static_cast<std::size_t>(n));
        close(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (code)
            *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return Reported();
    }
    // A cut-off last line is not a completed report.
    int Reported() const { return static_cast<int>(std::count(text_.begin(), text_.end(), '\n')); }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;
};

TEST(CollectorRestart, EveryEventArrivesOnceAndInOrderThroughKillsOnBothSides) {
    for (const char* var :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        unsetenv(var);
    }
    const std::filesystem::path queue = std::filesystem::path(SD_BINARY_DIR) / "test-data" /
                                        "analytics" / ("restart-" + std::to_string(getpid()));
    std::filesystem::remove_all(queue);
    const int port = LoopbackCollector::ReservePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/collect";
    std::map<int, int> reported;  // run -> events it reported before it ended

    // Run 1: nothing listens; the game is killed while its posts are refused.
    {
        Reporter game(queue, url, 1, 200);
        ASSERT_TRUE(game.WaitForReports(20));
        reported[1] = game.Kill();
    }
    // Run 2: the collector answers 503 at first, then loses two answers after storing the
    // batches, then is killed; the game is killed a little later.
    LoopbackCollector collector;
    collector.FailNext(3, 503);
    ASSERT_TRUE(collector.Start(port, 30s));
    {
        Reporter game(queue, url, 2, 200);
        ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return collector.Requests() >= 4; }));
        collector.LoseAnswersOfNext(2);
        ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return collector.Requests() >= 7; }));
        collector.Stop();
        std::this_thread::sleep_for(60ms);
        reported[2] = game.Kill();
    }
    // Run 3: the collector is back; the game reports a few more and sends everything.
    ASSERT_TRUE(collector.Start(port, 30s));
    {
        Reporter game(queue, url, 3, 20);
        int code = -1;
        reported[3] = game.Wait(&code);
        EXPECT_EQ(code, 0);
    }
    collector.Stop();

    ASSERT_GT(reported[1], 0);
    ASSERT_GT(reported[2], 0);
    EXPECT_EQ(reported[3], 20);
    // The answers lost after storing made the game post those batches again, and the
    // collector recognised them by their id.
    EXPECT_GE(collector.Repeats(), 1);

    std::map<int, std::vector<int>> arrived;  // run -> event numbers, in arrival order
    std::set<std::string> ids;
    for (const auto& batch : collector.Batches()) {
        EXPECT_FALSE(batch.id.empty());
        EXPECT_TRUE(ids.insert(batch.id).second) << "batch " << batch.id << " stored twice";
        for (const std::string& line : batch.lines) {
            auto event = nlohmann::json::parse(line, nullptr, false);
            ASSERT_FALSE(event.is_discarded()) << line;
            arrived[event["parameters"]["run"].get<int>()].push_back(
                event["parameters"]["n"].get<int>());
        }
    }
    for (const auto& [run, count] : reported) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::vector<int>& got = arrived[run];
        // In order, each once, none missing: 0, 1, 2, ... up to at least the last one the
        // game reported (one more may have been on disk when it was killed).
        ASSERT_GE(got.size(), static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<int>(i));
    }
    std::filesystem::remove_all(queue);
}

}  // namespace
}  // namespace sd
