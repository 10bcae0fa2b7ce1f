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

// The first active object along `path` starting at `go` itself.
GameObject* FindAlong(GameObject* go, std::string_view path) {
    if (!go->activeInHierarchy())
        return nullptr;
    const std::size_t slash = path.find('/');
    if (go->name != path.substr(0, slash))
        return nullptr;
    if (slash == std::string_view::npos)
        return go;
    const std::string_view rest = path.substr(slash + 1);
    const std::string_view child = rest.substr(0, rest.find('/'));
    for (const auto& c : go->transform()->ChildObjects())
        if (c->name == child)
            if (GameObject* f = FindAlong(c.get(), rest))
                return f;
    return nullptr;
}

GameObject* Search(GameObject* go, std::string_view path) {
    if (!go->activeInHierarchy())
        return nullptr;
    if (GameObject* f = FindAlong(go, path))
        return f;
    for (const auto& c : go->transform()->ChildObjects())
        if (GameObject* f = Search(c.get(), path))
            return f;
    return nullptr;
}

void Collect(GameObject* go, const TypeInfo* wanted, std::vector<Component*>& out) {
    if (!go->activeInHierarchy())
        return;
    for (const auto& c : go->Components()) {
        const TypeInfo* info = Eyes::TypeOf(*c);
        auto* behaviour = dynamic_cast<Behaviour*>(c.get());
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
    World* w = World::Current();
    if (!w || path.empty())
        return nullptr;
    for (Scene* s : w->Scenes().LoadedScenes())
        for (GameObject* r : s->GetRootGameObjects())
            if (GameObject* f = Search(r, path))
                return f;
    return nullptr;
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
    if (Text* t = go->GetComponentInChildren<Text>())
        return t->text;
    return {};
}

const TypeInfo* Eyes::TypeOf(const Component& c) {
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
    if (!(p.z > 0.0f))
        return std::nullopt;
    return Vec2(p.x, p.y);
}

}  // namespace sd::autoplay
