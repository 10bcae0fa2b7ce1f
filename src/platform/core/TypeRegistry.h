#pragma once
/// The type registry: every component, data asset and record type registers its name, base,
/// factory, fields and bindable methods here. Scenes, templates and data assets are read
/// through it, object copies copy through it, and data-bound event calls find their methods
/// in it. Each folder registers its types from its Register<Folder>Types() function, which
/// includes TypeBuilder.h (the field readers live behind it):
///
///     TypeRegistry::Get().Add<Light, Behaviour>("Light")
///         .Field("color", &Light::color)
///         .Field("intensity", &Light::intensity)
///         .Method("SetEnabled", &Behaviour::SetEnabled);
///
/// This header only names the JSON type; files that read JSON include the library.
/// Main thread only.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/LinkValue.h"
#include "platform/core/Ref.h"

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

/// Editor marks on a field: they change nothing while the game runs; `--describe` lists them.
struct FieldAnnotations {
    /// Shown read-only; with `runtimeReadOnly` only while the game runs.
    bool readOnly = false;
    bool runtimeReadOnly = false;
    /// Offered a lock beside it.
    bool lockable = false;
    /// Edited as a rotation.
    bool quaternion = false;
    /// Edited between `minLimit` and `maxLimit`.
    bool minMax = false;
    float minLimit = 0.0f;
    float maxLimit = 1.0f;
};

/// One registered field.
struct FieldInfo {
    std::string name;
    std::function<void*(void*)> address;  // object (or record) -> field
    const FieldCodec* codec = nullptr;
    /// How live links read and write it.
    LinkAccess link;
    FieldAnnotations annotations;
};

/// The argument of a call bound in data: a constant from the data, or the event's value.
using BoundArg = EventValue;

/// One bindable method.
struct MethodInfo {
    std::string name;
    /// True when the constant fits the method's argument (no constant for a method without one).
    std::function<bool(const BoundArg&)> accepts;
    /// What the constant must be, for error lines ("a whole number").
    std::function<std::string()> argument;
    std::function<void(Object&, const BoundArg&)> call;
    /// Methods of two constants ("args": [a, b] in data); empty for the others.
    std::function<bool(const BoundArg&, const BoundArg&)> accepts2;
    std::function<void(Object&, const BoundArg&, const BoundArg&)> call2;
};

/// A value reached through its object's getter (and setter, when it has one): a transform's
/// world position, an object's active flag. Never read from data nor copied with the object;
/// `--watch` reads it by name like a field.
struct PropertyInfo {
    std::string name;
    LinkKind kind = LinkKind::None;
    std::function<void(const Object&, LinkValue&)> get;
    /// Empty for a read-only property; false when the value does not fit.
    std::function<bool(Object&, const LinkValue&)> set;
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
    std::vector<PropertyInfo> properties;
    /// Codecs made for this type's fields alone (fields with a check).
    std::vector<std::unique_ptr<FieldCodec>> ownedCodecs;
    bool isRecord = false;
    /// The type's live instance, for calls bound with "instanceOf"; empty when it has none.
    std::function<Object*()> liveInstance;

    /// A field by name, searching the bases too.
    const FieldInfo* FindField(std::string_view fieldName) const;
    /// A property by name, searching the bases too.
    const PropertyInfo* FindProperty(std::string_view propertyName) const;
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
    /// Every registered type, in the order registered.
    std::vector<const TypeInfo*> All() const;
    template <typename T>
    const TypeInfo* Of() const {
        return Find(std::type_index(typeid(T)));
    }
    /// The value of an enumeration member name; false when unknown.
    bool EnumValue(std::type_index type, std::string_view member, int& out) const;
    /// True when `value` is a member of the enumeration (for flags: made of members' bits).
    bool EnumHas(std::type_index type, long long value) const;
    /// The name of an enumeration member by its value; false when it has none.
    bool EnumName(std::type_index type, long long value, std::string& out) const;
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

template <typename E>
void TypeRegistry::AddEnum(std::string name, std::vector<std::pair<std::string, int>> members) {
    enums_[std::type_index(typeid(E))] = {std::move(name), std::move(members), false};
}

template <typename E>
void TypeRegistry::AddFlags(std::string name, std::vector<std::pair<std::string, int>> members) {
    enums_[std::type_index(typeid(E))] = {std::move(name), std::move(members), true};
}

}  // namespace sd
