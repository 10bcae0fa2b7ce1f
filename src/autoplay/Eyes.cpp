/*
 * Looks up objects, components, texts and screen positions in the running game for the scripted
 * player. SceneName, FindAll and ToScreen fetch the current world or main camera at each call and
 * give an empty result without one. Type tests go through the registry: FindAll resolves the name
 * once, then Collect compares each component with it.
 */
#include "autoplay/Eyes.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sd::autoplay {
namespace {

void Collect(GameObject* go, const TypeInfo* wanted, std::vector<Component*>& out) {
    // An inactive object ends the walk for its whole subtree.
    if (!go->activeInHierarchy())
        return;
    for (const auto& c : go->Components()) {
        const TypeInfo* info = Eyes::TypeOf(*c);
        auto* behaviour = dynamic_cast<Behaviour*>(c.get());
        // Only a Behaviour can be switched off; other components count as enabled.
        if (info && info->IsA(wanted) && (!behaviour || behaviour->IsEnabled()))
            out.push_back(c.get());
    }
    for (const auto& child : go->transform()->ChildObjects()) Collect(child.get(), wanted, out);
}

}  // namespace

std::string Eyes::SceneName() {
    World* w = World::Current();
    Scene* s = w ? w->Scenes().GetActiveScene() : nullptr;
    return s ? s->name : std::string();
}

GameObject* Eyes::FindActive(std::string_view path) {
    return GameObject::FindPath(path);
}

std::optional<UiRect> Eyes::ScreenRect(GameObject* go) {
    RectTransform* rect = go ? go->GetComponent<RectTransform>() : nullptr;
    if (!rect)
        return std::nullopt;
    return rect->ScreenRect();
}

std::string Eyes::TextOf(GameObject* go) {
    if (!go)
        return {};
    if (Text* t = go->GetComponent<Text>())
        return t->text;
    // Reached only when the object has no Text of its own; an own Text with an empty string still
    // wins.
    if (Text* t = go->GetComponentInChildren<Text>())
        return t->text;
    return {};
}

const TypeInfo* Eyes::TypeOf(const Component& c) {
    // typeid on a reference gives the object's dynamic type, so a derived component is found as
    // itself, not as Component.
    return TypeRegistry::Get().Find(std::type_index(typeid(c)));
}

bool Eyes::IsA(const Component& c, std::string_view typeName) {
    const TypeInfo* wanted = TypeRegistry::Get().Find(typeName);
    const TypeInfo* info = TypeOf(c);
    return wanted && info && info->IsA(wanted);
}

std::vector<Component*> Eyes::FindAll(std::string_view typeName, GameObject* root) {
    std::vector<Component*> out;
    const TypeInfo* wanted = TypeRegistry::Get().Find(typeName);
    World* w = World::Current();
    if (!wanted || !w)
        return out;
    if (root) {
        Collect(root, wanted, out);
        return out;
    }
    for (Scene* s : w->Scenes().LoadedScenes())
        for (GameObject* r : s->GetRootGameObjects()) Collect(r, wanted, out);
    return out;
}

std::optional<Vec2> Eyes::ToScreen(Vec3 world) {
    Camera* cam = Camera::main();
    if (!cam)
        return std::nullopt;
    const Vec3 p = cam->WorldToScreenPoint(world);
    // Written as a negated comparison so that a NaN depth is rejected too.
    if (!(p.z > 0.0f))
        return std::nullopt;
    return Vec2(p.x, p.y);
}

}  // namespace sd::autoplay
