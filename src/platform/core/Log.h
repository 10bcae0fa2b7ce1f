#pragma once
/// The game's log: info, warning and error lines to the console, to a file in the data
/// folder, and to any capture a test has open. Any thread.

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace sd::log {

/// How serious a line is; lines below the set level are dropped.
enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

/// One written line, as a capture keeps it.
struct Line {
    Level level = Level::Info;
    std::string text;
};

/// Writes one line at a level. Any thread.
void Write(Level level, std::string_view text);

/// Sets the lowest level that is written. Main thread, at start-up.
void SetLevel(Level level);
/// The lowest level that is written.
Level GetLevel();
/// Parses "debug", "info", "warning", "error" or "off"; false for anything else.
[[nodiscard]] bool ParseLevel(std::string_view name, Level& out);

/// Adds a file sink (appending); fails with the reason when it cannot open.
Result<> OpenFile(const std::filesystem::path& path);
/// Flushes and closes the file sink, if any.
void CloseFile();
/// Turns the console sink on or off (tests keep it on; benchmarks may turn it off).
void SetConsole(bool on);

template <typename... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
    if (GetLevel() <= Level::Debug)
        Write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <typename... A>
void Info(fmt::format_string<A...> f, A&&... a) {
    if (GetLevel() <= Level::Info)
        Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <typename... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
    if (GetLevel() <= Level::Warning)
        Write(Level::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <typename... A>
void Error(fmt::format_string<A...> f, A&&... a) {
    if (GetLevel() <= Level::Error)
        Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

/// Sees each line written on the main thread at Info or above, whatever the set level lets
/// through to the console: the run's event log and the scripted player read the game's own
/// lines here. Lines of worker threads are left out, since where they fall among the main
/// thread's lines changes from run to run. Called with the log's lock held: it must not log.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void OnLine(Level level, std::string_view text) = 0;
};
/// Adds or removes a listener. Main thread.
void AddListener(Listener* listener);
void RemoveListener(Listener* listener);

/// Keeps every line written while it lives (whatever the level), for tests to read.
/// Several captures may be open at once. Any thread.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    /// Every line so far, in write order.
    std::vector<Line> Lines() const;
    /// How many lines contain `text` (at `level`, or at any level when none is given).
    int Count(std::string_view text) const;
    int Count(Level level, std::string_view text) const;
    /// True when some line contains `text`.
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    /// Number of lines at a level.
    int CountLevel(Level level) const;
    /// Forgets the lines kept so far.
    void Clear();

    void Push(Level level, std::string_view text);  // called by the log

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sd::log
