#pragma once
/// Linkable properties: members that live links reach through a getter and a setter instead
/// of a field (a state controller's "StateIndex", a switch's "Active"). Each type lists its
/// own beside its registration; the links look them up once, when they are initialised, and
/// look for a field of the name first. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/LinkValue.h"
#include "platform/core/Object.h"
#include "platform/core/detail/LinkAccess.h"

namespace sd::toolkit {

struct LinkProperty {
    std::string name;
    LinkKind kind = LinkKind::None;
    std::type_index enumType{typeid(void)};
    /// Reads the property of `owner` (an object of the type it was added for).
    std::function<void(Object& owner, LinkValue& out)> get;
    /// Writes a value of the property's kind; empty for a read-only property; false when
    /// the value does not fit.
    std::function<bool(Object& owner, const LinkValue& in)> set;
};

class LinkProperties {
public:
    /// Adds a read-only property.
    template <typename T, typename G>
    static void Add(std::string name, G (T::*getter)() const) {
        AddWith<T, G, G>(std::move(name), getter, nullptr);
    }
    /// Adds a property with a getter and a setter.
    template <typename T, typename G, typename S>
    static void Add(std::string name, G (T::*getter)() const, void (T::*setter)(S)) {
        AddWith<T, G, S>(std::move(name), getter, setter);
    }
    /// Adds a read-only property read by a free function (a public member of another part's
    /// type that its own registration does not list).
    template <typename T, typename V>
    static void AddRead(std::string name, V (*reader)(const T&));
    /// The property of that name on the type or one of its bases, or null.
    static const LinkProperty* Find(const TypeInfo* type, std::string_view name);

private:
    template <typename T, typename G, typename S>
    static void AddWith(std::string name, G (T::*getter)() const, void (T::*setter)(S));
    static void Insert(std::type_index owner, LinkProperty property);
};

namespace detail {
template <typename V>
struct PropertyOps {
    using Ops = sd::detail::LinkOps<V>;
    static constexpr LinkKind kind = Ops::kind;
    static void Read(const V& v, LinkValue& out) { Ops::Read(v, out); }
    static bool Write(V& v, const LinkValue& in) { return Ops::Write(v, in); }
};
// A getter handing out a component (or any object) by pointer links as an object reference.
template <typename P>
struct PropertyOps<P*> {
    static constexpr LinkKind kind = LinkKind::Object;
    static void Read(P* const& v, LinkValue& out) {
        out.kind = kind;
        if constexpr (std::is_convertible_v<P*, Object*>)
            out.object = v;
        else
            out.object = dynamic_cast<Object*>(v);
    }
    static bool Write(P*& v, const LinkValue& in) {
        v = in.object ? dynamic_cast<P*>(in.object) : nullptr;
        return !in.object || v;
    }
};
}  // namespace detail

template <typename T, typename G, typename S>
void LinkProperties::AddWith(std::string name, G (T::*getter)() const, void (T::*setter)(S)) {
    using V = std::decay_t<G>;
    using Ops = detail::PropertyOps<V>;
    static_assert(Ops::kind != LinkKind::None, "a linkable property carries a link value");
    LinkProperty p;
    p.name = std::move(name);
    p.kind = Ops::kind;
    if constexpr (std::is_enum_v<V>)
        p.enumType = std::type_index(typeid(V));
    p.get = [getter](Object& owner, LinkValue& out) {
        if (T* t = dynamic_cast<T*>(&owner))
            Ops::Read((t->*getter)(), out);
    };
    {
        static_assert(std::is_same_v<std::decay_t<S>, V>, "getter and setter take one type");
        if (setter) {
            p.set = [setter](Object& owner, const LinkValue& in) {
                T* t = dynamic_cast<T*>(&owner);
                V value{};
                if (!t || !Ops::Write(value, in))
                    return false;
                (t->*setter)(value);
                return true;
            };
        }
    }
    Insert(std::type_index(typeid(T)), std::move(p));
}

template <typename T, typename V>
void LinkProperties::AddRead(std::string name, V (*reader)(const T&)) {
    using Ops = detail::PropertyOps<std::decay_t<V>>;
    static_assert(Ops::kind != LinkKind::None, "a linkable property carries a link value");
    LinkProperty p;
    p.name = std::move(name);
    p.kind = Ops::kind;
    p.get = [reader](Object& owner, LinkValue& out) {
        if (T* t = dynamic_cast<T*>(&owner))
            Ops::Read(reader(*t), out);
    };
    Insert(std::type_index(typeid(T)), std::move(p));
}

}  // namespace sd::toolkit
