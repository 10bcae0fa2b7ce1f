#pragma once
/// Programming-error checks: a failed check logs the message with its place and aborts.
/// Bad data never reaches these; it is logged and skipped where it enters.

#include <thread>

namespace sd::detail {
[[noreturn]] void AssertFailed(const char* expr, const char* message, const char* file, int line);
/// The thread that created the world; set once at start-up.
void SetMainThread();
bool IsMainThread();
}  // namespace sd::detail

#define SD_ASSERT(expr, message)                                            \
    do {                                                                    \
        if (!(expr))                                                        \
            ::sd::detail::AssertFailed(#expr, message, __FILE__, __LINE__); \
    } while (0)

#ifndef NDEBUG
#define SD_ASSERT_MAIN_THREAD() SD_ASSERT(::sd::detail::IsMainThread(), "main thread only")
#else
#define SD_ASSERT_MAIN_THREAD() ((void)0)
#endif
