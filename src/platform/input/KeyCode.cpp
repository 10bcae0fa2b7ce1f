/*
 * Converts between key names and KeyCode values through one table indexed by the enum's numeric
 * value. Parsing scans the table ignoring case, and naming a key reads it directly.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace sd {
namespace {

// Entries must stay in enum order, since an entry's position is its key. A missing entry would
// still compile and leave an empty name at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(KeyCode::Count)> kNames = {
    "None",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "Alpha0",
    "Alpha1",
    "Alpha2",
    "Alpha3",
    "Alpha4",
    "Alpha5",
    "Alpha6",
    "Alpha7",
    "Alpha8",
    "Alpha9",
    "Space",
    "Return",
    "Escape",
    "Backspace",
    "Tab",
    "Delete",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "LeftAlt",
    "RightAlt",
    "UpArrow",
    "DownArrow",
    "LeftArrow",
    "RightArrow",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "Minus",
    "Equals",
    "Comma",
    "Period",
    "Slash",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The unsigned char casts matter because tolower is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    // Designers write "Enter" as often as "Return"; both name the same key.
    if (SameIgnoringCase(name, "Enter"))
        return KeyCode::Return;
    // Starts at 1, so "None" parses to nothing rather than to KeyCode::None; "alpha3" matches at
    // 30.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (SameIgnoringCase(name, kNames[i]))
            return static_cast<KeyCode>(i);
    return std::nullopt;
}

std::string_view KeyName(KeyCode key) {
    // A negative value becomes a huge index, so it also falls back to "None".
    auto i = static_cast<std::size_t>(key);
    return i < kNames.size() ? kNames[i] : kNames[0];
}

}  // namespace sd
