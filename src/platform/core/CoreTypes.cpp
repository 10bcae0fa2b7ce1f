/*
 * Describes the core classes to the type registry under string names, then gives the asset layer a
 * way to load a Template. Each property pairs a getter with a setter of the class itself, so a
 * write by name runs the same setter as a call from code. The template loader only parses the
 * file's JSON and keeps it in the Template; it builds no objects from it.
 */
#include "platform/core/CoreTypes.h"

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"

namespace sd {

void RegisterCoreTypes() {
    auto& r = TypeRegistry::Get();
    r.Add<GameObject>("GameObject")
        .Method("SetActive", &GameObject::SetActive)
        .Property<bool>(
            "active", [](const GameObject& g) { return g.activeSelf(); },
            [](GameObject& g, const bool& on) { g.SetActive(on); });
    r.Add<Component>("Component");
    // The parent property's value type is itself a pointer, so its setter takes Transform* const&:
    // the pointer is constant, the Transform it points to is not.
    r.Add<Transform, Component>("Transform")
        .Property<Vec3>(
            "position", [](const Transform& t) { return t.position(); },
            [](Transform& t, const Vec3& p) { t.SetPosition(p); })
        .Property<Quat>(
            "rotation", [](const Transform& t) { return t.rotation(); },
            [](Transform& t, const Quat& q) { t.SetRotation(q); })
        .Property<Vec3>(
            "localPosition", [](const Transform& t) { return t.localPosition(); },
            [](Transform& t, const Vec3& p) { t.SetLocalPosition(p); })
        .Property<Quat>(
            "localRotation", [](const Transform& t) { return t.localRotation(); },
            [](Transform& t, const Quat& q) { t.SetLocalRotation(q); })
        .Property<Vec3>(
            "localScale", [](const Transform& t) { return t.localScale(); },
            [](Transform& t, const Vec3& s) { t.SetLocalScale(s); })
        .Property<Transform*>(
            "parent", [](const Transform& t) { return t.parent(); },
            [](Transform& t, Transform* const& p) { t.SetParent(p); });
    r.Add<Behaviour, Component>("Behaviour")
        .Method("SetEnabled", &Behaviour::SetEnabled)
        .Property<bool>(
            "enabled", [](const Behaviour& b) { return b.IsEnabled(); },
            [](Behaviour& b, const bool& on) { b.SetEnabled(on); });
    r.Add<Template>("Template");
    Assets::RegisterLoader<Template>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            std::string text;
            if (!Assets::ReadText(file, text)) {
                log::Error("Template '{}' could not be read", path);
                return nullptr;
            }
            auto t = std::make_shared<Template>();
            // The false turns exceptions off: malformed text comes back as a discarded value,
            // which the check below turns into a log line and a null result.
            t->data = Json::parse(text, nullptr, false);
            if (t->data.is_discarded()) {
                log::Error("{}: not valid JSON", path);
                return nullptr;
            }
            // Stores the path passed in as the asset's name, not the file path the text was read
            // from.
            t->path = std::string(path);
            return t;
        });
}

}  // namespace sd
