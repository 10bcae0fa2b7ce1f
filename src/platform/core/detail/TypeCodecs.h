#pragma once
/// The field readers and copiers behind TypeBuilder: one CodecOps per field type, reading a
/// JSON value with its type checked (an error line through the LoadContext and the field
/// untouched when it does not fit) and copying with references remapped. Included by
/// TypeBuilder.h and the core's own loaders; game code registers through TypeBuilder.h.

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace sd {

class GameObject;

namespace codec {
/// A finite number.
bool ReadNumber(const Json& j, double& out, LoadContext& ctx);
/// A finite number that fits a float.
bool ReadFloat(const Json& j, float& out, LoadContext& ctx);
/// A whole number from `min` to `max`; never casts a fraction, a non-finite or an
/// out-of-range number.
bool ReadWhole(const Json& j, long long min, unsigned long long max, long long& out,
               LoadContext& ctx);
bool ReadVec(const Json& j, float* out, int n, LoadContext& ctx);
bool ReadQuat(const Json& j, Quat& out, LoadContext& ctx);
bool ReadColor(const Json& j, Vec4& out, LoadContext& ctx);
Object* ReadRef(const Json& j, LoadContext& ctx);
/// Converts a resolved object to the wanted type: the object itself, a component of a
/// referenced game object, or the game object of a referenced component.
Object* Convert(Object* o, const std::function<bool(Object*)>& isWanted);
GameObject* GameObjectOf(Object* o);
std::shared_ptr<Object> LoadAsset(std::type_index type, std::string_view path, LoadContext& ctx);
/// Reads an event's calls bound in data. A call targets an object of the file
/// ({"target": {"ref": id}}) or whatever instance of a registered type is live when the event
/// fires ({"instanceOf": "TypeName"}, looked up on every call; while none is live the call is
/// skipped with one warning per binding). Without "arg" the method gets the event's own value,
/// whose kind is `eventValue`.
bool ReadBoundCalls(const Json& j, std::vector<BoundCall>& out, LoadContext& ctx,
                    const EventValue& eventValue);
/// An enumeration member by name or number.
bool ReadEnum(const Json& j, std::type_index type, int& out, LoadContext& ctx);
}  // namespace codec

template <typename M, typename = void>
struct CodecOps {
    static bool Read(const Json& j, M& v, LoadContext& ctx) {
        if constexpr (std::is_enum_v<M>) {
            int value = 0;
            if (!codec::ReadEnum(j, std::type_index(typeid(M)), value, ctx))
                return false;
            v = static_cast<M>(value);
            return true;
        } else if constexpr (std::is_class_v<M>) {
            const TypeInfo* info = TypeRegistry::Get().Of<M>();
            if (!info) {
                ctx.Error("the field's type is not registered");
                return false;
            }
            if (!j.is_object()) {
                ctx.Error("expected an object");
                return false;
            }
            ReadFields(j, &v, *info, ctx);
            return true;
        } else {
            static_assert(sizeof(M) == 0, "no codec for this field type");
        }
    }
    static void Copy(M& d, const M& s, const CopyContext& ctx) {
        if constexpr (std::is_class_v<M>) {
            if (const TypeInfo* info = TypeRegistry::Get().Of<M>()) {
                CopyFields(&d, &s, *info, ctx);
                return;
            }
        }
        if constexpr (std::is_copy_assignable_v<M>)
            d = s;
    }
};

template <typename M>
struct CodecOps<M, std::enable_if_t<std::is_arithmetic_v<M> && !std::is_same_v<M, bool>>> {
    static bool Read(const Json& j, M& v, LoadContext& ctx) {
        if constexpr (std::is_integral_v<M>) {
            static_assert(sizeof(M) <= sizeof(long long));
            long long whole = 0;
            if (!codec::ReadWhole(j, static_cast<long long>(std::numeric_limits<M>::min()),
                                  static_cast<unsigned long long>(std::numeric_limits<M>::max()),
                                  whole, ctx))
                return false;
            v = static_cast<M>(whole);
        } else if constexpr (std::is_same_v<M, float>) {
            if (!codec::ReadFloat(j, v, ctx))
                return false;
        } else {
            double d = 0;
            if (!codec::ReadNumber(j, d, ctx))
                return false;
            v = static_cast<M>(d);
        }
        return true;
    }
    static void Copy(M& d, const M& s, const CopyContext&) { d = s; }
};

template <>
struct CodecOps<bool> {
    static bool Read(const Json& j, bool& v, LoadContext& ctx) {
        if (j.is_boolean()) {
            v = j.get<bool>();
            return true;
        }
        ctx.Error("expected true or false");
        return false;
    }
    static void Copy(bool& d, const bool& s, const CopyContext&) { d = s; }
};

template <>
struct CodecOps<std::string> {
    static bool Read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) {
            ctx.Error("expected text");
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
    static void Copy(std::string& d, const std::string& s, const CopyContext&) { d = s; }
};

template <>
struct CodecOps<Vec2> {
    static bool Read(const Json& j, Vec2& v, LoadContext& ctx) {
        return codec::ReadVec(j, &v.x, 2, ctx);
    }
    static void Copy(Vec2& d, const Vec2& s, const CopyContext&) { d = s; }
};
template <>
struct CodecOps<Vec3> {
    static bool Read(const Json& j, Vec3& v, LoadContext& ctx) {
        return codec::ReadVec(j, &v.x, 3, ctx);
    }
    static void Copy(Vec3& d, const Vec3& s, const CopyContext&) { d = s; }
};
/// Vec4 fields are colours or plain 4-vectors: [r, g, b, a], [r, g, b] or "#RRGGBB(AA)".
template <>
struct CodecOps<Vec4> {
    static bool Read(const Json& j, Vec4& v, LoadContext& ctx) {
        return codec::ReadColor(j, v, ctx);
    }
    static void Copy(Vec4& d, const Vec4& s, const CopyContext&) { d = s; }
};
/// Rotations: Euler degrees [x, y, z] or a quaternion {"x":..,"y":..,"z":..,"w":..}.
template <>
struct CodecOps<Quat> {
    static bool Read(const Json& j, Quat& v, LoadContext& ctx) {
        return codec::ReadQuat(j, v, ctx);
    }
    static void Copy(Quat& d, const Quat& s, const CopyContext&) { d = s; }
};

template <typename T>
struct CodecOps<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.Reset();
            return true;
        }
        Object* o = codec::ReadRef(j, ctx);
        if (!o)
            return false;
        Object* c = codec::Convert(o, [](Object* x) { return dynamic_cast<T*>(x) != nullptr; });
        if (!c) {
            ctx.Error("the referenced object has no component of the field's type");
            return false;
        }
        v = Ref<T>(dynamic_cast<T*>(c));
        return true;
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CopyContext& ctx) {
        T* o = s.Get();
        if (!o) {
            d.Reset();
            return;
        }
        Object* mapped = ctx.Map(const_cast<Object*>(static_cast<const Object*>(o)));
        d = Ref<T>(dynamic_cast<T*>(mapped));
    }
};

/// Assets by path: loaded (once) through the asset layer; a broken path gives the type's
/// stand-in where it has one.
template <typename T>
struct CodecOps<std::shared_ptr<T>> {
    static bool Read(const Json& j, std::shared_ptr<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        if (!j.is_string()) {
            ctx.Error("expected an asset path");
            return false;
        }
        // A path that cannot be loaded is logged once by the asset layer, with this place.
        auto o = codec::LoadAsset(std::type_index(typeid(T)), j.get<std::string>(), ctx);
        v = std::dynamic_pointer_cast<T>(o);
        if (o && !v)
            ctx.Error("the asset '" + j.get<std::string>() + "' has another type");
        return v != nullptr;
    }
    static void Copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, const CopyContext&) {
        d = s;
    }
};

template <typename M>
struct CodecOps<std::vector<M>> {
    static bool Read(const Json& j, std::vector<M>& v, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected a list");
            return false;
        }
        v.clear();
        v.reserve(j.size());
        for (const Json& e : j) {
            M item{};
            CodecOps<M>::Read(e, item, ctx);  // a bad element keeps its default
            v.push_back(std::move(item));
        }
        return true;
    }
    static void Copy(std::vector<M>& d, const std::vector<M>& s, const CopyContext& ctx) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) CodecOps<M>::Copy(d[i], s[i], ctx);
    }
};

template <typename... A>
struct CodecOps<Event<A...>> {
    static bool Read(const Json& j, Event<A...>& v, LoadContext& ctx) {
        std::vector<BoundCall> calls;
        bool ok = codec::ReadBoundCalls(j, calls, ctx, Event<A...>::ValueKind());
        v.SetBoundCalls(std::move(calls));
        return ok;
    }
    static void Copy(Event<A...>& d, const Event<A...>& s, const CopyContext& ctx) {
        std::vector<BoundCall> calls = s.BoundCalls();
        for (auto& c : calls) c.target = Ref<Object>(ctx.Map(c.target.Get()));
        d.SetBoundCalls(std::move(calls));
    }
};

template <typename M>
class TypedCodec final : public FieldCodec {
public:
    bool Read(const Json& value, void* field, LoadContext& ctx) const override {
        return CodecOps<M>::Read(value, *static_cast<M*>(field), ctx);
    }
    void Copy(void* dst, const void* src, const CopyContext& ctx) const override {
        CodecOps<M>::Copy(*static_cast<M*>(dst), *static_cast<const M*>(src), ctx);
    }
    static const FieldCodec* Instance() {
        static TypedCodec codec;
        return &codec;
    }
};

/// A field type's codec with a check of the value read.
template <typename M>
class CheckedCodec final : public FieldCodec {
public:
    explicit CheckedCodec(std::function<std::string(const M&)> check) : check_(std::move(check)) {}
    bool Read(const Json& value, void* field, LoadContext& ctx) const override {
        M read = *static_cast<M*>(field);
        if (!CodecOps<M>::Read(value, read, ctx))
            return false;
        if (std::string wrong = check_(read); !wrong.empty()) {
            ctx.Error(wrong);
            return false;
        }
        *static_cast<M*>(field) = std::move(read);
        return true;
    }
    void Copy(void* dst, const void* src, const CopyContext& ctx) const override {
        CodecOps<M>::Copy(*static_cast<M*>(dst), *static_cast<const M*>(src), ctx);
    }

private:
    std::function<std::string(const M&)> check_;
};

namespace detail {
/// The constant of a bound call as the method's argument type; false when it does not fit
/// (a fraction for a whole number, a number that is no member of the enumeration).
template <typename Arg>
bool ArgFrom(const BoundArg& a, Arg& out) {
    using D = std::decay_t<Arg>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&a))
            return out = *b, true;
    } else if constexpr (std::is_enum_v<D>) {
        if (auto* i = std::get_if<int>(&a);
            i && TypeRegistry::Get().EnumHas(std::type_index(typeid(D)), *i))
            return out = static_cast<D>(*i), true;
        if (auto* s = std::get_if<std::string>(&a)) {
            int value = 0;
            if (TypeRegistry::Get().EnumValue(std::type_index(typeid(D)), *s, value))
                return out = static_cast<D>(value), true;
        }
    } else if constexpr (std::is_integral_v<D>) {
        if (auto* i = std::get_if<int>(&a);
            i && *i >= std::numeric_limits<D>::min() && *i <= std::numeric_limits<D>::max())
            return out = static_cast<D>(*i), true;
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&a))
            return out = static_cast<D>(*f), true;
        if (auto* i = std::get_if<int>(&a))
            return out = static_cast<D>(*i), true;
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&a))
            return out = *s, true;
    }
    return false;
}

/// How error lines name what a method's constant must be.
template <typename Arg>
std::string ArgDescription() {
    using D = std::decay_t<Arg>;
    if constexpr (std::is_same_v<D, bool>)
        return "true or false";
    else if constexpr (std::is_enum_v<D>)
        return "a member of " + TypeRegistry::Get().EnumDescription(std::type_index(typeid(D)));
    else if constexpr (std::is_integral_v<D>)
        return "a whole number";
    else if constexpr (std::is_floating_point_v<D>)
        return "a number";
    else
        return "text";
}
}  // namespace detail

}  // namespace sd
