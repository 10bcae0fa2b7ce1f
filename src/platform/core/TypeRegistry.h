#pragma once
/// The type registry: every component, data asset and record type registers its name, base,
/// factory, fields and bindable methods here. Scenes, templates and data assets are read
/// through it, object copies copy through it, and data-bound event calls find their methods
/// in it. Each folder registers its types from its Register<Folder>Types() function.
///
///     TypeRegistry::Get().Add<LoadScreen, Behaviour>("LoadScreen")
///         .Field("fakeLoadTime", &LoadScreen::fakeLoadTime)
///         .Method("Hide", &LoadScreen::Hide);
///
/// Main thread only.

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {

using Json = nlohmann::json;
class GameObject;
class Component;
class TypeInfo;

/// What a field reader needs: the file and object being read (for error lines) and a way to
/// resolve {"ref": id} to an object of the same file.
struct LoadContext {
    std::string file;
    /// The path of the object being read ("Root/Arm/Hand"), made only when a line needs it:
    /// a deep scene would otherwise build every path of every level.
    std::function<std::string()> objectPath;
    std::string component;
    std::string field;
    /// Resolves a local id; null when the id is unknown.
    std::function<Object*(const Json& id)> resolve;
    int errors = 0;
    /// Logs one error line naming the file, object, component and field.
    void Error(std::string_view what);
    /// "file: object 'Root/Hand', component 'Holder', field 'speed'" for the parts known.
    std::string Where() const;
};

/// What a field copier needs: the map from objects of the original hierarchy to their copies.
struct CopyContext {
    const std::unordered_map<const Object*, Object*>* remap = nullptr;
    /// The copy of `o` when it is inside the copied hierarchy, otherwise `o` itself.
    Object* Map(Object* o) const {
        if (!o || !remap)
            return o;
        auto it = remap->find(o);
        return it == remap->end() ? o : it->second;
    }
};

/// Reads and copies one field type.
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    /// Reads the JSON value into the field; false (after ctx.Error) when it does not fit.
    virtual bool Read(const Json& value, void* field, LoadContext& ctx) const = 0;
    /// Copies src into dst, remapping references into the copied hierarchy.
    virtual void Copy(void* dst, const void* src, const CopyContext& ctx) const = 0;
};

/// One registered field.
struct FieldInfo {
    std::string name;
    std::function<void*(void*)> address;  // object (or record) -> field
    const FieldCodec* codec = nullptr;
};

/// The constant argument of a call bound in data.
using BoundArg = std::variant<std::monostate, int, float, bool, std::string>;

/// One bindable method.
struct MethodInfo {
    std::string name;
    /// True when the constant fits the method's argument (no constant for a method without one).
    std::function<bool(const BoundArg&)> accepts;
    /// What the constant must be, for error lines ("a whole number").
    std::function<std::string()> argument;
    std::function<void(Object&, const BoundArg&)> call;
};

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    std::type_index type{typeid(void)};
    /// Creates a fresh object (components and data assets); empty for records.
    std::function<std::unique_ptr<Object>()> create;
    /// Pointer adjustment from Object* to the registered type's address (fields take it).
    std::function<void*(Object*)> fromObject;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    /// Codecs made for this type's fields alone (fields with a check).
    std::vector<std::unique_ptr<FieldCodec>> ownedCodecs;
    bool isRecord = false;

    /// A field by name, searching the bases too.
    const FieldInfo* FindField(std::string_view fieldName) const;
    /// A method by name, searching the bases too.
    const MethodInfo* FindMethod(std::string_view methodName) const;
    /// True when this type is `other` or derives from it.
    bool IsA(const TypeInfo* other) const;
    /// Calls f for every field, the base's first.
    void ForEachField(const std::function<void(const FieldInfo&)>& f) const;
};

template <typename T>
class TypeBuilder;

class TypeRegistry {
public:
    static TypeRegistry& Get();

    /// Registers an Object type with its base (void for none registered).
    template <typename T, typename Base = void>
    TypeBuilder<T> Add(std::string name);
    /// Registers a plain record type (a struct inside data assets).
    template <typename T>
    TypeBuilder<T> AddRecord(std::string name);
    /// Registers an enumeration's member names (data may give a name or a member's number).
    template <typename E>
    void AddEnum(std::string name, std::vector<std::pair<std::string, int>> members);
    /// Registers a set of bit flags: data gives a member name or a number made of members' bits.
    template <typename E>
    void AddFlags(std::string name, std::vector<std::pair<std::string, int>> members);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <typename T>
    const TypeInfo* Of() const {
        return Find(std::type_index(typeid(T)));
    }
    /// The value of an enumeration member name; false when unknown.
    bool EnumValue(std::type_index type, std::string_view member, int& out) const;
    /// True when `value` is a member of the enumeration (for flags: made of members' bits).
    bool EnumHas(std::type_index type, long long value) const;
    /// "CanvasRenderMode (ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1)" for error lines.
    std::string EnumDescription(std::type_index type) const;

    TypeInfo& Insert(std::unique_ptr<TypeInfo> info);

private:
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<TypeInfo>> all_;
    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, int>> members;
        bool flags = false;
    };
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

/// Reads every field present in `fields` (a JSON object) into the object or record at `base`.
void ReadFields(const Json& fields, void* base, const TypeInfo& info, LoadContext& ctx);
/// Copies every registered field of `info` from src to dst.
void CopyFields(void* dst, const void* src, const TypeInfo& info, const CopyContext& ctx);

// ---------------------------------------------------------------------------------------------
// Codecs per field type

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
bool ReadBoundCalls(const Json& j, std::vector<BoundCall>& out, LoadContext& ctx);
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
        bool ok = codec::ReadBoundCalls(j, calls, ctx);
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

// ---------------------------------------------------------------------------------------------
// Builder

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
        info_.fields.push_back(std::move(f));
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
    TypeInfo& Info() { return info_; }

private:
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

template <typename E>
void TypeRegistry::AddEnum(std::string name, std::vector<std::pair<std::string, int>> members) {
    enums_[std::type_index(typeid(E))] = {std::move(name), std::move(members), false};
}

template <typename E>
void TypeRegistry::AddFlags(std::string name, std::vector<std::pair<std::string, int>> members) {
    enums_[std::type_index(typeid(E))] = {std::move(name), std::move(members), true};
}

}  // namespace sd
