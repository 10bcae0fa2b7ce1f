/*
 * Scans the mark-up once from left to right and cuts it into spans, with a stack of open colours
 * whose top applies to the text being added. Text before a bracket is added first, then the tag
 * either changes the stack, adds a sprite span or is copied out as text.
 */
#include "platform/ui/RichText.h"

#include <charconv>

namespace sd {

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA", optionally in double quotes.
std::optional<Vec4> ParseColor(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9))
        return std::nullopt;
    // Alpha starts at 1, so the six-digit form is opaque.
    float c[4] = {1, 1, 1, 1};
    // Each step reads the two digits after position i, and i / 2 is the channel: "#FF8000" gives
    // 255, 128 and 0, each divided by 255.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        int hi = Hex(v[i + 1]), lo = (i + 2 < v.size()) ? Hex(v[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return std::nullopt;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Vec4(c[0], c[1], c[2], c[3]);
}

std::optional<int> ParseIndex(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    int n = -1;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value must be a number, so "3x" fails although its start parses. Negative values
    // are refused because a sprite of -1 marks a text span.
    if (ec != std::errc() || end != v.data() + v.size() || n < 0)
        return std::nullopt;
    return n;
}

}  // namespace

std::vector<RichSpan> ParseRichText(std::string_view s) {
    std::vector<RichSpan> out;
    std::vector<Vec4> colors;
    auto current = [&]() -> std::optional<Vec4> {
        if (colors.empty())
            return std::nullopt;
        return colors.back();
    };
    auto addText = [&](std::string_view t) {
        if (t.empty())
            return;
        // Joining here keeps literal brackets from splitting a label: "a<b" arrives in three
        // pieces and ends up as one span. A sprite span is never extended, so text after it starts
        // a new one.
        if (!out.empty() && out.back().sprite < 0 && out.back().color == current()) {
            out.back().text.append(t);
        } else {
            out.push_back({std::string(t), current(), -1});
        }
    };

    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t lt = s.find('<', i);
        if (lt == std::string_view::npos) {
            addText(s.substr(i));
            break;
        }
        addText(s.substr(i, lt - i));
        std::size_t gt = s.find('>', lt + 1);
        std::size_t nextLt = s.find('<', lt + 1);
        // A second '<' before the next '>' means this one opens no tag. Only the one character is
        // consumed, so in "a < b <sprite=2>" the sprite is still found.
        if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt)) {
            // Not a tag: the bracket is text.
            addText(s.substr(lt, 1));
            i = lt + 1;
            continue;
        }
        std::string_view tag = s.substr(lt + 1, gt - lt - 1);
        bool known = false;
        if (tag.starts_with("color=")) {
            // A colour that does not parse is not pushed, so "<color=red>" shows up as text.
            if (auto c = ParseColor(tag.substr(6))) {
                colors.push_back(*c);
                known = true;
            }
        } else if (tag == "/color") {
            if (!colors.empty()) {
                colors.pop_back();
                known = true;
            }
        } else if (tag.starts_with("sprite=")) {
            if (auto n = ParseIndex(tag.substr(7))) {
                out.push_back({std::string(), current(), *n});
                known = true;
            }
        }
        if (!known)
            addText(s.substr(lt, gt - lt + 1));
        i = gt + 1;
    }
    return out;
}

}  // namespace sd
