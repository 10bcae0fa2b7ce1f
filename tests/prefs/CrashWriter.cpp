// Writes the crash sequence into the store in the given folder until it is killed, reporting
// each completed write's number on stdout the moment the store returns. It continues from
// whatever the store holds, so successive writers make one long sequence.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"
#include "prefs/CrashSequence.h"

int main(int argc, char** argv) {
    using namespace sd::test::crash;
    if (argc < 2)
        return 2;
    auto opened = sd::PrefStore::Open(argv[1]);
    if (!opened)
        return 3;
    if (opened.status != sd::PrefOpenStatus::Opened)
        return 4;
    sd::PrefStore& store = **opened.store;

    std::int64_t done = 0;
    for (int k = 0; k < kKeys; ++k) done += StoredRound(store, k);

    // Never outlive a test that lost track of us.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (std::int64_t w = done + 1; std::chrono::steady_clock::now() < deadline; ++w) {
        if (!DoWrite(store, w))
            return 5;
        char line[32];
        const int n = std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(w));
        if (write(STDOUT_FILENO, line, static_cast<std::size_t>(n)) != n)
            return 6;
    }
    return 0;
}
