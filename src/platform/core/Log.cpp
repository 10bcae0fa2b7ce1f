/*
 * Sends each line to three kinds of reader: captures get it unfiltered, listeners get main-thread
 * lines from Info to Error, and the spdlog logger gets it when it reaches the set level. One
 * shared object holds these behind a mutex, with the level as an atomic beside it. Changing the
 * file or console rebuilds the logger from the sinks still wanted. Locks nest one way: Write holds
 * the log's mutex while Push takes the capture's own.
 */
#include "platform/core/Log.h"

#include "platform/core/Assert.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace sd::log {
namespace {

struct Sinks {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    std::shared_ptr<spdlog::logger> logger;
    // Not owned: a capture takes itself out in its destructor, while a listener needs
    // RemoveListener before it dies.
    std::vector<Capture*> captures;
    std::vector<Listener*> listeners;
    bool consoleOn = true;

    Sinks() {
        console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        logger = std::make_shared<spdlog::logger>("main", console);
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::warn);
    }
    // The caller must hold the mutex, since Write uses the logger under it. The pattern is set
    // again because a newly added file sink would otherwise keep spdlog's default layout, and the
    // trace level leaves filtering to gLevel. With the console off and no file, the logger has no
    // sinks and prints nothing.
    void Rebuild() {
        std::vector<spdlog::sink_ptr> list;
        if (consoleOn)
            list.push_back(console);
        if (file)
            list.push_back(file);
        logger = std::make_shared<spdlog::logger>("main", list.begin(), list.end());
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::info);
    }
};

Sinks& Get() {
    static Sinks* sinks = new Sinks();  // lives to the very end: workers may log at exit
    return *sinks;
}

std::atomic<int> gLevel{static_cast<int>(Level::Info)};

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        case Level::Off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

void Write(Level level, std::string_view text) {
    Sinks& s = Get();
    std::lock_guard lock(s.mutex);
    for (Capture* c : s.captures) c->Push(level, text);
    // The mutex is not recursive and is still held here, so a listener must not even call GetLevel
    // from OnLine.
    if (!s.listeners.empty() && level >= Level::Info && level != Level::Off &&
        detail::IsMainThread())
        for (Listener* l : s.listeners) l->OnLine(level, text);
    if (static_cast<int>(level) >= gLevel.load(std::memory_order_relaxed))
        s.logger->log(ToSpd(level), "{}", text);
}

void AddListener(Listener* listener) {
    Sinks& s = Get();
    std::lock_guard lock(s.mutex);
    s.listeners.push_back(listener);
}

void RemoveListener(Listener* listener) {
    Sinks& s = Get();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(std::remove(s.listeners.begin(), s.listeners.end(), listener),
                      s.listeners.end());
}

void SetLevel(Level level) {
    gLevel.store(static_cast<int>(level));
}
// The logging templates ask this before formatting. With the level at Error and a listener added
// it gives Info, so a main-thread Info line is formatted and reaches the listener, then Write
// keeps it from the sinks because 1 is below 3.
Level GetLevel() {
    // Captures see every line, so nothing is filtered before Write while one is open;
    // listeners see info and above whatever the console shows.
    Sinks& s = Get();
    const auto set = static_cast<Level>(gLevel.load(std::memory_order_relaxed));
    {
        std::lock_guard lock(s.mutex);
        if (!s.captures.empty())
            return Level::Debug;
        if (!s.listeners.empty() && set > Level::Info)
            return Level::Info;
    }
    return set;
}

// The match is exact and lower-case; `out` keeps its old value when nothing matches.
bool ParseLevel(std::string_view name, Level& out) {
    static const std::pair<std::string_view, Level> names[] = {{"debug", Level::Debug},
                                                               {"info", Level::Info},
                                                               {"warning", Level::Warning},
                                                               {"error", Level::Error},
                                                               {"off", Level::Off}};
    for (auto& [n, l] : names) {
        if (n == name) {
            out = l;
            return true;
        }
    }
    return false;
}

Result<> OpenFile(const std::filesystem::path& path) {
    Sinks& s = Get();
    try {
        // Opened before the log's state is touched, so a failure leaves the earlier file and
        // logger in use. False means append.
        auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false);
        std::lock_guard lock(s.mutex);
        s.file = file;
        s.Rebuild();
        return Ok();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

void CloseFile() {
    Sinks& s = Get();
    std::lock_guard lock(s.mutex);
    if (!s.file)
        return;
    s.logger->flush();
    // The logger still shares the sink, so the file is let go only when Rebuild replaces the
    // logger.
    s.file.reset();
    s.Rebuild();
}

void SetConsole(bool on) {
    Sinks& s = Get();
    std::lock_guard lock(s.mutex);
    s.consoleOn = on;
    s.Rebuild();
}

struct Capture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

// The state exists before the capture is registered, as another thread's Write may call Push at
// once.
Capture::Capture() : state_(std::make_unique<State>()) {
    Sinks& s = Get();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

Capture::~Capture() {
    {
        Sinks& s = Get();
        std::lock_guard lock(s.mutex);
        // Write holds this same lock while pushing, so after the removal no thread is still inside
        // Push and the state can be freed.
        s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
    }
}

void Capture::Push(Level level, std::string_view text) {
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back({level, std::string(text)});
}

std::vector<Line> Capture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

// Counts lines, not occurrences: a line holding `text` twice adds one, and an empty `text` matches
// each line.
int Capture::Count(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(
        std::count_if(state_->lines.begin(), state_->lines.end(),
                      [&](const Line& l) { return l.text.find(text) != std::string::npos; }));
}

int Capture::Count(Level level, std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(
        state_->lines.begin(), state_->lines.end(),
        [&](const Line& l) { return l.level == level && l.text.find(text) != std::string::npos; }));
}

int Capture::CountLevel(Level level) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->lines.begin(), state_->lines.end(),
                                          [&](const Line& l) { return l.level == level; }));
}

void Capture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace sd::log
