/*
 * Holds the registered type descriptions and enumeration members, and moves field values by them:
 * JSON into a live object or record, or one instance into another. `Insert` stores a `TypeInfo`
 * under both its name and its C++ type, and the lookups then answer from those two maps. A type's
 * bases hang off it as a chain of `base` pointers, which the member searches, `ReadFields` and
 * `CopyFields` walk from the most derived level upwards. The codec of each field does the actual
 * reading or copying. `LoadContext` carries the place being read, so that an error line can name
 * it.
 */
#include "platform/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace sd {

std::string LoadContext::Where() const {
    std::string where = file;
    // The first part that is present takes the colon and later ones a comma, so a missing object
    // path still gives "file: component 'Holder'".
    const char* sep = ": ";
    auto add = [&](const char* kind, const std::string& name) {
        if (name.empty())
            return;
        where += sep;
        where += kind;
        where += " '" + name + "'";
        sep = ", ";
    };
    add("object", objectPath ? objectPath() : std::string());
    add("component", component);
    add("field", field);
    return where;
}

void LoadContext::Error(std::string_view what) {
    // The count goes up with each line logged, so a caller can compare it before and after a read.
    ++errors;
    log::Error("{}: {}", Where(), what);
}

// The nearest level wins: a derived field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName)
                return &f;
    return nullptr;
}

const PropertyInfo* TypeInfo::FindProperty(std::string_view propertyName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const PropertyInfo& p : t->properties)
            if (p.name == propertyName)
                return &p;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName)
                return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other)
            return true;
    return false;
}

// Unlike `FindField`, this also visits a base field hidden by a derived one of the same name.
void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& f) const {
    if (base)
        base->ForEachField(f);
    for (const FieldInfo& field : fields) f(field);
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
    // The pointer stays good after the move into `all_` and when that vector grows, because the
    // `TypeInfo` itself lives on the heap. Both maps and the returned reference rely on this.
    TypeInfo* raw = info.get();
    if (auto it = byType_.find(raw->type); it != byType_.end()) {
        // Registering twice (a second world in one test run) keeps the first registration.
        return *it->second;
    }
    byName_[raw->name] = raw;
    byType_[raw->type] = raw;
    all_.push_back(std::move(info));
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    // The map is keyed by `std::string` without mixed-type lookup, so the view has to be copied
    // first.
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// `out` is written only on success, so a caller's earlier value survives an unknown name.
bool TypeRegistry::EnumValue(std::type_index type, std::string_view member, int& out) const {
    auto it = enums_.find(type);
    if (it == enums_.end())
        return false;
    for (auto& [n, v] : it->second.members) {
        if (n == member) {
            out = v;
            return true;
        }
    }
    return false;
}

bool TypeRegistry::EnumHas(std::type_index type, long long value) const {
    auto it = enums_.find(type);
    if (it == enums_.end())
        return false;
    if (it->second.flags) {
        long long all = 0;
        for (auto& m : it->second.members) all |= m.second;
        // With members 1, 2 and 4, `all` is 7: 5 passes, 8 is refused for its stray bit, and 0
        // passes as no flags set. Negative values are refused outright.
        return value >= 0 && (value & ~all) == 0;
    }
    for (auto& m : it->second.members)
        if (m.second == value)
            return true;
    return false;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    out.reserve(all_.size());
    for (const auto& t : all_) out.push_back(t.get());
    return out;
}

// Matches one member exactly, even for flags: with members 1 and 2, the value 3 has no name. When
// two members share a value, the first registered is returned.
bool TypeRegistry::EnumName(std::type_index type, long long value, std::string& out) const {
    auto it = enums_.find(type);
    if (it == enums_.end())
        return false;
    for (auto& m : it->second.members) {
        if (m.second == value) {
            out = m.first;
            return true;
        }
    }
    return false;
}

std::string TypeRegistry::EnumDescription(std::type_index type) const {
    auto it = enums_.find(type);
    if (it == enums_.end())
        return "an enumeration that is not registered";
    std::string text = it->second.name + (it->second.flags ? " flags (" : " (");
    for (std::size_t i = 0; i < it->second.members.size(); ++i) {
        if (i)
            text += ", ";
        text += it->second.members[i].first + " = " + std::to_string(it->second.members[i].second);
    }
    return text + ")";
}

namespace {
// The address one level of the type chain expects: objects are adjusted per level, records
// are used as they are.
void* LevelAddress(void* base, const TypeInfo& level, bool isObject) {
    if (!isObject)
        return base;
    // The cast back is valid only if `base` was made from an `Object*`, not from a pointer to the
    // derived type. The result is null when the object is not of this level's type.
    return level.fromObject ? level.fromObject(static_cast<Object*>(base)) : base;
}
}  // namespace

void ReadFields(const Json& fields, void* base, const TypeInfo& info, LoadContext& ctx) {
    if (!fields.is_object()) {
        ctx.Error("\"fields\" must be an object");
        return;
    }
    const bool isObject = !info.isRecord;
    // A record field's codec may read with the same context, so the outer name is kept here to
    // prefix nested names and is put back at the end.
    std::string savedField = ctx.field;
    // The JSON keys drive the loop, so a field absent from the data keeps the value it had.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* found = nullptr;
        const TypeInfo* level = nullptr;
        for (const TypeInfo* t = &info; t && !found; t = t->base) {
            for (const FieldInfo& f : t->fields) {
                if (f.name == it.key()) {
                    found = &f;
                    level = t;
                    break;
                }
            }
        }
        // Set before the check below so that an unknown key is named too. Key "speed" inside field
        // "motor" becomes "motor.speed".
        ctx.field = savedField.empty() ? it.key() : savedField + "." + it.key();
        if (!found) {
            ctx.Error("no such field in " + info.name);
            continue;
        }
        // The address must be that of the level where the field was found, since `address` casts
        // the pointer to that level's type.
        void* at = LevelAddress(base, *level, isObject);
        if (at)
            found->codec->Read(it.value(), found->address(at), ctx);
    }
    ctx.field = savedField;
}

void CopyFields(void* dst, const void* src, const TypeInfo& info, const CopyContext& ctx) {
    const bool isObject = !info.isRecord;
    for (const TypeInfo* t = &info; t; t = t->base) {
        void* d = LevelAddress(dst, *t, isObject);
        // The `const_cast` is needed because `address` takes a plain `void*`; the source is then
        // handed to `Copy` as const.
        void* s = LevelAddress(const_cast<void*>(src), *t, isObject);
        if (!d || !s)
            continue;
        for (const FieldInfo& f : t->fields) f.codec->Copy(f.address(d), f.address(s), ctx);
    }
}

}  // namespace sd
