#pragma once
// The write sequence shared by the crash writer and the crash test. Write w (1-based) puts
// round number (w - 1) / kKeys + 1 under key (w - 1) % kKeys, so after W completed writes
// key k holds the number of times it has been written: ceil((W - k) / kKeys), or is absent.
// The kinds are mixed so every kind of write is killed somewhere.

#include <cstdint>
#include <string>

#include "platform/prefs/PrefStore.h"

namespace sd::test::crash {

inline constexpr int kKeys = 5;
inline const char* const kKeyNames[kKeys] = {"k0", "k1", "t2", "f3", "k4"};

// Number of times key k has been written after `writes` completed writes.
inline std::int64_t TimesWritten(std::int64_t writes, int k) {
    return writes > k ? (writes - k - 1) / kKeys + 1 : 0;
}

// Performs write number `w`.
[[nodiscard]] inline bool DoWrite(PrefStore& store, std::int64_t w) {
    const int k = static_cast<int>((w - 1) % kKeys);
    const auto round = static_cast<std::int32_t>((w - 1) / kKeys + 1);
    switch (k) {
        case 2:
            return store.SetString(kKeyNames[k], "round " + std::to_string(round));
        case 3:
            return store.SetFloat(kKeyNames[k], static_cast<float>(round));
        default:
            return store.SetInt(kKeyNames[k], round);
    }
}

// The round number key k holds (0 when absent); -1 when it holds something no write made.
inline std::int64_t StoredRound(const PrefStore& store, int k) {
    const char* key = kKeyNames[k];
    if (!store.HasKey(key))
        return 0;
    switch (k) {
        case 2: {
            const std::string text = store.GetString(key, "?");
            if (text.rfind("round ", 0) != 0)
                return -1;
            return std::stoll(text.substr(6));
        }
        case 3:
            return static_cast<std::int64_t>(store.GetFloat(key, -1.0f));
        default:
            return store.GetInt(key, -1);
    }
}

}  // namespace sd::test::crash
