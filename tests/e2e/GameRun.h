#pragma once
// Runs the game binary and reads what it leaves in its data folder, for the whole-game tests.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sd::e2e {

struct GameRun {
    int exitCode = -1;
    /// Console output, stdout and stderr together.
    std::string output;
};

/// Runs `saberduel ARGS` (after `prefix`, a wrapper such as xvfb-run) and waits for it.
inline GameRun RunGame(const std::string& args, const std::string& prefix = "") {
    const std::string cmd = prefix + std::string(SD_GAME_BINARY) + " " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/// A data folder of this test process that does not exist yet; removed when it goes.
class FreshDir {
public:
    explicit FreshDir(const std::string& tag)
        : path_(std::filesystem::temp_directory_path() /
                ("sd-e2e-" + tag + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
    }
    ~FreshDir() { std::filesystem::remove_all(path_); }
    FreshDir(const FreshDir&) = delete;
    FreshDir& operator=(const FreshDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    /// Writes a file in the folder (made first) and returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(path_);
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

/// A log line without its time and level ("[18:00:05.941] [info] ").
inline std::string Message(const std::string& line) {
    std::size_t at = line.find("] ");
    if (at == std::string::npos || line[0] != '[')
        return line;
    at = line.find("] ", at + 2);
    return at == std::string::npos ? line : line.substr(at + 2);
}

/// Every non-empty line of `output` without its time and level.
inline std::vector<std::string> Messages(const std::string& output) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(output)) out.push_back(Message(line));
    return out;
}

/// The first line where two texts differ, for a failure to point at; empty when none does.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    const std::vector<std::string> la = Lines(a), lb = Lines(b);
    for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "(none)";
        const std::string y = i < lb.size() ? lb[i] : "(none)";
        if (x != y)
            return "line " + std::to_string(i + 1) + ":\n  " + x + "\n  " + y;
    }
    return "";
}

/// A run with its event log and, after it, every stored key (`--dump-prefs`).
struct Trace {
    GameRun run;
    std::string events;
    std::string prefs;
};

inline Trace Traced(const FreshDir& dir, const std::string& args) {
    Trace t;
    t.run =
        RunGame(args + " --data-dir " + dir.str() + " --event-log " + dir.str() + "/events.txt");
    t.events = ReadAll(dir.path() / "events.txt");
    t.prefs = RunGame("--dump-prefs --data-dir " + dir.str()).output;
    return t;
}

/// How a headless run of the game on `dir` starts: a fixed frame time, so runs repeat.
inline std::string Headless(const FreshDir& dir, int frames) {
    return "--headless --fixed-dt 0.016 --frames " + std::to_string(frames) + " --data-dir " +
           dir.str();
}

}  // namespace sd::e2e
