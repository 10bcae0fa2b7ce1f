#pragma once
/// Application: sets up the data folder, the log, the random seed, the world and its
/// services from the command line, loads the first scene and runs the frame loop.

#include <filesystem>
#include <memory>

#include "app/Options.h"

namespace sd::app {

class Application {
public:
    explicit Application(Options options);
    ~Application();

    /// Runs until the frame limit or a quit request; returns the process exit code.
    int Run();

private:
    [[nodiscard]] bool Setup();
    /// What the command line asks of the game between frames (--play, --show-fps).
    void AfterFrame();
    /// --dump-prefs: prints the store and sets the exit code; false, so nothing runs.
    bool DumpPrefs();
    Options options_;
    std::filesystem::path dataDir_;
    struct Services;
    std::unique_ptr<Services> services_;
    int exitCode_ = 1;  // what a failed setup exits with
};

/// The per-user data folder ($XDG_DATA_HOME/saberduel or ~/.local/share/saberduel).
std::filesystem::path DefaultDataDir();

}  // namespace sd::app
