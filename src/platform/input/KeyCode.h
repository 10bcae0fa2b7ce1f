#pragma once
/// KeyCode: keyboard keys by the names designers type ("A", "Alpha1", "Space",
/// "LeftShift", "Escape", "UpArrow", ...). Any thread.

#include <optional>
#include <string_view>

namespace sd {

enum class KeyCode {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Count
};

/// The key a name stands for ("Alpha3", "Space", "a" and "A" alike); nothing for an unknown
/// name.
std::optional<KeyCode> ParseKeyCode(std::string_view name);
/// The name of a key ("None" for None).
std::string_view KeyName(KeyCode key);

}  // namespace sd
