#include "platform/core/TypeRegistry.h"

#include <cstdio>

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/InstanceCall.h"
#include "platform/core/Log.h"

namespace sd {

void LoadContext::Error(std::string_view what) {
    ++errors;
    std::string where = file;
    if (!objectPath.empty())
        where += ": object '" + objectPath + "'";
    if (!component.empty())
        where += ", component '" + component + "'";
    if (!field.empty())
        where += ", field '" + field + "'";
    log::Error("{}: {}", where, what);
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName)
                return &f;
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
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

bool TypeRegistry::EnumValue(std::type_index type, std::string_view member, int& out) const {
    auto it = enums_.find(type);
    if (it == enums_.end())
        return false;
    for (auto& [n, v] : it->second) {
        if (n == member) {
            out = v;
            return true;
        }
    }
    return false;
}

namespace {
// The address one level of the type chain expects: objects are adjusted per level, records
// are used as they are.
void* LevelAddress(void* base, const TypeInfo& level, bool isObject) {
    if (!isObject)
        return base;
    return level.fromObject ? level.fromObject(static_cast<Object*>(base)) : base;
}
}  // namespace

void ReadFields(const Json& fields, void* base, const TypeInfo& info, LoadContext& ctx) {
    if (!fields.is_object()) {
        ctx.Error("\"fields\" must be an object");
        return;
    }
    const bool isObject = !info.isRecord;
    std::string savedField = ctx.field;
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
        ctx.field = savedField.empty() ? it.key() : savedField + "." + it.key();
        if (!found) {
            ctx.Error("no such field in " + info.name);
            continue;
        }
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
        void* s = LevelAddress(const_cast<void*>(src), *t, isObject);
        if (!d || !s)
            continue;
        for (const FieldInfo& f : t->fields) f.codec->Copy(f.address(d), f.address(s), ctx);
    }
}

namespace codec {

bool ReadNumber(const Json& j, double& out, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.Error("expected a number");
        return false;
    }
    out = j.get<double>();
    return true;
}

bool ReadVec(const Json& j, float* out, int n, LoadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error("expected a list of " + std::to_string(n) + " numbers");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<std::size_t>(i)].is_number()) {
            ctx.Error("expected a list of " + std::to_string(n) + " numbers");
            return false;
        }
    }
    for (int i = 0; i < n; ++i) out[i] = j[static_cast<std::size_t>(i)].get<float>();
    return true;
}

bool ReadQuat(const Json& j, Quat& out, LoadContext& ctx) {
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        if (!ReadVec(j, &e.x, 3, ctx))
            return false;
        out = math::Euler(e);
        return true;
    }
    if (j.is_object() && j.contains("x") && j.contains("y") && j.contains("z") && j.contains("w") &&
        j["x"].is_number() && j["y"].is_number() && j["z"].is_number() && j["w"].is_number()) {
        Quat q(j["w"].get<float>(), j["x"].get<float>(), j["y"].get<float>(), j["z"].get<float>());
        float len = glm::length(q);
        if (len < 1e-6f) {
            ctx.Error("a rotation of zero length");
            return false;
        }
        out = q / len;
        return true;
    }
    ctx.Error("expected Euler degrees [x, y, z] or a quaternion {x, y, z, w}");
    return false;
}

bool ReadColor(const Json& j, Vec4& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        if (s.size() == 7 && s[0] == '#')
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
        if (s.size() == 9 && s[0] == '#')
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return false;
        }
        out = Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        return true;
    }
    if (j.is_array() && j.size() == 3) {
        Vec3 c;
        if (!ReadVec(j, &c.x, 3, ctx))
            return false;
        out = Vec4(c, 1.0f);
        return true;
    }
    return ReadVec(j, &out.x, 4, ctx);
}

Object* ReadRef(const Json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("ref")) {
        ctx.Error("expected a reference {\"ref\": id}");
        return nullptr;
    }
    Object* o = ctx.resolve ? ctx.resolve(j["ref"]) : nullptr;
    if (!o)
        ctx.Error("reference to a missing id " + j["ref"].dump());
    return o;
}

GameObject* GameObjectOf(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o))
        return go;
    if (auto* c = dynamic_cast<Component*>(o))
        return c->gameObject();
    return nullptr;
}

Object* Convert(Object* o, const std::function<bool(Object*)>& isWanted) {
    if (!o)
        return nullptr;
    if (isWanted(o))
        return o;
    GameObject* go = GameObjectOf(o);
    if (!go)
        return nullptr;
    if (isWanted(go))
        return go;
    for (auto& c : go->Components())
        if (isWanted(c.get()))
            return c.get();
    return nullptr;
}

std::shared_ptr<Object> LoadAsset(std::type_index type, std::string_view path, LoadContext& ctx) {
    std::string where = " (named in " + ctx.file;
    if (!ctx.objectPath.empty())
        where += ": object '" + ctx.objectPath + "'";
    if (!ctx.field.empty())
        where += ", field '" + ctx.field + "'";
    where += ")";
    return Assets::Load(type, path, where);
}

bool ReadBoundCalls(const Json& j, std::vector<BoundCall>& out, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.Error("expected a list of calls [{\"target\": {\"ref\": id}, \"method\": name}]");
        return false;
    }
    bool ok = true;
    for (const Json& c : j) {
        if (c.is_object() && c.contains("instanceOf")) {
            ok = ReadInstanceCall(c, out, ctx) && ok;
            continue;
        }
        if (!c.is_object() || !c.contains("target") || !c.contains("method") ||
            !c["method"].is_string()) {
            ctx.Error("a call needs \"target\" and \"method\"");
            ok = false;
            continue;
        }
        Object* target = ReadRef(c["target"], ctx);
        if (!target) {
            ok = false;
            continue;
        }
        std::string method = c["method"].get<std::string>();
        // The method may live on the referenced object or on any component of its game object.
        const MethodInfo* m = nullptr;
        Object* on = target;
        if (const TypeInfo* t = target->GetTypeInfo())
            m = t->FindMethod(method);
        if (!m) {
            if (GameObject* go = GameObjectOf(target)) {
                for (auto& comp : go->Components()) {
                    if (const TypeInfo* t = comp->GetTypeInfo()) {
                        if ((m = t->FindMethod(method))) {
                            on = comp.get();
                            break;
                        }
                    }
                }
                if (!m)
                    if (const TypeInfo* t = go->GetTypeInfo())
                        if ((m = t->FindMethod(method)))
                            on = go;
            }
        }
        if (!m) {
            ctx.Error("no bindable method '" + method + "' on the target");
            ok = false;
            continue;
        }
        BoundArg arg;
        if (c.contains("arg")) {
            const Json& a = c["arg"];
            if (a.is_boolean())
                arg = a.get<bool>();
            else if (a.is_number_integer())
                arg = a.get<int>();
            else if (a.is_number())
                arg = a.get<float>();
            else if (a.is_string())
                arg = a.get<std::string>();
        }
        auto call = m->call;
        // Without a constant argument the call takes the event's value.
        const bool constant = c.contains("arg");
        out.push_back({Ref<Object>(on), {}, [call, arg, constant](Object& o, const EventValue& v) {
                           call(o, constant ? arg : v);
                       }});
    }
    return ok;
}

}  // namespace codec
}  // namespace sd
