/*
 * Turns a text with one JSON object per line into checked steps, then plays them as injected input
 * events. Reading is all or nothing: ReadInputScript hands each non-blank line to ReadLine,
 * carries along which line pressed touch 0, and drops the steps at the first error. Playing goes
 * by frames: the caller calls Tick once before each world step, and Tick calls Run on the current
 * step until one asks to hold. Run tells the frames of a step apart by tick_, so a tap or a drag
 * spreads its events over several calls. Scripts give window pixels, which are flipped to input
 * pixels only when a step plays.
 */
#include "app/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace sd::app {
namespace {

using Json = nlohmann::json;
using Kind = ScriptStep::Kind;

// The size is compared before the file is read, and a file of exactly 1048576 bytes still passes.
constexpr std::uintmax_t kMaxScriptBytes = 1024 * 1024;
// Far beyond any window: a point past it is a typing slip, not a place on the screen.
constexpr double kMaxPixel = 16384.0;
// A day of frames at 60 a second is longer than any scripted run needs.
constexpr std::int64_t kMaxFrames = 60 * 60 * 60 * 24;
// Counted in bytes, for object names and for screenshot file names alike.
constexpr std::size_t kMaxNameLength = 512;

struct Verb {
    const char* key;
    Kind kind;
};
// ReadLine searches in this order, whatever the order on the line. A new verb also needs a case in
// ReadLine and in Run, a place in the "no step" message and, if it takes a second required field,
// an entry in CompanionOf.
constexpr std::array kVerbs = {
    Verb{"wait", Kind::Wait},
    Verb{"wait_for", Kind::WaitFor},
    Verb{"tap", Kind::Tap},
    Verb{"tap_at", Kind::TapAt},
    Verb{"press_at", Kind::PressAt},
    Verb{"move_to", Kind::MoveTo},
    Verb{"release", Kind::Release},
    Verb{"drag", Kind::Drag},
    Verb{"key", Kind::Key},
    Verb{"screenshot", Kind::Screenshot},
    Verb{"quit", Kind::Quit},
    Verb{"key_down", Kind::KeyDown},
    Verb{"key_up", Kind::KeyUp},
    Verb{"mouse_button", Kind::MouseButton},
    Verb{"mouse_move", Kind::MouseMove},
    Verb{"scroll", Kind::Scroll},
    Verb{"touch_down", Kind::TouchDown},
    Verb{"touch_move", Kind::TouchMove},
    Verb{"touch_up", Kind::TouchUp},
    Verb{"gamepad", Kind::Gamepad},
    Verb{"pad", Kind::Pad},
};

// The field besides its verb that a device line must carry.
const char* CompanionOf(Kind kind) {
    // Null means that the verb needs no second field. The "frames" of wait_for and move_to is
    // optional, so ReadLine deals with it separately.
    switch (kind) {
        case Kind::MouseButton:
            return "down";
        case Kind::TouchDown:
            return "at";
        case Kind::TouchMove:
            return "to";
        case Kind::Pad:
            return "value";
        default:
            return nullptr;
    }
}

// Pad bindings a script may hold: sticks and triggers by axis, buttons by number.
struct PadName {
    // The index counts axes or buttons depending on the flag, so the same number can appear twice:
    // LeftX is axis 0 and A is button 0.
    const char* name;
    int index;
    bool button;
};
// Axes run from 0 to 5 and buttons up to 14. The unplug loops in Run cover exactly these ranges,
// so a higher index here needs longer loops there.
constexpr std::array kPadNames = {
    PadName{"Gamepad LeftX", 0, false},
    PadName{"Gamepad LeftY", 1, false},
    PadName{"Gamepad RightX", 2, false},
    PadName{"Gamepad RightY", 3, false},
    PadName{"Gamepad LeftTrigger", 4, false},
    PadName{"Gamepad RightTrigger", 5, false},
    PadName{"Gamepad A", 0, true},
    PadName{"Gamepad B", 1, true},
    PadName{"Gamepad X", 2, true},
    PadName{"Gamepad Y", 3, true},
    PadName{"Gamepad Back", 4, true},
    PadName{"Gamepad Start", 6, true},
    PadName{"Gamepad LeftStick", 7, true},
    PadName{"Gamepad RightStick", 8, true},
    PadName{"Gamepad LeftShoulder", 9, true},
    PadName{"Gamepad RightShoulder", 10, true},
    PadName{"Gamepad DpadUp", 11, true},
    PadName{"Gamepad DpadDown", 12, true},
    PadName{"Gamepad DpadLeft", 13, true},
    PadName{"Gamepad DpadRight", 14, true},
};
// Fingers a script may hold at once, as many as a phone tracks.
constexpr int kMaxFingers = 10;
// Bounds a mouse_move in pixels and a scroll in notches, in either direction.
constexpr double kMaxMove = 16384.0;

// The replace handler makes dump substitute bytes that are not valid UTF-8, where the default
// handler would throw while an error message is being built.
std::string Shown(const Json& j) {
    std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    // A value of 50 bytes is cut to 37 plus three dots, so what is quoted in an error stays within
    // 40.
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

// Checks one line's values; each failure is the one line the reader returns.
class LineReader {
public:
    LineReader(std::string_view file, int line) : file_(file), line_(line) {}

    std::string Error(std::string_view field, std::string_view why) const {
        std::string out = "Input script " + std::string(file_) + " line " + std::to_string(line_);
        if (!field.empty())
            out += ", \"" + std::string(field) + "\"";
        return out + ": " + std::string(why);
    }

    // Accepts JSON integers alone: 2 passes, while 2.0 and "2" are refused. The result is written
    // on success only, so a default set beforehand survives. Callers keep max within the range of
    // int, the largest being kMaxFrames at 5184000.
    bool Whole(const Json& j, std::string_view field, std::int64_t min, std::int64_t max, int& out,
               std::string& error) const {
        const bool whole = j.is_number_integer() || j.is_number_unsigned();
        // Unsigned values are compared with max before the signed read, because a large one would
        // wrap: 18446744073709551615 would come out as -1.
        if (whole && !(j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(max))) {
            const std::int64_t v = j.get<std::int64_t>();
            if (v >= min && v <= max) {
                out = static_cast<int>(v);
                return true;
            }
        }
        error = Error(field, "must be a whole number from " + std::to_string(min) + " to " +
                                 std::to_string(max) + ", got " + Shown(j));
        return false;
    }

    // Checks the form only. Whether such an object exists is found out when the step plays.
    bool Name(const Json& j, std::string_view field, std::string& out, std::string& error) const {
        if (j.is_string() && !j.get_ref<const std::string&>().empty() &&
            j.get_ref<const std::string&>().size() <= kMaxNameLength) {
            out = j.get<std::string>();
            return true;
        }
        error = Error(field,
                      "must be an object's name or path, like \"SettingsButton\", got " + Shown(j));
        return false;
    }

    // Both limits are inclusive. The point stays in window pixels, since the flip needs the screen
    // height at the time of playing.
    bool Point(const Json& j, std::string_view field, Vec2& out, std::string& error) const {
        if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
            const double x = j[0].get<double>(), y = j[1].get<double>();
            if (std::isfinite(x) && std::isfinite(y) && x >= 0 && y >= 0 && x <= kMaxPixel &&
                y <= kMaxPixel) {
                out = {static_cast<float>(x), static_cast<float>(y)};
                return true;
            }
        }
        error = Error(field, "must be [x, y], window pixels from the top-left from 0 to " +
                                 std::to_string(static_cast<int>(kMaxPixel)) + ", got " + Shown(j));
        return false;
    }

    // For verbs that carry no value of their own: {"quit": false} is refused instead of being
    // taken as a quit or skipped.
    bool True(const Json& j, std::string_view field, std::string& error) const {
        if (j.is_boolean() && j.get<bool>())
            return true;
        error = Error(field, "must be true, got " + Shown(j));
        return false;
    }

private:
    // A view and not a copy, so the file name must outlive the reader. ReadInputScript makes a new
    // reader for each line while its own argument is still alive.
    std::string_view file_;
    int line_;
};

// Reads one non-blank line into `step`; the touch held after the lines before it decides
// whether a press, a move or a release makes sense here.
bool ReadLine(std::string_view text, LineReader& r, int& heldSince, ScriptStep& step,
              std::string& error) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // reports like any other fault of the line.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = r.Error("", "not a JSON object, like {\"tap\": \"SettingsButton\"}");
        return false;
    }
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs) {
        if (!j.contains(v.key))
            continue;
        // The verb named as already there is the one that comes first in kVerbs: a line holding
        // both "tap" and "wait" is told that "wait" is already on it.
        if (verb) {
            error = r.Error(v.key, std::string("a line takes one step; \"") + verb->key +
                                       "\" is already on it");
            return false;
        }
        verb = &v;
    }
    if (!verb) {
        error = r.Error("",
                        "no step; a line takes one of wait, wait_for, tap, tap_at, press_at, "
                        "move_to, release, drag, key, screenshot, quit, key_down, key_up, "
                        "mouse_button, mouse_move, scroll, touch_down, touch_move, touch_up, "
                        "gamepad, pad");
        return false;
    }
    step.kind = verb->kind;
    const bool takesFrames = verb->kind == Kind::WaitFor || verb->kind == Kind::MoveTo;
    const char* companion = CompanionOf(verb->kind);
    if (companion && !j.contains(companion)) {
        error = r.Error(companion, std::string("\"") + verb->key + "\" needs it");
        return false;
    }
    // Unknown fields stop the reading, so a misspelt or misplaced one is not lost: {"tap": "A",
    // "frames": 5} fails on "frames".
    for (const auto& [key, value] : j.items()) {
        if (key != verb->key && !(key == "frames" && takesFrames) &&
            !(companion && key == companion)) {
            error = r.Error(key, std::string("not a field of \"") + verb->key + "\"");
            return false;
        }
    }
    const Json& v = j[verb->key];
    // Holds the line number of the open press_at. Lines count from 1, so 0 can stand for no touch.
    const bool held = heldSince > 0;
    const std::string heldLine = std::to_string(heldSince);
    switch (verb->kind) {
        case Kind::Wait:
            return r.Whole(v, "wait", 0, kMaxFrames, step.frames, error);
        case Kind::WaitFor:
            // The default goes in first, and "frames" replaces it only if the line has that field.
            step.frames = kWaitForFrames;
            return r.Name(v, "wait_for", step.name, error) &&
                   (!j.contains("frames") ||
                    r.Whole(j["frames"], "frames", 1, kMaxFrames, step.frames, error));
        case Kind::Tap:
        case Kind::TapAt:
        case Kind::PressAt:
        case Kind::Drag:
            // All four verbs drive touch 0, so none may start while a press_at still holds it.
            // Fingers from touch_down have ids from 1 and are not affected.
            if (held) {
                error = r.Error(verb->key, "touch 0 is still down from line " + heldLine +
                                               "; release it first");
                return false;
            }
            if (verb->kind == Kind::Tap)
                return r.Name(v, "tap", step.name, error);
            if (verb->kind == Kind::Drag) {
                if (!v.is_array() || v.size() != 2) {
                    error = r.Error(
                        "drag", "must be [\"From\", \"To\"], two object names, got " + Shown(v));
                    return false;
                }
                return r.Name(v[0], "drag", step.name, error) &&
                       r.Name(v[1], "drag", step.to, error);
            }
            if (!r.Point(v, verb->key, step.point, error))
                return false;
            // Set only once the point has passed, and kept by the caller for the lines that
            // follow.
            if (verb->kind == Kind::PressAt)
                heldSince = step.line;
            return true;
        case Kind::MoveTo:
        case Kind::Release:
            if (!held) {
                error = r.Error(verb->key, "no touch is down; press_at first");
                return false;
            }
            if (verb->kind == Kind::Release) {
                heldSince = 0;
                return r.True(v, "release", error);
            }
            // Without "frames" the touch jumps to the new point in a single frame.
            step.frames = 1;
            return r.Point(v, "move_to", step.point, error) &&
                   (!j.contains("frames") ||
                    r.Whole(j["frames"], "frames", 1, kMaxFrames, step.frames, error));
        case Kind::KeyDown:
        case Kind::KeyUp:
        case Kind::Key: {
            std::optional<KeyCode> key =
                v.is_string() ? ParseKeyCode(v.get<std::string>()) : std::nullopt;
            // KeyCode::None is turned down like an unknown name, as it would press nothing.
            if (!key || *key == KeyCode::None) {
                error = r.Error(
                    verb->key, "must be a key name, like \"Escape\" or \"Space\", got " + Shown(v));
                return false;
            }
            step.key = *key;
            return true;
        }
        // A value that is not a string leaves the extension empty, so the first half of the test
        // fails it and get_ref, which would throw on it, is not reached. Letters are lowered
        // first, so "SHOT.PNG" passes too.
        case Kind::Screenshot: {
            std::string ext;
            if (v.is_string())
                ext = std::filesystem::path(v.get<std::string>()).extension().string();
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (ext != ".png" || v.get_ref<const std::string&>().size() > kMaxNameLength) {
                error = r.Error("screenshot", "must name a file ending in .png, got " + Shown(v));
                return false;
            }
            step.name = v.get<std::string>();
            return true;
        }
        case Kind::Quit:
            return r.True(v, "quit", error);
        case Kind::MouseButton:
            if (!j["down"].is_boolean()) {
                error = r.Error("down", "must be true or false, got " + Shown(j["down"]));
                return false;
            }
            step.down = j["down"].get<bool>();
            return r.Whole(v, "mouse_button", 0, 2, step.id, error);
        case Kind::MouseMove:
        case Kind::Scroll: {
            // A scroll's single number is wrapped in an array of one, so both verbs share the loop
            // below. The list is a temporary that the const reference keeps alive to the end of
            // the case.
            const int n = verb->kind == Kind::Scroll ? 1 : 2;
            const Json& list = verb->kind == Kind::Scroll ? Json::array({v}) : v;
            bool ok = list.is_array() && static_cast<int>(list.size()) == n;
            double got[2] = {0, 0};
            for (int i = 0; ok && i < n; ++i) {
                ok = list[static_cast<std::size_t>(i)].is_number();
                if (ok)
                    got[i] = list[static_cast<std::size_t>(i)].get<double>();
                ok = ok && std::isfinite(got[i]) && std::abs(got[i]) <= kMaxMove;
            }
            if (!ok) {
                error =
                    r.Error(verb->key, verb->kind == Kind::Scroll
                                           ? "must be a number of wheel notches, got " + Shown(v)
                                           : "must be [dx, dy], window pixels, got " + Shown(v));
                return false;
            }
            // Run reads the point for mouse_move and the value for scroll, so both are filled
            // whichever verb it is.
            step.point = {static_cast<float>(got[0]), static_cast<float>(got[1])};
            step.value = static_cast<float>(got[0]);
            return true;
        }
        case Kind::TouchDown:
        case Kind::TouchMove:
            // Only the id and the point are checked here. Whether that finger is down already is
            // tested by Run against fingers_ when the step plays.
            return r.Whole(v, verb->key, 1, kMaxFingers, step.id, error) &&
                   r.Point(j[companion], companion, step.point, error);
        case Kind::TouchUp:
            return r.Whole(v, "touch_up", 1, kMaxFingers, step.id, error);
        case Kind::Gamepad:
            if (!v.is_boolean()) {
                error = r.Error("gamepad", "must be true (plugged in) or false, got " + Shown(v));
                return false;
            }
            step.down = v.get<bool>();
            return true;
        case Kind::Pad: {
            // The binding must match a table name exactly, including case and the space.
            const PadName* found = nullptr;
            for (const PadName& p : kPadNames)
                if (v.is_string() && v.get_ref<const std::string&>() == p.name)
                    found = &p;
            if (!found) {
                error = r.Error("pad",
                                "must be a pad binding, like \"Gamepad LeftX\", got " + Shown(v));
                return false;
            }
            const Json& value = j["value"];
            // Buttons and the two triggers, axes 4 and 5, go from 0 to 1, while sticks start at
            // -1. So -0.5 is accepted for "Gamepad LeftX" and refused for "Gamepad LeftTrigger".
            const double lo = found->button || found->index >= 4 ? 0.0 : -1.0;
            if (!value.is_number() || !(value.get<double>() >= lo && value.get<double>() <= 1.0)) {
                error = r.Error("value", "must be a number from " + std::to_string(int(lo)) +
                                             " to 1, got " + Shown(value));
                return false;
            }
            step.name = found->name;
            step.id = found->index;
            // For a pad step this flag says that the index is a button, not that it is pressed.
            // Run picks the event type by it and takes the press from the value.
            step.down = found->button;
            step.value = value.get<float>();
            return true;
        }
    }
    return false;
}

// Both wait_for and Resolve look names up here, so a name that ended a wait is searched for in the
// same way by the tap after it.
GameObject* FindActive(std::string_view path) {
    return GameObject::FindPath(path);
}

// Window pixels run from the top-left, input pixels from the bottom-left; the same flip
// turns either into the other.
Vec2 Flip(Vec2 p) {
    // On a screen 720 high, y 100 becomes 620 and 620 becomes 100 again.
    return {p.x, static_cast<float>(Screen::height) - p.y};
}

// Takes input pixels and flips them back, so the log shows whole window pixels, the units a script
// is written in.
std::string At(Vec2 input) {
    const Vec2 w = Flip(input);
    return std::to_string(static_cast<int>(std::lround(w.x))) + "," +
           std::to_string(static_cast<int>(std::lround(w.y)));
}

}  // namespace

// A text without steps gives an empty list and no error. A touch still held at the end of the text
// is accepted as well.
InputScriptRead ReadInputScript(std::string_view text, std::string_view fileName) {
    InputScriptRead out;
    int heldSince = 0;
    int line = 0;
    // The last line needs no newline: a missing one puts the end at the text's size, and begin
    // then moves past it and stops the loop.
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view body = text.substr(begin, end - begin);
        begin = end + 1;
        // Blank lines are counted too, so the numbers in errors and in the log match those of an
        // editor.
        ++line;
        if (body.find_first_not_of(" \t\r") == std::string_view::npos) {
            if (end == text.size())
                break;
            continue;
        }
        LineReader reader(fileName, line);
        ScriptStep step;
        step.line = line;
        // The steps read so far are dropped, so half a script is not handed on to be played.
        if (!ReadLine(body, reader, heldSince, step, out.error)) {
            out.steps.clear();
            return out;
        }
        out.steps.push_back(std::move(step));
    }
    return out;
}

InputScriptRead ReadInputScriptFile(const std::filesystem::path& file) {
    InputScriptRead out;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    // The error code of file_size is looked at before is_regular_file writes to the same variable,
    // so keep the order of these tests.
    if (ec || !in || !std::filesystem::is_regular_file(file, ec)) {
        out.error = "Input script " + file.string() + " cannot be read";
        return out;
    }
    if (size > kMaxScriptBytes) {
        out.error = "Input script " + file.string() + " is over " +
                    std::to_string(kMaxScriptBytes) + " bytes";
        return out;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return ReadInputScript(text, file.string());
}

InputScriptPlayer::InputScriptPlayer(std::vector<ScriptStep> steps, ScreenshotHook screenshot)
    : steps_(std::move(steps)), screenshot_(std::move(screenshot)) {}

InputScriptPlayer::Status InputScriptPlayer::Tick() {
    // Steps that need no frame run on in the same call. With {"wait": 2} the first two calls hold,
    // and the third ends the wait and starts the next step at tick 0.
    while (status_ == Status::Running) {
        // An empty script finishes on the first call. Once the status has left Running, later
        // calls return it unchanged and run nothing.
        if (index_ >= steps_.size()) {
            status_ = Status::Finished;
            break;
        }
        const Next next = Run(steps_[index_]);
        if (next == Next::Hold) {
            ++tick_;
            break;
        }
        if (next == Next::Quit)
            status_ = Status::Quit;
        else if (next == Next::Fail)
            status_ = Status::Failed;
        // The count goes back to 0 with every change of step, because Run takes 0 as the sign to
        // start.
        ++index_;
        tick_ = 0;
    }
    return status_;
}

// Returns Next::Fail so that Run can log and stop in one statement. Resolve ignores the result,
// and its callers return Next::Fail themselves.
InputScriptPlayer::Next InputScriptPlayer::Fail(const ScriptStep& step, const std::string& why) {
    failure_ = "Input script line " + std::to_string(step.line) + ": " + why;
    log::Error("{}", failure_);
    return Next::Fail;
}

// The object is looked up when its step starts, so a script has to wait for one that appears
// later. The centre goes to Touch without a flip, unlike points from the script.
bool InputScriptPlayer::Resolve(const ScriptStep& step, const std::string& name, Vec2& screen) {
    GameObject* go = FindActive(name);
    if (!go) {
        Fail(step, "no active object named " + name);
        return false;
    }
    RectTransform* rect = go->GetComponent<RectTransform>();
    if (!rect) {
        Fail(step, name + " is not on the screen's UI (it has no RectTransform)");
        return false;
    }
    screen = rect->ScreenRect().center();
    return true;
}

void InputScriptPlayer::Touch(int kind, Vec2 screen) {
    // Remembered because release has no point of its own and move_to starts from wherever touch 0
    // was last.
    touch_ = screen;
    Input::Inject(TouchEvent{.id = 0, .position = screen, .kind = TouchEvent::Kind(kind)});
}

InputScriptPlayer::Next InputScriptPlayer::Run(const ScriptStep& step) {
    // Built only when a step starts: the frames a step holds make no text.
    auto line = [&step] { return "Input script line " + std::to_string(step.line) + ": "; };
    switch (step.kind) {
        case Kind::Wait:
            if (tick_ == 0)
                log::Info("{}wait {} frames", line(), step.frames);
            // A wait of 0 is done at once and takes no frame.
            return tick_ < step.frames ? Next::Hold : Next::Done;
        case Kind::WaitFor:
            if (tick_ == 0)
                log::Info("{}wait_for {}", line(), step.name);
            // Looked up again on each frame, before the limit is tested. With "frames" at 1 there
            // are two lookups, at ticks 0 and 1, and then the step fails.
            if (FindActive(step.name))
                return Next::Done;
            if (tick_ >= step.frames)
                return Fail(step, "no active object named " + step.name + " after " +
                                      std::to_string(step.frames) + " frames");
            return Next::Hold;
        case Kind::Tap:
        case Kind::TapAt:
            // Down goes out at tick 0 and Up at tick kTapFrames. The position is fixed at the
            // start, so both land on the same spot even if the object moves in between.
            if (tick_ == 0) {
                if (step.kind == Kind::Tap) {
                    if (!Resolve(step, step.name, from_))
                        return Next::Fail;
                    log::Info("{}tap {} at {}", line(), step.name, At(from_));
                } else {
                    from_ = Flip(step.point);
                    log::Info("{}tap_at {}", line(), At(from_));
                }
                Touch(TouchEvent::Down, from_);
            } else if (tick_ == kTapFrames) {
                Touch(TouchEvent::Up, from_);
            } else if (tick_ > kTapFrames) {
                return Next::Done;
            }
            return Next::Hold;
        case Kind::PressAt:
            // The step holds for one frame, so the world steps once with the touch down before the
            // next line can move or release it.
            if (tick_ > 0)
                return Next::Done;
            Touch(TouchEvent::Down, Flip(step.point));
            log::Info("{}press_at {}", line(), At(touch_));
            return Next::Hold;
        case Kind::MoveTo:
            if (tick_ == 0) {
                // Saved once, since Touch overwrites touch_ on each frame and the path would
                // otherwise start anew every time.
                from_ = touch_;
                to_ = Flip(step.point);
                log::Info("{}move_to {} in {} frames", line(), At(to_), step.frames);
            }
            if (tick_ >= step.frames)
                return Next::Done;
            // With 4 frames the touch goes to 1/4, 2/4, 3/4 and then the full way at ticks 0 to 3,
            // and tick 4 ends the step.
            Touch(TouchEvent::Move, glm::mix(from_, to_, float(tick_ + 1) / float(step.frames)));
            return Next::Hold;
        case Kind::Release:
            if (tick_ > 0)
                return Next::Done;
            log::Info("{}release at {}", line(), At(touch_));
            Touch(TouchEvent::Up, touch_);
            return Next::Hold;
        case Kind::Drag:
            if (tick_ == 0) {
                // Both ends are found before the touch goes down, so a missing target fails the
                // step without leaving a touch held.
                if (!Resolve(step, step.name, from_) || !Resolve(step, step.to, to_))
                    return Next::Fail;
                log::Info("{}drag {} at {} to {} at {}", line(), step.name, At(from_), step.to,
                          At(to_));
                Touch(TouchEvent::Down, from_);
            } else if (tick_ <= kDragFrames) {
                // Ticks 1 to kDragFrames move the touch, the last of them exactly onto the target,
                // and the Up follows a frame later at the same place.
                Touch(TouchEvent::Move, glm::mix(from_, to_, float(tick_) / float(kDragFrames)));
            } else if (tick_ == kDragFrames + 1) {
                Touch(TouchEvent::Up, to_);
            } else {
                return Next::Done;
            }
            return Next::Hold;
        case Kind::Key:
            // The key is down for one frame: pressed at tick 0, let go at tick 1, and done at tick
            // 2.
            if (tick_ == 0) {
                log::Info("{}key {}", line(), KeyName(step.key));
                Input::Inject(KeyEvent{.key = step.key, .down = true});
            } else if (tick_ == 1) {
                Input::Inject(KeyEvent{.key = step.key, .down = false});
            } else {
                return Next::Done;
            }
            return Next::Hold;
        case Kind::Screenshot:
            // An empty hook or one that returns false is logged and does not fail the script.
            // Either way the step takes no frame.
            if (screenshot_ && screenshot_(step.name))
                log::Info("{}screenshot {}", line(), step.name);
            else
                log::Info("{}screenshot {} (headless: nothing is drawn)", line(), step.name);
            return Next::Done;
        case Kind::Quit:
            log::Info("{}quit", line());
            return Next::Quit;
        default:
            break;
    }
    // Device lines take one frame each; what they set holds until a later line changes it.
    if (tick_ > 0)
        return Next::Done;
    switch (step.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            log::Info("{}{} {}", line(), step.kind == Kind::KeyDown ? "key_down" : "key_up",
                      KeyName(step.key));
            Input::Inject(KeyEvent{.key = step.key, .down = step.kind == Kind::KeyDown});
            break;
        case Kind::MouseButton:
            log::Info("{}mouse_button {} {}", line(), step.id, step.down ? "down" : "up");
            // The line has no position, so the event uses the one that earlier mouse_move lines
            // have added up.
            Input::Inject(
                MouseButtonEvent{.button = step.id, .down = step.down, .position = mouse_});
            break;
        case Kind::MouseMove:
            // Moves are relative, and y changes sign because script pixels grow downwards: [10, 5]
            // takes the mouse from 100,100 to 110,95.
            mouse_ += Vec2(step.point.x, -step.point.y);
            log::Info("{}mouse_move {},{}", line(), static_cast<int>(std::lround(step.point.x)),
                      static_cast<int>(std::lround(step.point.y)));
            Input::Inject(MouseMoveEvent{.position = mouse_});
            break;
        case Kind::Scroll:
            log::Info("{}scroll {}", line(), step.value);
            Input::Inject(MouseWheelEvent{.notches = step.value});
            break;
        case Kind::TouchDown:
        case Kind::TouchMove: {
            const Vec2 at = Flip(step.point);
            auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                   [&](const auto& f) { return f.first == step.id; });
            const bool down = step.kind == Kind::TouchDown;
            // One test covers both mistakes: a touch_down finds its finger in the list, or a
            // touch_move does not find it.
            if (down == (it != fingers_.end()))
                return Fail(step, "finger " + std::to_string(step.id) +
                                      (down ? " is already down" : " is not down"));
            if (down)
                fingers_.emplace_back(step.id, at);
            else
                it->second = at;
            log::Info("{}{} {} at {}", line(), down ? "touch_down" : "touch_move", step.id, At(at));
            Input::Inject(TouchEvent{
                .id = step.id, .position = at, .kind = down ? TouchEvent::Down : TouchEvent::Move});
            break;
        }
        case Kind::TouchUp: {
            auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                   [&](const auto& f) { return f.first == step.id; });
            if (it == fingers_.end())
                return Fail(step, "finger " + std::to_string(step.id) + " is not down");
            log::Info("{}touch_up {} at {}", line(), step.id, At(it->second));
            // A touch_up line gives only the id, so the finger lifts where it last was. The event
            // is built before the erase, which ends the use of that entry.
            Input::Inject(
                TouchEvent{.id = step.id, .position = it->second, .kind = TouchEvent::Up});
            fingers_.erase(it);
            break;
        }
        case Kind::Gamepad:
            log::Info("{}gamepad {}", line(), step.down ? "plugged in" : "unplugged");
            // Plugging in only writes the log line. Unplugging sends a release for axes 0 to 5 and
            // buttons 0 to 14, whether or not the script had set them.
            if (!step.down) {
                // An unplugged pad reads released: every stick centred, every button up.
                for (int a = 0; a < 6; ++a) Input::Inject(GamepadAxisEvent{.axis = a, .value = 0});
                for (int b = 0; b < 15; ++b)
                    Input::Inject(GamepadButtonEvent{.button = b, .down = false});
            }
            break;
        case Kind::Pad:
            log::Info("{}pad {} = {}", line(), step.name, step.value);
            // A button counts as pressed above one half, so 0.5 itself is up. An axis passes its
            // value on as it is.
            if (step.down)
                Input::Inject(GamepadButtonEvent{.button = step.id, .down = step.value > 0.5f});
            else
                Input::Inject(GamepadAxisEvent{.axis = step.id, .value = step.value});
            break;
        default:
            break;
    }
    // Holding once gives the event a world step of its own, and on the next call the tick test
    // above ends the step.
    return Next::Hold;
}

}  // namespace sd::app
