/*
 * Turns a C++ field type into a LinkAccess record, so that code holding only a void pointer to a
 * field can read it, write it and name its type. LinkAccessFor picks a LinkOps specialisation at
 * compile time and wraps its static functions in callables that cast the pointer back. Write takes
 * the member of the LinkValue that belongs to its own kind without looking at the value's kind, so
 * the value must be converted beforehand. A false result from Write means the field was left as it
 * was. Types of kind None get a name but no read or write.
 */
#pragma once
/// The link access of each field type, made by TypeBuilder::Field: which kind of link value
/// the field holds and how it is read and written (LinkValue.h).

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/LinkValue.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace sd::detail {

// Fallback for types with no specialisation below. It has no Read or Write, which compiles because
// LinkAccessFor touches them only when the kind is not None.
template <typename M>
struct LinkOps {
    static constexpr LinkKind kind = LinkKind::None;
    static std::string TypeName() {
        // The registry is asked on each call, not when the access is made, so a class registered
        // later still gets its own name.
        if constexpr (std::is_class_v<M>) {
            if (const TypeInfo* info = TypeRegistry::Get().Of<M>())
                return info->name;
        }
        return "value";
    }
};

// bool is an integral type in C++, so it is ruled out here and links as a truth value instead.
template <typename M>
requires(std::is_integral_v<M> && !std::is_same_v<M, bool>) struct LinkOps<M> {
    // Wider or unsigned whole numbers still link as 32-bit ones; a value that does not fit
    // is refused on write.
    static constexpr LinkKind kind = LinkKind::Int;
    static void Read(const M& m, LinkValue& out) {
        out.kind = kind;
        out.i = static_cast<std::int32_t>(m);
    }
    static bool Write(M& m, const LinkValue& in) {
        if constexpr (std::is_unsigned_v<M>) {
            if (in.i < 0)
                return false;
        }
        // Both sides are widened to long long so that signed and unsigned types are not compared
        // directly. For an 8-bit unsigned field the limits are 0 and 255, so 300 is refused and m
        // keeps its value.
        if (static_cast<long long>(in.i) < static_cast<long long>(std::numeric_limits<M>::min()) ||
            static_cast<long long>(in.i) > static_cast<long long>(std::numeric_limits<M>::max()))
            return false;
        m = static_cast<M>(in.i);
        return true;
    }
    static std::string TypeName() { return "whole"; }
};

template <>
struct LinkOps<bool> {
    static constexpr LinkKind kind = LinkKind::Bool;
    static void Read(const bool& m, LinkValue& out) {
        out.kind = kind;
        out.b = m;
    }
    // The comma expression assigns and then yields true, as there is nothing to refuse. The other
    // one-line writers below work the same way.
    static bool Write(bool& m, const LinkValue& in) { return m = in.b, true; }
    static std::string TypeName() { return "truth"; }
};

template <typename M>
requires std::is_floating_point_v<M>
struct LinkOps<M> {
    static constexpr LinkKind kind = LinkKind::Float;
    static void Read(const M& m, LinkValue& out) {
        out.kind = kind;
        // A double field is narrowed here, so a link carries float precision only.
        out.f = static_cast<float>(m);
    }
    static bool Write(M& m, const LinkValue& in) { return m = static_cast<M>(in.f), true; }
    static std::string TypeName() { return "real"; }
};

template <>
struct LinkOps<std::string> {
    static constexpr LinkKind kind = LinkKind::Text;
    static void Read(const std::string& m, LinkValue& out) {
        out.kind = kind;
        out.text = m;
    }
    static bool Write(std::string& m, const LinkValue& in) { return m = in.text, true; }
    static std::string TypeName() { return "text"; }
};

template <>
struct LinkOps<Vec2> {
    static constexpr LinkKind kind = LinkKind::Vec2;
    static void Read(const Vec2& m, LinkValue& out) {
        out.kind = kind;
        // Vectors of two, three and four parts share v. The parts this type lacks are set to zero,
        // so nothing left over in out shows through.
        out.v = Vec4(m, 0.0f, 0.0f);
    }
    static bool Write(Vec2& m, const LinkValue& in) { return m = Vec2(in.v), true; }
    static std::string TypeName() { return "Vec2"; }
};

template <>
struct LinkOps<Vec3> {
    static constexpr LinkKind kind = LinkKind::Vec3;
    static void Read(const Vec3& m, LinkValue& out) {
        out.kind = kind;
        out.v = Vec4(m, 0.0f);
    }
    static bool Write(Vec3& m, const LinkValue& in) { return m = Vec3(in.v), true; }
    static std::string TypeName() { return "Vec3"; }
};

template <>
struct LinkOps<Vec4> {
    // Every Vec4 field links as a colour, even one used as a plain 4-vector.
    static constexpr LinkKind kind = LinkKind::Color;
    static void Read(const Vec4& m, LinkValue& out) {
        out.kind = kind;
        out.v = m;
    }
    static bool Write(Vec4& m, const LinkValue& in) { return m = in.v, true; }
    static std::string TypeName() { return "colour"; }
};

template <>
struct LinkOps<Quat> {
    static constexpr LinkKind kind = LinkKind::Quat;
    static void Read(const Quat& m, LinkValue& out) {
        out.kind = kind;
        out.q = m;
    }
    static bool Write(Quat& m, const LinkValue& in) { return m = in.q, true; }
    static std::string TypeName() { return "rotation"; }
};

template <typename M>
requires std::is_enum_v<M>
struct LinkOps<M> {
    static constexpr LinkKind kind = LinkKind::Enum;
    static void Read(const M& m, LinkValue& out) {
        out.kind = kind;
        out.i = static_cast<std::int32_t>(m);
        // The number alone does not tell which enumeration it belongs to, so the type travels with
        // it.
        out.enumType = std::type_index(typeid(M));
    }
    static bool Write(M& m, const LinkValue& in) {
        // A cast alone would accept any number, such as 7 for an enumeration with members 0 to 2.
        if (!TypeRegistry::Get().EnumHas(std::type_index(typeid(M)), in.i))
            return false;
        m = static_cast<M>(in.i);
        return true;
    }
    static std::string TypeName() { return "enum"; }
};

template <typename T>
struct LinkOps<Ref<T>> {
    static constexpr LinkKind kind = LinkKind::Object;
    static void Read(const Ref<T>& m, LinkValue& out) {
        out.kind = kind;
        out.object = AsObject(m.Get());
    }
    static bool Write(Ref<T>& m, const LinkValue& in) {
        // No object is a valid value and clears the reference. An object of another type is
        // refused further down and leaves m as it was.
        if (!in.object) {
            m.Reset();
            return true;
        }
        T* t = dynamic_cast<T*>(in.object);
        if (!t)
            return false;
        m = Ref<T>(t);
        return true;
    }
    static Object* Referenced(const Ref<T>& m) { return AsObject(m.Get()); }
    static std::string TypeName() {
        const TypeInfo* info = TypeRegistry::Get().Of<T>();
        return "Ref<" + (info ? info->name : std::string("object")) + ">";
    }
    // A T that derives from Object converts at compile time. Any other T, such as an interface,
    // needs a run-time cast and therefore a virtual function. Null gives null.
    static Object* AsObject(T* p) {
        if constexpr (std::is_convertible_v<T*, Object*>)
            return p;
        else
            return dynamic_cast<Object*>(p);
    }
};

template <typename M>
struct LinkOps<std::vector<M>> {
    static constexpr LinkKind kind = LinkKind::None;
    // The element names itself, so lists nest: a vector of float vectors is a "list of list of
    // real".
    static std::string TypeName() { return "list of " + LinkOps<M>::TypeName(); }
};

template <typename T>
struct LinkOps<std::shared_ptr<T>> {
    static constexpr LinkKind kind = LinkKind::None;
    static std::string TypeName() {
        const TypeInfo* info = TypeRegistry::Get().Of<T>();
        return "asset " + (info ? info->name : std::string("file"));
    }
};

template <typename... A>
struct LinkOps<Event<A...>> {
    static constexpr LinkKind kind = LinkKind::None;
    static std::string TypeName() { return "event"; }
};

// M must be the field's exact declared type, since the callables cast the void pointer straight to
// it.
template <typename M>
LinkAccess LinkAccessFor() {
    LinkAccess a;
    using Ops = LinkOps<M>;
    a.kind = Ops::kind;
    a.valueType = std::type_index(typeid(M));
    a.typeName = &Ops::TypeName;
    // For kind None both callables stay unset, so users must test them first, as ReadBoundCalls
    // does with link.write.
    if constexpr (Ops::kind != LinkKind::None) {
        a.read = [](const void* field, LinkValue& out) {
            Ops::Read(*static_cast<const M*>(field), out);
        };
        a.write = [](void* field, const LinkValue& in) {
            return Ops::Write(*static_cast<M*>(field), in);
        };
    }
    if constexpr (Ops::kind == LinkKind::Enum)
        a.enumType = std::type_index(typeid(M));
    if constexpr (Ops::kind == LinkKind::Object) {
        a.referenced = [](const void* field) {
            return Ops::Referenced(*static_cast<const M*>(field));
        };
    }
    return a;
}

}  // namespace sd::detail
