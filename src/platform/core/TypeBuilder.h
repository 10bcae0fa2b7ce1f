#pragma once
/// TypeBuilder: what a folder's Register<Folder>Types() uses to register its types' fields
/// and bindable methods with the type registry (see TypeRegistry.h for an example).
/// Main thread only.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/TypeRegistry.h"
#include "platform/core/detail/LinkAccess.h"
#include "platform/core/detail/TypeCodecs.h"

namespace sd {

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A field read from data and copied with the object.
    template <typename M>
    TypeBuilder& Field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.address = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
        f.codec = TypedCodec<M>::Instance();
        f.link = detail::LinkAccessFor<M>();
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // Editor marks on the field registered last; inert while the game runs.
    /// Shown read-only (only while the game runs when `runtimeReadOnly`).
    TypeBuilder& ReadOnlyField(bool runtimeReadOnly = false) {
        LastField().annotations.readOnly = true;
        LastField().annotations.runtimeReadOnly = runtimeReadOnly;
        return *this;
    }
    TypeBuilder& LockableField() {
        LastField().annotations.lockable = true;
        return *this;
    }
    TypeBuilder& QuaternionField() {
        LastField().annotations.quaternion = true;
        return *this;
    }
    /// Edited between two whole numbers, kept as reals.
    TypeBuilder& MinMaxField(int minLimit, int maxLimit) {
        FieldAnnotations& a = LastField().annotations;
        a.minMax = true;
        a.minLimit = static_cast<float>(minLimit);
        a.maxLimit = static_cast<float>(maxLimit);
        return *this;
    }
    /// A field whose value must also pass `check`: it returns what is wrong ("no scene
    /// 'Mian'") or nothing, and a value it refuses is one error line, the field keeping the
    /// value it had.
    template <typename M>
    TypeBuilder& Field(std::string name, M T::*member,
                       std::type_identity_t<std::function<std::string(const M&)>> check) {
        Field(std::move(name), member);
        info_.ownedCodecs.push_back(std::make_unique<CheckedCodec<M>>(std::move(check)));
        info_.fields.back().codec = info_.ownedCodecs.back().get();
        return *this;
    }
    /// A method without arguments that data-bound event calls may name.
    TypeBuilder& Method(std::string name, void (T::*method)()) {
        MethodInfo m;
        m.name = std::move(name);
        m.accepts = [](const BoundArg& a) { return std::holds_alternative<std::monostate>(a); };
        m.argument = [] { return std::string("no constant"); };
        m.call = [method](Object& o, const BoundArg&) {
            if (T* t = dynamic_cast<T*>(&o))
                (t->*method)();
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    /// A method with one constant argument (bool, whole number, real number, enum or text).
    template <typename Arg>
    TypeBuilder& Method(std::string name, void (T::*method)(Arg)) {
        MethodInfo m;
        m.name = std::move(name);
        m.accepts = [](const BoundArg& a) {
            std::decay_t<Arg> value{};
            return detail::ArgFrom(a, value);
        };
        m.argument = [] { return detail::ArgDescription<Arg>(); };
        m.call = [method](Object& o, const BoundArg& a) {
            // The loader refused constants that do not fit; calls made in code are checked too.
            std::decay_t<Arg> value{};
            if (!detail::ArgFrom(a, value))
                return;
            if (T* t = dynamic_cast<T*>(&o))
                (t->*method)(value);
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    /// A method with two constant arguments, each of the kinds above ("args": [1, 1]).
    template <typename A1, typename A2>
    TypeBuilder& Method(std::string name, void (T::*method)(A1, A2)) {
        MethodInfo m;
        m.name = std::move(name);
        m.accepts = [](const BoundArg&) { return false; };
        m.argument = [] {
            return "two constants (\"args\": [" + detail::ArgDescription<A1>() + ", " +
                   detail::ArgDescription<A2>() + "])";
        };
        m.call = [](Object&, const BoundArg&) {};
        m.accepts2 = [](const BoundArg& a, const BoundArg& b) {
            std::decay_t<A1> x{};
            std::decay_t<A2> y{};
            return detail::ArgFrom(a, x) && detail::ArgFrom(b, y);
        };
        m.call2 = [method](Object& o, const BoundArg& a, const BoundArg& b) {
            std::decay_t<A1> x{};
            std::decay_t<A2> y{};
            if (!detail::ArgFrom(a, x) || !detail::ArgFrom(b, y))
                return;
            if (T* t = dynamic_cast<T*>(&o))
                (t->*method)(x, y);
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    /// A property read through `get` and, when given, written through `set`. V is a truth
    /// value, whole or real number, text, vector, colour, rotation or an Object pointer.
    template <typename V>
    TypeBuilder& Property(std::string name, std::function<V(const T&)> get,
                          std::function<void(T&, const V&)> set = {}) {
        PropertyInfo p;
        p.name = std::move(name);
        p.kind = PropertyKind<V>();
        p.get = [get](const Object& o, LinkValue& out) {
            out.kind = PropertyKind<V>();
            if (auto* t = dynamic_cast<const T*>(&o))
                PutValue(get(*t), out);
        };
        if (set) {
            p.set = [set](Object& o, const LinkValue& in) {
                T* t = dynamic_cast<T*>(&o);
                V value{};
                if (!t || in.kind != PropertyKind<V>() || !TakeValue(in, value))
                    return false;
                set(*t, value);
                return true;
            };
        }
        info_.properties.push_back(std::move(p));
        return *this;
    }
    /// Where the type publishes its live instance (a static Ref), for calls bound in data with
    /// "instanceOf".
    template <typename U>
    TypeBuilder& LiveInstance(Ref<U>* instance) {
        info_.liveInstance = [instance]() -> Object* { return instance->Get(); };
        return *this;
    }
    TypeInfo& Info() { return info_; }

private:
    template <typename V>
    static LinkKind PropertyKind() {
        if constexpr (std::is_same_v<V, bool>)
            return LinkKind::Bool;
        else if constexpr (std::is_integral_v<V>)
            return LinkKind::Int;
        else if constexpr (std::is_floating_point_v<V>)
            return LinkKind::Float;
        else if constexpr (std::is_same_v<V, std::string>)
            return LinkKind::Text;
        else if constexpr (std::is_same_v<V, Vec2>)
            return LinkKind::Vec2;
        else if constexpr (std::is_same_v<V, Vec3>)
            return LinkKind::Vec3;
        else if constexpr (std::is_same_v<V, Vec4>)
            return LinkKind::Color;
        else if constexpr (std::is_same_v<V, Quat>)
            return LinkKind::Quat;
        else if constexpr (std::is_pointer_v<V>)
            return LinkKind::Object;
        else
            static_assert(sizeof(V) == 0, "no property kind for this type");
    }
    template <typename V>
    static void PutValue(const V& v, LinkValue& out) {
        if constexpr (std::is_same_v<V, bool>)
            out.b = v;
        else if constexpr (std::is_integral_v<V>)
            out.i = static_cast<std::int32_t>(v);
        else if constexpr (std::is_floating_point_v<V>)
            out.f = static_cast<float>(v);
        else if constexpr (std::is_same_v<V, std::string>)
            out.text = v;
        else if constexpr (std::is_same_v<V, Vec2>)
            out.v = Vec4(v, 0.0f, 0.0f);
        else if constexpr (std::is_same_v<V, Vec3>)
            out.v = Vec4(v, 0.0f);
        else if constexpr (std::is_same_v<V, Vec4>)
            out.v = v;
        else if constexpr (std::is_same_v<V, Quat>)
            out.q = v;
        else
            out.object = const_cast<Object*>(static_cast<const Object*>(v));
    }
    template <typename V>
    static bool TakeValue(const LinkValue& in, V& v) {
        if constexpr (std::is_same_v<V, bool>)
            v = in.b;
        else if constexpr (std::is_integral_v<V>)
            v = static_cast<V>(in.i);
        else if constexpr (std::is_floating_point_v<V>)
            v = static_cast<V>(in.f);
        else if constexpr (std::is_same_v<V, std::string>)
            v = in.text;
        else if constexpr (std::is_same_v<V, Vec2>)
            v = Vec2(in.v);
        else if constexpr (std::is_same_v<V, Vec3>)
            v = Vec3(in.v);
        else if constexpr (std::is_same_v<V, Vec4>)
            v = in.v;
        else if constexpr (std::is_same_v<V, Quat>)
            v = in.q;
        else {
            // A game object stands for its component of the wanted type, and a component for
            // its game object, as references in data do.
            Object* o =
                in.object ? codec::Convert(in.object,
                                           [](Object* x) { return dynamic_cast<V>(x) != nullptr; })
                          : nullptr;
            v = dynamic_cast<V>(o);
            return v != nullptr || in.object == nullptr;
        }
        return true;
    }
    FieldInfo& LastField() {
        SD_ASSERT(!info_.fields.empty(), "an annotation follows the field it marks");
        return info_.fields.back();
    }
    TypeInfo& info_;
};

template <typename T, typename Base>
TypeBuilder<T> TypeRegistry::Add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = std::type_index(typeid(T));
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>);
        info->base = Of<Base>();
    }
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info->create = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
    }
    info->fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    return TypeBuilder<T>(Insert(std::move(info)));
}

template <typename T>
TypeBuilder<T> TypeRegistry::AddRecord(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = std::type_index(typeid(T));
    info->isRecord = true;
    return TypeBuilder<T>(Insert(std::move(info)));
}

}  // namespace sd
