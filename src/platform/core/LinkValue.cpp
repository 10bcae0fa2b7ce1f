/*
 * Converts tagged values between kinds, and reads and prints numbers as text. The kind says which
 * field of a LinkValue holds the data. ConvertLinkValue settles None and enums first, then
 * switches on the wanted kind. Numbers pass through a double, which holds every 32-bit whole
 * number and every float exactly, and are range-checked on the way down. Failure is a false
 * result, not an error line, so callers must test it before they use the output.
 */
#include "platform/core/LinkValue.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/core/TypeRegistry.h"

namespace sd {

// There is no default label, so a compiler that checks enum switches can point out a kind added
// without a name. The last return serves values outside the list.
const char* LinkKindName(LinkKind kind) {
    switch (kind) {
        case LinkKind::None:
            return "none";
        case LinkKind::Bool:
            return "truth";
        case LinkKind::Int:
            return "whole";
        case LinkKind::Float:
            return "real";
        case LinkKind::Text:
            return "text";
        case LinkKind::Vec2:
            return "Vec2";
        case LinkKind::Vec3:
            return "Vec3";
        case LinkKind::Color:
            return "colour";
        case LinkKind::Quat:
            return "rotation";
        case LinkKind::Object:
            return "object";
        case LinkKind::Enum:
            return "enum";
    }
    return "none";
}

// Each maker sets the kind and the one field that goes with it; the other fields keep their
// defaults.
LinkValue LinkValue::Bool(bool value) {
    LinkValue v;
    v.kind = LinkKind::Bool;
    v.b = value;
    return v;
}

LinkValue LinkValue::Int(std::int32_t value) {
    LinkValue v;
    v.kind = LinkKind::Int;
    v.i = value;
    return v;
}

LinkValue LinkValue::Float(float value) {
    LinkValue v;
    v.kind = LinkKind::Float;
    v.f = value;
    return v;
}

LinkValue LinkValue::Text(std::string value) {
    LinkValue v;
    v.kind = LinkKind::Text;
    v.text = std::move(value);
    return v;
}

namespace {

// Strips spaces and tabs only, not line breaks. The result is a view into the caller's text and
// must not outlive it.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Folds only A to Z, whatever the locale; other bytes must be equal as they are.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A real as a 32-bit whole number: halves go to the even neighbour; out of range does not fit.
bool RealToWhole(double d, std::int32_t& out) {
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // where the result is undefined.
    if (!std::isfinite(d))
        return false;
    double r = std::nearbyint(d);  // the default rounding mode: to nearest, ties to even
    // The limits are tested after rounding: 2147483647.4 becomes 2147483647 and fits, while
    // 2147483647.5 goes to the even 2147483648 and does not.
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

// The value as a real, for the number kinds and truth; false for the rest.
bool AsNumber(const LinkValue& v, double& out) {
    switch (v.kind) {
        case LinkKind::Bool:
            out = v.b ? 1.0 : 0.0;
            return true;
        case LinkKind::Int:
            out = v.i;
            return true;
        case LinkKind::Float:
            out = v.f;
            return true;
        // Text counts as a number too, when all of it parses: "12" does, "12px" does not.
        case LinkKind::Text:
            return ParseLinkNumber(v.text, out);
        default:
            return false;
    }
}

}  // namespace

bool ParseLinkNumber(std::string_view text, double& out) {
    std::string_view s = Trimmed(text);
    // from_chars takes a leading minus but no plus, so "+5" is cut to "5" first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    double d = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // Three ways to fail: no number or one out of range ("1e999"), characters left over ("12px"),
    // and "inf" or "nan", which from_chars accepts. `out` is written only after all three.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

std::string FormatLinkReal(float value) {
    // Negative zero equals zero, so it also prints as "0" and not "-0".
    if (value == 0.0f)
        return "0";
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    // Gives the shortest text that reads back as the same float: 0.1f prints as "0.1", where its
    // value widened to a double would show many more digits.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc())
        return fmt::format("{}", value);
    return std::string(buf, end);
}

std::string FormatTwoDecimals(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // A float times 100 is exact in a double, so the halves seen are the float's own.
    const double scaled = std::round(std::fabs(static_cast<double>(value)) * 100.0);
    // The sign is dropped when nothing is left after rounding: -0.004 gives scaled 0 and "0.00",
    // while -1.5 gives 150 and "-1.50".
    const bool negative = value < 0.0f && scaled > 0.0;
    // This also keeps huge values away from the cast to long long below, which could not hold
    // them.
    if (scaled >= 1e15)  // past 2^24 a float has no fraction at all
        return fmt::format("{}{:.0f}.00", negative ? "-" : "", scaled / 100.0);
    const auto cents = static_cast<long long>(scaled);
    // The second part is padded to two digits: 5 cents print as "0.05". Halves round away from
    // zero, so 0.125 becomes 13 cents and "0.13".
    return fmt::format("{}{}.{:02d}", negative ? "-" : "", cents / 100, cents % 100);
}

bool ConvertLinkValue(const LinkValue& from, LinkKind to, std::type_index enumType,
                      LinkValue& out) {
    // The kind is written before anything is known to fit, so on failure `out` may be half filled.
    // `out` must not be the same object as `from`, whose kind is still read below.
    out.kind = to;
    if (from.kind == LinkKind::None || to == LinkKind::None)
        return false;
    if (from.kind == LinkKind::Enum || to == LinkKind::Enum) {
        const TypeRegistry& reg = TypeRegistry::Get();
        // One enum never converts to another, even when the numbers agree.
        if (from.kind == LinkKind::Enum && to == LinkKind::Enum) {
            if (from.enumType != enumType)
                return false;
            out.i = from.i;
            out.enumType = enumType;
            return true;
        }
        // An enum becomes only its number or its name; truth and reals are refused.
        if (from.kind == LinkKind::Enum) {
            if (to == LinkKind::Int) {
                out.i = from.i;
                return true;
            }
            if (to == LinkKind::Text)
                return reg.EnumName(from.enumType, from.i, out.text);
            return false;
        }
        out.enumType = enumType;
        if (from.kind == LinkKind::Int) {
            out.i = from.i;
            // The number is stored either way; the result tells whether the enum has it.
            return reg.EnumHas(enumType, from.i);
        }
        if (from.kind == LinkKind::Text) {
            int value = 0;
            if (!reg.EnumValue(enumType, Trimmed(from.text), value))
                return false;
            out.i = value;
            return true;
        }
        return false;
    }
    switch (to) {
        case LinkKind::Bool:
            // Text must be the word true or false in any case; "1" is refused, though the whole
            // number 1 converts.
            if (from.kind == LinkKind::Text) {
                std::string_view s = Trimmed(from.text);
                if (EqualsNoCase(s, "true"))
                    return out.b = true, true;
                if (EqualsNoCase(s, "false"))
                    return out.b = false, true;
                return false;
            }
            if (from.kind == LinkKind::Bool || from.kind == LinkKind::Int ||
                from.kind == LinkKind::Float) {
                double d = 0;
                // The result can be ignored, as AsNumber does not fail for these three kinds. Any
                // value other than zero is true, 0.5 included.
                AsNumber(from, d);
                out.b = d != 0.0;
                return true;
            }
            return false;
        case LinkKind::Int: {
            if (from.kind == LinkKind::Int)
                return out.i = from.i, true;
            double d = 0;
            // Truth gives 1 or 0, the real 2.5 gives 2, and the text " 7 " gives 7.
            return AsNumber(from, d) && RealToWhole(d, out.i);
        }
        case LinkKind::Float: {
            double d = 0;
            if (!AsNumber(from, d))
                return false;
            // Text such as "1e39" parses as a double but is beyond the largest float, about
            // 3.4e38. An infinite real is refused here as well.
            if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return false;
            out.f = static_cast<float>(d);
            return true;
        }
        case LinkKind::Text:
            switch (from.kind) {
                case LinkKind::Text:
                    out.text = from.text;
                    return true;
                case LinkKind::Bool:
                    // The capital does no harm on the way back, since text to truth ignores case.
                    out.text = from.b ? "True" : "False";
                    return true;
                case LinkKind::Int:
                    out.text = std::to_string(from.i);
                    return true;
                case LinkKind::Float:
                    out.text = FormatLinkReal(from.f);
                    return true;
                default:
                    return false;
            }
        // These three share the field `v` but do not convert into each other; the kind must match
        // exactly.
        case LinkKind::Vec2:
        case LinkKind::Vec3:
        case LinkKind::Color:
            if (from.kind != to)
                return false;
            out.v = from.v;
            return true;
        case LinkKind::Quat:
            if (from.kind != to)
                return false;
            out.q = from.q;
            return true;
        case LinkKind::Object:
            if (from.kind != to)
                return false;
            out.object = from.object;
            return true;
        default:
            return false;
    }
}

}  // namespace sd
