/*
 * Turns list items into text and back for SList, which joins the ToText results and passes each
 * split piece to FromText. Both number types share one parser that must use up the whole trimmed
 * piece; truth values are trimmed too, while texts keep their blanks. A failed read leaves the
 * output untouched, so the caller can skip that item.
 */
#include "persistence/detail/TextForm.h"

#include <cctype>
#include <charconv>

namespace sd::persistence::detail {
namespace {

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

template <typename Number>
bool ParseWhole(std::string_view text, Number& out) {
    text = Trim(text);
    // std::from_chars accepts no leading plus, so "+7" is cut to "7"; "+-7" keeps its plus and is
    // rejected.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    Number value{};
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Leftover characters, as in "12x", or a number out of range fail here, before `out` is
    // written.
    if (ec != std::errc() || ptr != end || text.empty())
        return false;
    out = value;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only `a` is lowered, so `b` must already be in lower case.
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    }
    return true;
}

}  // namespace

std::string ToText(std::int32_t value) {
    return std::to_string(value);
}

std::string ToText(float value) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

std::string ToText(bool value) {
    return value ? "True" : "False";
}

std::string ToText(const std::string& value) {
    return value;
}

bool FromText(std::string_view text, std::int32_t& out) {
    return ParseWhole(text, out);
}

bool FromText(std::string_view text, float& out) {
    return ParseWhole(text, out);
}

bool FromText(std::string_view text, bool& out) {
    text = Trim(text);
    if (EqualsNoCase(text, "true") || text == "1") {
        out = true;
        return true;
    }
    if (EqualsNoCase(text, "false") || text == "0") {
        out = false;
        return true;
    }
    return false;
}

bool FromText(std::string_view text, std::string& out) {
    out.assign(text);
    return true;
}

}  // namespace sd::persistence::detail
