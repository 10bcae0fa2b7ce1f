/*
 * Turns a watch text into an object path, a component name and a chain of members, then walks that
 * chain through the type registry's data to get the value as text. ParseWatch makes the items and
 * Watcher holds one entry for each; AfterFrame and Current both go through Read, which binds an
 * entry to its object the first time the path resolves and relies on that reference afterwards.
 * Comparison is on the shown text, so a change too small to alter the text logs nothing.
 */
#include "app/Watch.h"

#include <fmt/format.h>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/LinkValue.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace sd::app {
namespace {

// Chains longer than this name no field a scene holds; a text past it is a slip.
constexpr std::size_t kMaxMembers = 8;
constexpr std::size_t kMaxSpecLength = 512;

std::string Real(float v) {
    std::string s = fmt::format("{:.3f}", v);
    // A small negative such as -0.0004 formats as "-0.000"; folding it into "0.000" keeps a value
    // that jitters around zero from logging a line at each change of sign.
    return s == "-0.000" ? "0.000" : s;
}

// A component shows as its game object's path, so a reference that moves between two components of
// one object gives the same text. Other objects, and a component without a game object, show their
// name.
std::string PathOf(const Object* o) {
    if (!o)
        return "none";
    if (auto* go = dynamic_cast<const GameObject*>(o))
        return go->Path();
    if (auto* c = dynamic_cast<const Component*>(o); c && c->gameObject())
        return c->gameObject()->Path();
    return o->name;
}

std::string Shown(const LinkValue& v) {
    switch (v.kind) {
        case LinkKind::Bool:
            return v.b ? "true" : "false";
        case LinkKind::Int:
            return std::to_string(v.i);
        case LinkKind::Float:
            return Real(v.f);
        case LinkKind::Text:
            return "\"" + v.text + "\"";
        case LinkKind::Vec2:
            return "(" + Real(v.v.x) + ", " + Real(v.v.y) + ")";
        case LinkKind::Vec3:
            return "(" + Real(v.v.x) + ", " + Real(v.v.y) + ", " + Real(v.v.z) + ")";
        case LinkKind::Color:
            return "(" + Real(v.v.x) + ", " + Real(v.v.y) + ", " + Real(v.v.z) + ", " +
                   Real(v.v.w) + ")";
        case LinkKind::Quat: {
            const Vec3 e = math::ToEuler(v.q);
            return "(" + Real(e.x) + ", " + Real(e.y) + ", " + Real(e.z) + ")";
        }
        case LinkKind::Object:
            return PathOf(v.object);
        case LinkKind::Enum: {
            std::string name;
            if (TypeRegistry::Get().EnumName(v.enumType, v.i, name))
                return name;
            // A number the registry has no name for is still shown, as the bare integer.
            return std::to_string(v.i);
        }
        case LinkKind::None:
            break;
    }
    return "none";
}

// Matches the first name against the scene roots and leaves the rest to Transform::Find:
// "Drone/RigMount/Rig" looks for a root "Drone", then "RigMount/Rig" below it. Without a slash the
// root name is the whole path.
GameObject* FindPath(std::string_view path) {
    World* w = World::Current();
    if (!w)
        return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    for (Scene* s : w->Scenes().LoadedScenes())
        for (GameObject* r : s->GetRootGameObjects()) {
            if (r->name != root)
                continue;
            if (slash == std::string_view::npos)
                return r;
            // A miss here does not end the search, since another root of the same name may hold
            // the rest of the path.
            if (Transform* t = r->transform()->Find(path.substr(slash + 1)))
                return t->gameObject();
        }
    return nullptr;
}

}  // namespace

std::optional<WatchItem> ParseWatch(std::string_view text, std::string& error) {
    WatchItem item;
    item.text = std::string(text);
    // The last colon splits the text, so object names may contain colons: "A:B:Rig.x" has the path
    // "A:B".
    const std::size_t colon = text.rfind(':');
    auto bad = [&](const std::string& why) -> std::optional<WatchItem> {
        error =
            "--watch must be \"PATH:Component.member\", like \"Drone:CameraViewConfiguration."
            "ActiveMode\"; '" +
            std::string(text) + "' " + why;
        return std::nullopt;
    };
    if (text.size() > kMaxSpecLength)
        return bad("is too long");
    // An empty path must be turned away here, because front() and back() below are undefined on an
    // empty string.
    if (colon == std::string_view::npos || colon == 0)
        return bad("names no object path");
    item.path = std::string(text.substr(0, colon));
    if (item.path.front() == '/' || item.path.back() == '/' ||
        item.path.find("//") != std::string::npos)
        return bad("has an empty name in its path");
    std::string_view rest = text.substr(colon + 1);
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = rest.find('.', start);
        parts.emplace_back(rest.substr(start, dot == std::string_view::npos ? dot : dot - start));
        // Also catches a text that ends at the colon, which yields one empty part.
        if (parts.back().empty())
            return bad("has an empty component or member name");
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() < 2)
        return bad("names no member");
    // The first part is the component, hence the one extra: nine parts at most.
    if (parts.size() > kMaxMembers + 1)
        return bad("names too many members");
    item.component = parts.front();
    item.members.assign(parts.begin() + 1, parts.end());
    return item;
}

Watcher::Watcher(std::vector<WatchItem> items) {
    for (auto& s : items) entries_.push_back({.item = std::move(s)});
}

// Finds the object, then the component, then follows the members one by one, with `info`, `base`
// and `object` describing the place reached so far. A step that cannot be taken gives "none".
std::string Watcher::Read(Entry& e) {
    if (!e.found) {
        GameObject* go = FindPath(e.item.path);
        if (!go)
            return "none";
        e.object = Ref<GameObject>(go);
        e.found = true;
    }
    GameObject* go = e.object.Get();
    // `found` stays true, so a new object at the same path is not picked up in place of the
    // destroyed one.
    if (!go)
        return "destroyed";
    const TypeInfo* wanted = TypeRegistry::Get().Find(e.item.component);
    Object* target = nullptr;
    // The game object itself is tried before its components; among those, the first that is or
    // derives from the wanted type wins.
    if (wanted && go->GetTypeInfo() && go->GetTypeInfo()->IsA(wanted))
        target = go;  // "Drone:GameObject.active"
    for (const auto& c : go->Components()) {
        if (target)
            break;
        const TypeInfo* info = c->GetTypeInfo();
        if (wanted && info && info->IsA(wanted)) {
            target = c.get();
            break;
        }
    }
    if (!target)
        return "none";
    const TypeInfo* info = target->GetTypeInfo();
    void* base = info->fromObject(target);
    Object* object = target;  // the object the members are on; null inside a record
    for (std::size_t i = 0; i < e.item.members.size(); ++i) {
        // A field hides a property of the same name. Properties are read from an object, so inside
        // a record only fields are looked up.
        const FieldInfo* f = info ? info->FindField(e.item.members[i]) : nullptr;
        const PropertyInfo* p =
            !f && info && object ? info->FindProperty(e.item.members[i]) : nullptr;
        if (p) {
            LinkValue v;
            p->get(*object, v);
            if (i + 1 == e.item.members.size())
                return Shown(v);
            // A property's value can be walked through only when it is an object; any other kind
            // must be the last member.
            if (v.kind != LinkKind::Object || !v.object)
                return "none";
            object = v.object;
            info = object->GetTypeInfo();
            base = info ? info->fromObject(object) : nullptr;
            continue;
        }
        if (!f || !base)
            return "none";
        void* field = f->address(base);
        if (i + 1 == e.item.members.size()) {
            if (f->link.kind == LinkKind::None || !f->link.read)
                return "none";
            LinkValue v;
            f->link.read(field, v);
            return Shown(v);
        }
        // Walk on through a reference to another object, or into a record field.
        if (f->link.kind == LinkKind::Object && f->link.referenced) {
            Object* next = f->link.referenced(field);
            if (!next)
                return "none";
            object = next;
            info = next->GetTypeInfo();
            base = info ? info->fromObject(next) : nullptr;
        } else {
            // A record lies inside its owner, so the field's own address becomes the base for the
            // next member.
            const TypeInfo* record = TypeRegistry::Get().Find(f->link.valueType);
            if (!record || !record->isRecord)
                return "none";
            info = record;
            base = field;
            object = nullptr;
        }
    }
    // Reached only with an empty member list, which ParseWatch does not produce.
    return "none";
}

// May bind the entry to its object as a frame would, but leaves the last logged text alone.
std::string Watcher::Current(std::size_t index) {
    return index < entries_.size() ? Read(entries_[index]) : std::string("none");
}

void Watcher::AfterFrame() {
    for (Entry& e : entries_) {
        std::string now = Read(e);
        if (!e.found)
            continue;  // the path names nothing yet: the first line comes once it does
        // `last` starts empty and a nameless object also reads as empty text, so the flag is what
        // lets the first line out.
        if (e.logged && now == e.last)
            continue;
        e.logged = true;
        e.last = std::move(now);
        log::Info("watch frame={} {} = {}", Time::frameCount, e.item.text, e.last);
    }
}

}  // namespace sd::app
