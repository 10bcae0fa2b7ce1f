#pragma once
/// A tiny HTTP collector for tests: listens on 127.0.0.1 only, answers each POST with the
/// status it is told, and keeps the body lines it accepted. A post whose "X-Batch-Id" it has
/// stored before is answered 200 and not kept again, as a real collector drops a repeat. Its
/// loops are bounded and it stops by itself after `lifetime` even if a test forgets to.
/// Stopping and starting again keeps what it stored, like a collector that restarts.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sd::test {

class LoopbackCollector {
public:
    /// A free ephemeral port on 127.0.0.1 with nothing listening on it (yet).
    static int ReservePort();

    LoopbackCollector() = default;
    ~LoopbackCollector() { Stop(); }

    /// Starts listening on `port`; false when the port cannot be bound.
    bool Start(int port, std::chrono::seconds lifetime = std::chrono::seconds(20));
    /// Stops and closes every connection.
    void Stop();

    /// The next `count` posts are answered with `status` (and their lines not kept).
    void FailNext(int count, int status) { failNext_ = count, failStatus_ = status; }
    /// While set, posts are read but not answered (a collector that hangs).
    void SetHold(bool hold) { hold_ = hold; }
    /// The next `count` posts are stored but the connection closes before the answer, so the
    /// sender sees a failure and posts the batch again.
    void LoseAnswersOfNext(int count) { loseAnswers_ = count; }

    /// One stored post.
    struct Batch {
        std::string id;  ///< its "X-Batch-Id", empty when it had none
        std::vector<std::string> lines;
    };

    /// Body lines of the posts answered 200, in arrival order.
    std::vector<std::string> Lines() const;
    /// Posts stored, oldest first (each batch id once).
    std::vector<Batch> Batches() const;
    /// Posts read so far, answered or not.
    int Requests() const { return requests_.load(); }
    /// Posts that repeated a stored batch id.
    int Repeats() const { return repeats_.load(); }
    /// Waits up to `limit` for `ok` to hold; true when it did.
    template <typename F>
    static bool WaitFor(F ok, std::chrono::milliseconds limit = std::chrono::milliseconds(8000)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!ok()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    void Serve(std::chrono::steady_clock::time_point until);
    void Handle(int client, std::chrono::steady_clock::time_point until);

    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> failNext_{0};
    std::atomic<int> failStatus_{503};
    std::atomic<bool> hold_{false};
    std::atomic<int> loseAnswers_{0};
    std::atomic<int> requests_{0};
    std::atomic<int> repeats_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<Batch> batches_;
};

}  // namespace sd::test
