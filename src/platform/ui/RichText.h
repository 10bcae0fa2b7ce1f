#pragma once
/// Rich text: the mark-up of labels. "<color=#RRGGBB>" (or #RRGGBBAA) colours the text up to
/// the matching "</color>" (spans nest), "<sprite=N>" draws entry N of the label's sprite
/// sheet inline (the coin after a price), and "\n" breaks the line. Anything else in angle
/// brackets, and a "</color>" with nothing open, is drawn as it is written, so a typo shows
/// on screen instead of eating text. Any thread (plain data).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace sd {

/// A stretch of text with one colour, or one inline sprite.
struct RichSpan {
    std::string text;           ///< UTF-8; empty for a sprite
    std::optional<Vec4> color;  ///< none: the label's colour
    int sprite = -1;            ///< sprite sheet index, or -1 for text
    friend bool operator==(const RichSpan&, const RichSpan&) = default;
};

/// Splits mark-up into spans; neighbouring text of the same colour is joined.
std::vector<RichSpan> ParseRichText(std::string_view markup);

}  // namespace sd
