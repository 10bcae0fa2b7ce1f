/*
 * Logs and aborts on failed checks, and remembers which thread is the main one.
 */
#include "platform/core/Assert.h"

#include <atomic>
#include <cstdlib>

#include "platform/core/Log.h"

namespace sd::detail {
namespace {
std::atomic<std::thread::id> gMainThread{};
}

void AssertFailed(const char* expr, const char* message, const char* file, int line) {
    log::Error("Assertion failed: {} ({}) at {}:{}", message, expr, file, line);
    std::abort();
}

void SetMainThread() {
    gMainThread.store(std::this_thread::get_id());
}

bool IsMainThread() {
    auto id = gMainThread.load();
    // A default id means SetMainThread has not run yet; until then any thread passes.
    return id == std::thread::id{} || id == std::this_thread::get_id();
}

}  // namespace sd::detail
