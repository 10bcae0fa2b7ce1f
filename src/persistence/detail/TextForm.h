#pragma once
/// Text forms of the value types a persistent list can hold: whole numbers in decimal, real
/// numbers in the shortest text that reads back to the same float, truth values as "True" and
/// "False", texts as they are. Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace sd::persistence::detail {

/// True for the types a persistent list can hold.
template <typename T>
inline constexpr bool kHasTextForm = std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ||
                                     std::is_same_v<T, std::string> || std::is_same_v<T, bool>;

/// Decimal, e.g. "-12".
std::string ToText(std::int32_t value);
/// Shortest round-trip form, e.g. "0.1", "1e+20", "inf", "nan".
std::string ToText(float value);
/// "True" or "False".
std::string ToText(bool value);
/// The text itself.
std::string ToText(const std::string& value);

/// Reads a decimal whole number (surrounding blanks and a leading '+' allowed); false when
/// the text is not one or does not fit 32 bits.
[[nodiscard]] bool FromText(std::string_view text, std::int32_t& out);
/// Reads a real number in any form ToText writes (surrounding blanks allowed); false otherwise.
[[nodiscard]] bool FromText(std::string_view text, float& out);
/// Reads "True"/"False" in any letter case, or "1"/"0"; false otherwise.
[[nodiscard]] bool FromText(std::string_view text, bool& out);
/// Takes the text as it is; always true.
[[nodiscard]] bool FromText(std::string_view text, std::string& out);

}  // namespace sd::persistence::detail
