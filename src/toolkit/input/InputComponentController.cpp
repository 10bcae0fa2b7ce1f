/*
 * Turns binding names into numbers for the controllers built on this class. A name is parsed once
 * into a ParsedName and cached, GetAnalogButton reads the device it points to, and GetButton and
 * GetAxis shape that value into a pressed state or a signed axis. Gamepad axes pass through a dead
 * zone on the way. The cache is shared by all controllers and has no lock, so these calls belong
 * on one thread.
 */
#include "toolkit/input/InputComponentController.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"

namespace sd::toolkit {
namespace {

enum class NameKind { Nothing, MouseButton, MouseAxis, Key, PadButton, PadAxis };

// The kind decides which member counts: mouse axes use the axis name, and the other kinds that
// read a device use the index.
struct ParsedName {
    NameKind kind = NameKind::Nothing;
    int index = 0;               // mouse button, key code, pad button or pad axis
    const char* axis = nullptr;  // platform axis name for mouse axes
};

// Pad buttons by their names in bindings, as the platform numbers them.
constexpr std::array<std::pair<std::string_view, int>, 14> kPadButtons{{
    {"A", 0},
    {"B", 1},
    {"X", 2},
    {"Y", 3},
    {"Back", 4},
    {"Start", 6},
    {"LeftStick", 7},
    {"RightStick", 8},
    {"LeftShoulder", 9},
    {"RightShoulder", 10},
    {"DpadUp", 11},
    {"DpadDown", 12},
    {"DpadLeft", 13},
    {"DpadRight", 14},
}};
constexpr std::array<std::pair<std::string_view, int>, 6> kPadAxes{{
    {"LeftX", 0},
    {"LeftY", 1},
    {"RightX", 2},
    {"RightY", 3},
    {"LeftTrigger", 4},
    {"RightTrigger", 5},
}};

// Texts that match nothing come back as Nothing, which reads as 0 and raises no error, so a
// misspelt binding is simply silent.
ParsedName Parse(std::string_view name) {
    if (name.empty() || name == "None")
        return {};
    if (name == "MouseLeft")
        return {NameKind::MouseButton, 0};
    if (name == "MouseRight")
        return {NameKind::MouseButton, 1};
    if (name == "MouseMiddle")
        return {NameKind::MouseButton, 2};
    if (name == "Mouse X")
        return {NameKind::MouseAxis, 0, "Mouse X"};
    if (name == "Mouse Y")
        return {NameKind::MouseAxis, 0, "Mouse Y"};
    if (name == "Mouse ScrollWheel")
        return {NameKind::MouseAxis, 0, "Mouse ScrollWheel"};
    constexpr std::string_view pad = "Gamepad ";
    // The prefix is cut off before the tables are searched: "Gamepad LeftX" is looked up as
    // "LeftX". An unknown rest ends here and is not tried as a key.
    if (name.starts_with(pad)) {
        const std::string_view rest = name.substr(pad.size());
        for (auto [n, i] : kPadButtons)
            if (rest == n)
                return {NameKind::PadButton, i};
        for (auto [n, i] : kPadAxes)
            if (rest == n)
                return {NameKind::PadAxis, i};
        return {};
    }
    // Bindings name keys exactly as the key list spells them; "w" is no key.
    if (auto key = ParseKeyCode(name); key && KeyName(*key) == name)
        return {NameKind::Key, static_cast<int>(*key)};
    return {};
}

// The transparent hash lets the cache be searched by string_view, so a string is built only when a
// new name is stored.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Bindings are a handful of texts that live for the run; each is parsed at its first use.
const ParsedName& Lookup(std::string_view name) {
    static std::unordered_map<std::string, ParsedName, NameHash, std::equal_to<>> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.emplace(std::string(name), Parse(name)).first;
    // Returning a reference is sound because growth of an unordered_map does not move its
    // elements, and nothing is erased here.
    return it->second;
}

// Rescales what lies beyond the zone so that output starts at 0 instead of jumping. With a zone of
// 0.2, a magnitude of 0.6 gives 0.4 / 0.8 = 0.5. The zone must be below 1.
float PastDeadZone(float magnitude, float deadZone) {
    return magnitude <= deadZone ? 0.0f
                                 : std::min(1.0f, (magnitude - deadZone) / (1.0f - deadZone));
}

// A pad axis with its dead zone: a stick's zone is radial over both its axes, so a thumb
// resting slightly off centre reads zero on both.
float PadAxis(int axis) {
    // Indexes from 4 up are the triggers, which have no partner axis; negative readings count as
    // 0.
    if (axis >= 4)
        return PastDeadZone(std::max(0.0f, Input::GetGamepadAxis(axis)), kTriggerDeadZone);
    // Clearing the lowest bit finds the stick's x axis: 2 and 3 both give 2, so the pair read is 2
    // and 3.
    const int first = axis & ~1;
    const Vec2 stick{Input::GetGamepadAxis(first), Input::GetGamepadAxis(first + 1)};
    const float length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    // Also keeps a centred stick, whose length is 0, from reaching the division below.
    if (length <= kStickDeadZone)
        return 0.0f;
    const float scaled = PastDeadZone(length, kStickDeadZone);
    // Scales the length but keeps the direction. With a zone of 0.2, a stick at (0.3, 0.4) has
    // length 0.5, which scales to 0.375, so x becomes 0.3 / 0.5 * 0.375 = 0.225.
    return (axis == first ? stick.x : stick.y) / length * scaled;
}

}  // namespace

bool InputComponentController::IsActive() const {
    const VirtualInputComponent& v = *VirtualInput;
    // The squared length is compared, which saves a square root; a direction too small to matter
    // counts as rest.
    const float sq = v.Direction.x * v.Direction.x + v.Direction.y * v.Direction.y;
    return v.Axis != 0.0f || sq >= 9.9999994e-11f || v.isPressed();
}

// Keys and buttons give 0 or 1. Axis bindings are signed, and mouse axes are passed on without a
// limit, so callers that need a range must clamp.
float InputComponentController::GetAnalogButton(std::string_view name, bool invert) {
    const ParsedName& p = Lookup(name);
    switch (p.kind) {
        case NameKind::Nothing:
            return 0.0f;
        case NameKind::MouseButton:
            return Input::GetMouseButton(p.index) ? 1.0f : 0.0f;
        case NameKind::MouseAxis: {
            const float v = Input::GetAxis(p.axis);
            return invert ? -v : v;
        }
        case NameKind::PadAxis: {
            const float v = PadAxis(p.index);
            return invert ? -v : v;
        }
        case NameKind::Key:
            return Input::GetKey(static_cast<KeyCode>(p.index)) ? 1.0f : 0.0f;
        case NameKind::PadButton:
            return Input::GetGamepadButton(p.index) ? 1.0f : 0.0f;
    }
    return 0.0f;
}

bool InputComponentController::GetButton(std::string_view name, bool invert, float threshold) {
    if (name.empty())
        return false;
    const float a = GetAnalogButton(name, invert);
    return invert ? a < -threshold : a > threshold;
}

// An empty name on either side switches the axis off, but "None" is a filled name that reads 0, so
// "None" with "W" makes a one-sided axis from 0 to 1. While a finger is down only Mouse X and
// Mouse Y are muted; the scroll wheel still reads.
float InputComponentController::GetAxis(std::string_view negativeName,
                                        std::string_view positiveName, bool invert,
                                        float sensitivity) {
    if (negativeName.empty() || positiveName.empty())
        return 0.0f;
    // A thumb on the screen moves the pointer too; it must not also turn the view.
    if (Input::touchCount() > 0 && (negativeName == "Mouse X" || negativeName == "Mouse Y" ||
                                    positiveName == "Mouse X" || positiveName == "Mouse Y"))
        return 0.0f;
    // One name on both sides is a signed axis and is read directly, without clamping: a mouse
    // movement of 3 at sensitivity 0.5 gives 1.5.
    if (negativeName == positiveName)
        return GetAnalogButton(positiveName, invert) * sensitivity;
    const float sign = invert ? -1.0f : 1.0f;
    // Each side is held to 0..1 before subtracting, so opposite keys pressed together cancel out,
    // and the negative key alone gives -1 at sensitivity 1. Both sides are read without invert
    // because the sign is applied once, to the difference.
    return sign *
           (math::Clamp01(GetAnalogButton(positiveName, false)) -
            math::Clamp01(GetAnalogButton(negativeName, false))) *
           sensitivity;
}

}  // namespace sd::toolkit
