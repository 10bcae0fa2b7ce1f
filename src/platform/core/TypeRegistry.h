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
    std::string objectPath;
    std::string component;
    std::string field;
    /// Resolves a local id; null when the id is unknown.
    std::function<Object*(const Json& id)> resolve;
    int errors = 0;
    /// Logs one error line naming the file, object, component and field.
    void Error(std::string_view what);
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

/// The argument of a call bound in data: a constant from the data, or the event's value.
using BoundArg = EventValue;

/// One bindable method.
struct MethodInfo {
    std::string name;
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
    bool isRecord = false;
    /// The type's live instance, for calls bound with "instanceOf"; empty when it has none.
    std::function<Object*()> liveInstance;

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
    /// Registers an enumeration's member names (data may give a name or a number).
    template <typename E>
    void AddEnum(std::string name, std::vector<std::pair<std::string, int>> members);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <typename T>
    const TypeInfo* Of() const {
        return Find(std::type_index(typeid(T)));
    }
    /// The value of an enumeration member name; false when unknown.
    bool EnumValue(std::type_index type, std::string_view member, int& out) const;

    TypeInfo& Insert(std::unique_ptr<TypeInfo> info);

private:
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<TypeInfo>> all_;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enums_;
};

/// Reads every field present in `fields` (a JSON object) into the object or record at `base`.
void ReadFields(const Json& fields, void* base, const TypeInfo& info, LoadContext& ctx);
/// Copies every registered field of `info` from src to dst.
void CopyFields(void* dst, const void* src, const TypeInfo& info, const CopyContext& ctx);

// ---------------------------------------------------------------------------------------------
// Codecs per field type

namespace codec {
bool ReadNumber(const Json& j, double& out, LoadContext& ctx);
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
}  // namespace codec

template <typename M, typename = void>
struct CodecOps {
    static bool Read(const Json& j, M& v, LoadContext& ctx) {
        if constexpr (std::is_enum_v<M>) {
            if (j.is_string()) {
                int value = 0;
                if (!TypeRegistry::Get().EnumValue(std::type_index(typeid(M)), j.get<std::string>(),
                                                   value)) {
                    ctx.Error("unknown member '" + j.get<std::string>() + "'");
                    return false;
                }
                v = static_cast<M>(value);
                return true;
            }
            double d = 0;
            if (!codec::ReadNumber(j, d, ctx))
                return false;
            v = static_cast<M>(static_cast<int>(d));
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
        double d = 0;
        if (!codec::ReadNumber(j, d, ctx))
            return false;
        v = static_cast<M>(d);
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
        if (j.is_number_integer()) {
            v = j.get<int>() != 0;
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

// ---------------------------------------------------------------------------------------------
// Builder

namespace detail {
template <typename Arg>
bool ArgFrom(const BoundArg& a, Arg& out) {
    using D = std::decay_t<Arg>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&a))
            return out = *b, true;
        if (auto* i = std::get_if<int>(&a))
            return out = *i != 0, true;
    } else if constexpr (std::is_enum_v<D> || std::is_integral_v<D>) {
        if (auto* i = std::get_if<int>(&a))
            return out = static_cast<D>(*i), true;
        if (auto* f = std::get_if<float>(&a))
            return out = static_cast<D>(static_cast<int>(*f)), true;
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
    /// A method without arguments that data-bound event calls may name.
    TypeBuilder& Method(std::string name, void (T::*method)()) {
        info_.methods.push_back({std::move(name), [method](Object& o, const BoundArg&) {
                                     if (T* t = dynamic_cast<T*>(&o))
                                         (t->*method)();
                                 }});
        return *this;
    }
    /// A method with one constant argument (bool, whole number, real number, enum or text).
    template <typename Arg>
    TypeBuilder& Method(std::string name, void (T::*method)(Arg)) {
        info_.methods.push_back({std::move(name), [method](Object& o, const BoundArg& a) {
                                     std::decay_t<Arg> value{};
                                     if (!detail::ArgFrom(a, value)) {
                                         // A bound call whose argument does not fit skips the call.
                                         return;
                                     }
                                     if (T* t = dynamic_cast<T*>(&o))
                                         (t->*method)(value);
                                 }});
        return *this;
    }
    /// Where the type publishes its live instance (a static Ref), for "instanceOf" calls.
    template <typename U>
    TypeBuilder& LiveInstance(Ref<U>* instance) {
        info_.liveInstance = [instance]() -> Object* { return instance->Get(); };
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
void TypeRegistry::AddEnum(std::string, std::vector<std::pair<std::string, int>> members) {
    enums_[std::type_index(typeid(E))] = std::move(members);
}

}  // namespace sd
