#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

namespace sd::app {

std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"saberduel: a light-saber duel"};
    std::string window;
    std::uint64_t seed = 0;
    cli.add_flag("--headless", o.headless, "run without a window or sound device");
    cli.add_option("--data-dir", o.dataDir,
                   "folder for saved progress, settings, log and analytics");
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the random generator (repeats a run)");
    cli.add_option("--frames", o.frames, "stop after this many frames")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--fixed-dt", o.fixedDt, "step every frame with this many seconds")
        ->check(CLI::PositiveNumber);
    cli.add_flag("--autoplay", o.autoplay, "a scripted player plays the game");
    cli.add_option("--screenshot", o.screenshot, "write a frame as PNG to this file");
    cli.add_option("--at-frame", o.atFrame, "the frame the screenshot is taken at")
        ->check(CLI::PositiveNumber);
    cli.add_option("--window", window, "window size WxH (default 540x960)");
    cli.add_option("--log-level", o.logLevel, "debug, info, warning, error or off")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
    cli.add_option("--scene", o.scene, "start in this scene");
    cli.add_option("--analytics-url", o.analyticsUrl,
                   "also post analytics events to this collector (http:// or https://)")
        ->check([](const std::string& url) -> std::string {
            const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
            return web ? "" : "must start with http:// or https://";
        });
    cli.add_option("--cut-dump", o.cutDump, "write each saber cut's two sides to this folder");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", cli.help().c_str());
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "saberduel: %s (try --help)\n", e.what());
        exitCode = 2;
        return std::nullopt;
    }
    if (seedOpt->count() > 0)
        o.seed = seed;
    if (!window.empty()) {
        std::smatch m;
        static const std::regex re("^([0-9]{2,5})x([0-9]{2,5})$");
        if (!std::regex_match(window, m, re)) {
            std::fprintf(stderr, "saberduel: --window takes WxH, like 540x960\n");
            exitCode = 2;
            return std::nullopt;
        }
        o.windowWidth = std::stoi(m[1]);
        o.windowHeight = std::stoi(m[2]);
    }
    if (!o.screenshot.empty() && o.atFrame == 0)
        o.atFrame = 1;
    return o;
}

}  // namespace sd::app
