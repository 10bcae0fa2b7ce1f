// The label mark-up: colour spans, inline sprites, unknown tags and unbalanced closes.

#include <gtest/gtest.h>

#include "platform/ui/RichText.h"

namespace sd {
namespace {

// Colours written with six digits carry no alpha, so the parser has to supply the 1.
const Vec4 kRed{1, 0, 0, 1};
const Vec4 kGreen{0, 1, 0, 1};

// A tag that cannot be read stays in the text and does not split the span around it.
TEST(RichText, ParsesSpansTagsAndMistakes) {
    struct Case {
        const char* markup;
        // A span holds its text, its colour and a sprite number. An empty colour means none was
        // set by a tag, and -1 means text rather than a sprite.
        std::vector<RichSpan> want;
    };
    // Hex 80 is 128, hence 128 / 255. Closing an inner colour returns to the outer one, so the
    // second "r" is red again. In "<<color" the first bracket is plain text and reading starts
    // over at the second. Empty mark-up gives no spans at all.
    const Case cases[] = {
        {"plain", {{"plain", std::nullopt, -1}}},
        {"a <color=#FF0000>red</color> b",
         {{"a ", std::nullopt, -1}, {"red", kRed, -1}, {" b", std::nullopt, -1}}},
        {"<color=#ff000080>half</color>", {{"half", Vec4(1, 0, 0, 128.0f / 255.0f), -1}}},
        {"<color=#FF0000>r<color=#00FF00>g</color>r</color>",
         {{"r", kRed, -1}, {"g", kGreen, -1}, {"r", kRed, -1}}},
        {"150 <sprite=0>", {{"150 ", std::nullopt, -1}, {"", std::nullopt, 0}}},
        {"<color=#00FF00><sprite=12></color>", {{"", kGreen, 12}}},
        {"unclosed <color=#FF0000>to the end",
         {{"unclosed ", std::nullopt, -1}, {"to the end", kRed, -1}}},
        {"line\nbreak", {{"line\nbreak", std::nullopt, -1}}},
        // Mistakes are drawn as written.
        {"<b>bold</b>", {{"<b>bold</b>", std::nullopt, -1}}},
        {"x</color>y", {{"x</color>y", std::nullopt, -1}}},
        {"<color=#F00>short", {{"<color=#F00>short", std::nullopt, -1}}},
        {"<color=#GG0000>bad", {{"<color=#GG0000>bad", std::nullopt, -1}}},
        {"<sprite=-1><sprite=a>", {{"<sprite=-1><sprite=a>", std::nullopt, -1}}},
        {"1 < 2 and 3 > 2", {{"1 < 2 and 3 > 2", std::nullopt, -1}}},
        {"<<color=#FF0000>x", {{"<", std::nullopt, -1}, {"x", kRed, -1}}},
        {"open <", {{"open <", std::nullopt, -1}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.markup), c.want) << c.markup;
}

}  // namespace
}  // namespace sd
