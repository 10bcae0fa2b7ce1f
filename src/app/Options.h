#pragma once
/// The command line of `saberduel`.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sd::app {

struct Options {
    bool headless = false;
    std::string dataDir;  // empty: the per-user data folder
    std::optional<std::uint64_t> seed;
    int frames = 0;        // 0: run until the window closes
    float fixedDt = 0.0f;  // 0: the real clock
    bool autoplay = false;
    std::string screenshot;
    int atFrame = 0;
    int windowWidth = 540;
    int windowHeight = 960;
    std::string logLevel = "info";
    std::string scene;
    std::string cutDump;       // empty: cuts are not written out
    std::string analyticsUrl;  // empty: no collector unless the data folder's settings name one
    std::string contentDir;    // empty: the content folder the game ships with
    int workers = -1;          // threads of the job pool; -1: the machine's cores less one
    bool play = false;         // once the hub has loaded, go on to the current level
    std::string inputScript;   // a file of input steps to play (docs/input-script.md)
    bool showFps = false;      // show the frame-rate overlay
    // The scripted player, determinism and the long runs.
    int autoplayPlays = 0;       // with --autoplay: end after this many finished plays; 0: on
    float autoplaySkill = 1.0f;  // with --autoplay: 0 to 1
    std::string eventLog;        // info lines without wall stamps, by frame and game time
    std::string record;          // every touch, as an input script with a header
    std::string replay;          // a --record file played in place of device and player
    bool dumpPrefs = false;      // print the stored keys and exit
    std::string tracePrefs;      // each store write, before and after
    std::string soakReport;      // a JSON line per hub visit
    std::string report;          // each play and each level's win rate, as JSON
    /// `--watch` texts, each checked ("PATH:Component.member[.member]").
    std::vector<std::string> watch;
    std::string describe;  // a type name (or "all") whose fields to print, then stop
    // For people and tools: stored values written before the save record is read, and a
    // free-flying camera in place of the combat camera.
    std::vector<std::pair<std::string, std::string>> setPrefs;  // --set-pref KEY=VALUE
    bool freeCamera = false;
};

/// Prints a registered type's fields in order with type, default and editor marks ("all":
/// every type, by name); false, after one line, for an unknown type.
bool DescribeTypes(const std::string& typeName);

/// Parses argv; on a bad option returns nothing after printing one line, and sets exitCode.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

}  // namespace sd::app
