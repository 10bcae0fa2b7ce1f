/*
 * Turns the command line into an Options value and, for --describe, prints the fields of
 * registered types. CLI11 splits the arguments and handles help, while numbers arrive as plain
 * text and are read by the small helpers here. ParseOptions then checks the options one after
 * another, and the first bad one prints a single line to stderr and ends the parse. A describe
 * request is served from inside ParseOptions once the other checks have passed, so it too yields
 * no Options. The describing half walks a type's fields and shows the values that a freshly
 * created object holds.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <regex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/Registration.h"
#include "app/Watch.h"
#include "platform/core/LinkValue.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace sd::app {
namespace {

// Each reader takes one option's text as typed and, when it is not a value the option takes,
// prints the one line that says what the option wants and what it got.

bool Refuse(const std::string& why) {
    // The result is false in every case, so a reader can print its line and fail in one return
    // statement.
    std::fprintf(stderr, "saberduel: %s (try --help)\n", why.c_str());
    return false;
}

// Reads a whole number within min and max, both included. `out` is written only on success, so a
// refused option leaves the caller's value as it was. from_chars takes no leading spaces and no
// plus sign, so " 5" and "+5" are refused.
template <typename Int>
bool ReadWhole(const std::string& name, const std::string& text, Int min, Int max, Int& out) {
    Int value{};
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // The text must be used up to its end, so "12x" is no number. A value too large for Int still
    // counts as one: from_chars then reports result_out_of_range but moves `stop` past all the
    // digits, which lets the message speak of the limit instead of the spelling.
    const bool number = !text.empty() && stop == end && ec != std::errc::invalid_argument;
    const bool tooBig = number && (ec == std::errc::result_out_of_range || value > max);
    if (number && !tooBig && !(value < min)) {
        out = value;
        return true;
    }
    // With --workers 300 the text parses, 300 is above 256, and the line says "must be at most
    // 256".
    if (tooBig)
        return Refuse(name + " must be at most " + std::to_string(max) + ", got '" + text + "'");
    // When max is simply the largest Int, the upper bound would tell the user nothing, so only the
    // lower one is named. For --workers, "abc" gives "a whole number from 0 to 256".
    const std::string wanted =
        max == std::numeric_limits<Int>::max()
            ? "a whole number \u2265 " + std::to_string(min)
            : "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return Refuse(name + " must be " + wanted + ", got '" + text + "'");
}

bool ReadSeconds(const std::string& name, const std::string& text, float& out) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // from_chars also accepts "inf" and "nan", hence the isfinite test. Zero and negative steps
    // are refused, and so is trailing text such as "0.02s".
    if (!text.empty() && stop == end && ec == std::errc() && std::isfinite(value) && value > 0) {
        out = value;
        return true;
    }
    return Refuse(name + " must be a finite number of seconds > 0, got '" + text + "'");
}

// Only the last extension counts and its case does not: "shot.PNG" passes, while a bare ".png" is
// a file name without an extension and fails.
bool EndsWithPng(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // so each char goes through unsigned char first.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

}  // namespace

// An empty result means the caller must stop with `exitCode`: 0 after help or a successful
// --describe, 2 after any refusal. With a value returned, `exitCode` is 0.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"saberduel: a light-saber duel"};
    // Numbers are taken as text and read below, so every refusal names the option, what it
    // takes and what was typed.
    std::string window, seed, frames, fixedDt, atFrame, workers;
    cli.add_flag("--headless", o.headless, "run without a window or sound device");
    // The option pointer is kept so that its count can later tell an empty argument from an option
    // that was not given.
    auto* dataDirOpt = cli.add_option("--data-dir", o.dataDir,
                                      "folder for saved progress, settings, log and analytics");
    cli.add_option("--seed", seed, "seed of the random generator (repeats a run)");
    cli.add_option("--frames", frames, "stop after this many frames (0: run on)");
    cli.add_option("--fixed-dt", fixedDt, "step every frame with this many seconds");
    cli.add_flag("--autoplay", o.autoplay, "a scripted player plays the game");
    cli.add_option("--screenshot", o.screenshot, "write a frame as PNG to this file");
    cli.add_option("--at-frame", atFrame, "the frame the screenshot is taken at");
    cli.add_option("--window", window, "window size WxH (default 540x960)");
    cli.add_option("--log-level", o.logLevel, "debug, info, warning, error or off")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
    cli.add_option("--scene", o.scene, "start in this scene");
    cli.add_option("--analytics-url", o.analyticsUrl,
                   "also post analytics events to this collector (http:// or https://)")
        ->check([](const std::string& url) -> std::string {
            // rfind with position 0 can match only at the start, so this is a prefix test. CLI11
            // takes an empty string from a check as success and any other text as the error.
            const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
            return web ? "" : "must start with http:// or https://";
        });
    auto* contentDirOpt =
        cli.add_option("--content-dir", o.contentDir, "read the game's content from this folder");
    cli.add_option("--workers", workers,
                   "worker threads for cutting (0: all on the main thread; default: cores - 1)");
    cli.add_option("--cut-dump", o.cutDump, "write each saber cut's two sides to this folder");
    cli.add_flag("--play", o.play, "go from the hub straight into the current level");
    auto* scriptOpt = cli.add_option("--input-script", o.inputScript,
                                     "play the input steps of this file (docs/input-script.md)");
    cli.add_flag("--show-fps", o.showFps, "show the frame-rate overlay");
    // The scripted player, determinism and the long runs.
    std::string plays, skill;
    cli.add_option("--autoplay-plays", plays,
                   "with --autoplay: stop in the hub after this many finished plays");
    cli.add_option("--autoplay-skill", skill, "with --autoplay: 0 to 1 (default 1)");
    cli.add_option("--event-log", o.eventLog,
                   "write info lines by frame and game time to this file (no wall clock)");
    cli.add_option("--record", o.record, "write every touch to this file, as an input script");
    cli.add_option("--replay", o.replay, "play a --record file in place of device and player");
    cli.add_flag("--dump-prefs", o.dumpPrefs, "print every stored key, kind and value, and exit");
    cli.add_option("--trace-prefs", o.tracePrefs, "append each store write to this file");
    cli.add_option("--soak-report", o.soakReport, "append a JSON line per hub visit to this file");
    cli.add_option("--report", o.report, "write each play and each level's win rate to this file");
    cli.add_option("--watch", o.watch,
                   "log PATH:Component.member[.member] whenever it changes (repeatable)");
    cli.add_option("--describe", o.describe,
                   "print a type's fields with types, defaults and editor marks ('all': every "
                   "type), then stop");
    std::vector<std::string> setPrefs;
    cli.add_option("--set-pref", setPrefs,
                   "store VALUE under KEY before the progress is read (repeatable)");
    cli.add_flag("--free-camera", o.freeCamera,
                 "fly the camera with W/A/S/D/Q/E and the right mouse button");
    try {
        // CallForHelp derives from ParseError, so its handler has to come first; otherwise asking
        // for help would end as an error with code 2.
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

    // Set ahead of the checks so that each refusal below only needs to return; the success path
    // sets it back to 0 at the end.
    exitCode = 2;
    constexpr int kMaxInt = std::numeric_limits<int>::max();
    if (cli.count("--seed") > 0) {
        std::uint64_t value = 0;
        // The template argument is spelled out because the literal 0 is an int, and deduction
        // would find two different types for Int.
        if (!ReadWhole<std::uint64_t>("--seed", seed, 0, std::numeric_limits<std::uint64_t>::max(),
                                      value))
            return std::nullopt;
        o.seed = value;
    }
    if (cli.count("--frames") > 0 && !ReadWhole("--frames", frames, 0, kMaxInt, o.frames))
        return std::nullopt;
    if (cli.count("--fixed-dt") > 0 && !ReadSeconds("--fixed-dt", fixedDt, o.fixedDt))
        return std::nullopt;
    // The minimum is 1 because 0 stands for "no frame chosen" further down.
    if (cli.count("--at-frame") > 0 && !ReadWhole("--at-frame", atFrame, 1, kMaxInt, o.atFrame))
        return std::nullopt;
    if (cli.count("--workers") > 0 && !ReadWhole("--workers", workers, 0, 256, o.workers))
        return std::nullopt;
    if (cli.count("--autoplay-plays") > 0 &&
        !ReadWhole("--autoplay-plays", plays, 1, kMaxInt, o.autoplayPlays))
        return std::nullopt;
    if (cli.count("--autoplay-skill") > 0) {
        float value = -1.0f;
        const char* end = skill.data() + skill.size();
        auto [stop, ec] = std::from_chars(skill.data(), end, value);
        // The range tests are written negated so that "nan", which from_chars accepts, is refused:
        // every comparison with it is false.
        if (skill.empty() || stop != end || ec != std::errc() || !(value >= 0.0f) ||
            !(value <= 1.0f)) {
            Refuse("--autoplay-skill must be a number from 0 to 1, got '" + skill + "'");
            return std::nullopt;
        }
        o.autoplaySkill = value;
    }
    for (const auto& [name, file] :
         {std::pair<const char*, const std::string*>{"--event-log", &o.eventLog},
          {"--record", &o.record},
          {"--replay", &o.replay},
          {"--trace-prefs", &o.tracePrefs},
          {"--soak-report", &o.soakReport},
          {"--report", &o.report}}) {
        // Asks the count, since an empty string alone does not show that the option was typed.
        if (cli.count(name) > 0 && file->empty()) {
            Refuse(std::string(name) + " must name a file, got ''");
            return std::nullopt;
        }
    }
    for (const std::string& pref : setPrefs) {
        // Splits at the first '=', so "a=b=c" stores "b=c" under "a" and "a=" stores an empty
        // value. A missing or leading '=' leaves no key and is refused.
        const std::size_t eq = pref.find('=');
        if (eq == std::string::npos || eq == 0) {
            Refuse("--set-pref must be KEY=VALUE, got '" + pref + "'");
            return std::nullopt;
        }
        o.setPrefs.emplace_back(pref.substr(0, eq), pref.substr(eq + 1));
    }
    if (!o.replay.empty() && !o.inputScript.empty()) {
        Refuse("--replay and --input-script both play a script; give one");
        return std::nullopt;
    }
    if (dataDirOpt->count() > 0 && o.dataDir.empty()) {
        Refuse("--data-dir must name a folder, got ''");
        return std::nullopt;
    }
    if (scriptOpt->count() > 0 && o.inputScript.empty()) {
        Refuse("--input-script must name a file, got ''");
        return std::nullopt;
    }
    if (contentDirOpt->count() > 0) {
        std::error_code ec;
        // The error_code overload makes a failed lookup answer false instead of throwing, so it
        // ends in the same refusal.
        if (o.contentDir.empty() || !std::filesystem::is_directory(o.contentDir, ec)) {
            Refuse("--content-dir must name a folder, got '" + o.contentDir + "'");
            return std::nullopt;
        }
    }
    if (!o.screenshot.empty() && !EndsWithPng(o.screenshot)) {
        Refuse("--screenshot must name a file ending in .png, got '" + o.screenshot + "'");
        return std::nullopt;
    }
    // A screenshot without --at-frame is taken at the first frame.
    if (!o.screenshot.empty() && o.atFrame == 0)
        o.atFrame = 1;
    // With --frames 100, --at-frame 120 would never be reached and is refused. Zero frames means
    // no end, so there is no limit to check against.
    if (o.frames > 0 && o.atFrame > o.frames) {
        Refuse("--at-frame must be at most --frames (" + std::to_string(o.frames) + "), got '" +
               std::to_string(o.atFrame) + "'");
        return std::nullopt;
    }
    if (!window.empty()) {
        std::smatch m;
        // At most five digits a side keeps the stoi calls below within int.
        static const std::regex re("^([0-9]{2,5})x([0-9]{2,5})$");
        if (!std::regex_match(window, m, re)) {
            Refuse("--window must be WxH, like 540x960, got '" + window + "'");
            return std::nullopt;
        }
        o.windowWidth = std::stoi(m[1]);
        o.windowHeight = std::stoi(m[2]);
    }
    for (const std::string& w : o.watch) {
        std::string why;
        // Only checks the text here; `o.watch` keeps the strings as typed, and `why` brings back
        // the line to print.
        if (!ParseWatch(w, why)) {
            Refuse(why);
            return std::nullopt;
        }
    }
    if (!o.describe.empty()) {
        exitCode = DescribeTypes(o.describe) ? 0 : 2;
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

namespace {

std::string Number(float f) {
    return FormatLinkReal(f);
}

// Gives "-" for a field that has no link kind or no reader, or whose value cannot be turned into
// text.
std::string ShownValue(const FieldInfo& f, const void* field) {
    if (f.link.kind == LinkKind::None || !f.link.read)
        return "-";
    LinkValue v;
    f.link.read(field, v);
    switch (v.kind) {
        case LinkKind::Text:
            return "\"" + v.text + "\"";
        case LinkKind::Vec2:
            return "[" + Number(v.v.x) + ", " + Number(v.v.y) + "]";
        case LinkKind::Vec3:
            return "[" + Number(v.v.x) + ", " + Number(v.v.y) + ", " + Number(v.v.z) + "]";
        case LinkKind::Color:
            return "[" + Number(v.v.x) + ", " + Number(v.v.y) + ", " + Number(v.v.z) + ", " +
                   Number(v.v.w) + "]";
        case LinkKind::Quat:
            return "[" + Number(v.q.x) + ", " + Number(v.q.y) + ", " + Number(v.q.z) + ", " +
                   Number(v.q.w) + "]";
        case LinkKind::Object:
            return v.object ? "'" + v.object->name + "'" : "none";
        default: {
            // The remaining kinds go through the general conversion to text, with the enum type
            // passed along for values that have one.
            LinkValue text;
            return ConvertLinkValue(v, LinkKind::Text, v.enumType, text) ? text.text : "-";
        }
    }
}

// Each mark brings its own leading space, so the result can follow the value directly and is empty
// for a field without marks.
std::string Marks(const FieldAnnotations& a) {
    std::string out;
    if (a.readOnly)
        out += a.runtimeReadOnly ? " [ReadOnlyField(RuntimeReadOnly)]" : " [ReadOnlyField]";
    if (a.lockable)
        out += " [LockableField]";
    if (a.quaternion)
        out += " [QuaternionField]";
    if (a.minMax)
        out += " [MinMaxField(" + Number(a.minLimit) + ", " + Number(a.maxLimit) + ")]";
    return out;
}

void Describe(const TypeInfo& type) {
    std::printf("%s%s%s\n", type.name.c_str(), type.base ? " : " : "",
                type.base ? type.base->name.c_str() : "");
    // Defaults are what a fresh object holds; records have no factory and show none.
    std::unique_ptr<Object> fresh = type.create ? type.create() : nullptr;
    type.ForEachField([&](const FieldInfo& f) {
        std::string value = "-";
        if (fresh) {
            // A field's address is worked out from a pointer to the type that declares it, which
            // may be a base. The loop climbs from the described type until a type's own list holds
            // this very FieldInfo, compared by address, and uses that type's fromObject. For a
            // field declared in the direct base, the first round finds nothing and the second one
            // matches.
            for (const TypeInfo* t = &type; t; t = t->base) {
                bool mine = false;
                for (const FieldInfo& g : t->fields) mine = mine || &g == &f;
                if (!mine)
                    continue;
                if (void* self = t->fromObject ? t->fromObject(fresh.get()) : nullptr)
                    value = ShownValue(f, f.address(self));
                break;
            }
        }
        const std::string typeName = f.link.typeName ? f.link.typeName() : "value";
        std::printf("  %s: %s = %s%s\n", f.name.c_str(), typeName.c_str(), value.c_str(),
                    Marks(f.annotations).c_str());
    });
}

}  // namespace

bool DescribeTypes(const std::string& typeName) {
    // Has to run before the lookups below, because option parsing itself registers nothing.
    RegisterAllTypes();
    const TypeRegistry& registry = TypeRegistry::Get();
    if (typeName == "all") {
        std::vector<const TypeInfo*> all = registry.All();
        // Sorted by name so that the listing does not depend on the registry's order.
        std::sort(all.begin(), all.end(),
                  [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
        for (const TypeInfo* t : all) Describe(*t);
        return true;
    }
    const TypeInfo* type = registry.Find(typeName);
    // The false result becomes exit code 2 in ParseOptions.
    if (!type)
        return Refuse("--describe: no type '" + typeName + "' is registered");
    Describe(*type);
    return true;
}

}  // namespace sd::app
