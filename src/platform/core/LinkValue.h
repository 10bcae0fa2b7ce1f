#pragma once
/// Link values: a registered field's value taken out and put back by kind, so a scene can copy
/// one component's value into another's every frame without code of its own for either type.
/// Each field's `FieldInfo::link` says its kind and how to read and write it; the conversions
/// between kinds are few and exact:
///   - numbers among themselves (real to whole rounds halves to even: 2.5 -> 2, 3.5 -> 4);
///   - truth and number (non-zero is true, true is 1);
///   - text and number (a full stop as the decimal mark whatever the locale; text that is
///     no number does not convert);
///   - text and truth ("True" and "False", any case);
///   - an enumeration and a whole number (a member's value) or text (a member's name);
///   - a kind into itself (vectors, rotations, colours, object references); nothing else.
/// Main thread only (enumeration names come from the type registry).

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/math/Math.h"

namespace sd {

class Object;
class TypeInfo;

enum class LinkKind : std::uint8_t {
    None = 0,  // not a value a link carries (lists, events, assets, records)
    Bool,
    Int,
    Float,
    Text,
    Vec2,
    Vec3,
    Color,
    Quat,
    Object,
    Enum,
};

/// The kind's name for set-up lines and `--describe` ("real", "text").
const char* LinkKindName(LinkKind kind);

/// One value in flight. Only the members of its kind mean anything; the text keeps its
/// storage from copy to copy, so a link that writes text every frame reuses it.
struct LinkValue {
    LinkKind kind = LinkKind::None;
    bool b = false;
    std::int32_t i = 0;  // whole numbers and enumeration values
    float f = 0.0f;
    std::string text;
    Vec4 v{0.0f};  // Vec2, Vec3 and colours use the first components
    Quat q{1.0f, 0.0f, 0.0f, 0.0f};
    Object* object = nullptr;
    std::type_index enumType{typeid(void)};

    static LinkValue Bool(bool value);
    static LinkValue Int(std::int32_t value);
    static LinkValue Float(float value);
    static LinkValue Text(std::string value);
};

/// Converts `from` into a value of kind `to` (for `Enum`, of the enumeration `enumType`) in
/// `out`; false, with `out` unspecified, when the rules above allow no conversion.
bool ConvertLinkValue(const LinkValue& from, LinkKind to, std::type_index enumType, LinkValue& out);

/// A real number as text: the shortest form that reads back the same, a full stop as decimal
/// mark, never "-0".
std::string FormatLinkReal(float value);
/// A real number with two decimals, halves away from zero, never "-0.00" (3.14159 -> "3.14",
/// 2.125 -> "2.13", -0.004 -> "0.00").
std::string FormatTwoDecimals(float value);
/// Text as a number (surrounding spaces allowed, a full stop as decimal mark); false for
/// anything else, infinities and not-a-number included.
bool ParseLinkNumber(std::string_view text, double& out);

/// How one field is read and written as a link value; `kind` None means links cannot carry it.
struct LinkAccess {
    LinkKind kind = LinkKind::None;
    /// The field's own C++ type (a record field is walked through by it).
    std::type_index valueType{typeid(void)};
    /// For `Enum`: the enumeration. For `Object`: unused.
    std::type_index enumType{typeid(void)};
    /// Reads the field at `field` into `out` (kind set).
    void (*read)(const void* field, LinkValue& out) = nullptr;
    /// Writes a value already of the field's kind; false when it does not fit (an object of
    /// another type for a reference).
    bool (*write)(void* field, const LinkValue& in) = nullptr;
    /// For references: the object held, or null (links walk through it).
    Object* (*referenced)(const void* field) = nullptr;
    /// The field type's name for `--describe` ("real", "Ref<Transform>", "list").
    std::string (*typeName)() = nullptr;
};

}  // namespace sd
