/*
 * Builds, finds and switches scene objects. Ownership runs down the tree: a parent's transform
 * owns its children and a scene owns its roots, so the raw pointers handed out are borrowed. A new
 * object is first given its place and scene and only then woken through the World, since waking
 * runs component callbacks that may look at either. Callbacks can also destroy objects, so what
 * must outlast the change announcements is held as Ref.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace sd {

// The transform goes in first and stays at index 0; the destructor counts on that. The raw pointer
// is taken before the move empties `t`.
GameObject::GameObject(std::string objectName) {
    name = std::move(objectName);
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

// With components [Transform, Mover, Sound] the order is children, Sound, Mover, Transform, so
// transform_ is still valid while the others are destroyed.
GameObject::~GameObject() {
    // Children first (they hang under the transform), then the other components, the
    // transform last.
    transform_->children_.clear();
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

namespace {
// Takes every component, awake or not: the callers test awoken_ just before each call, because an
// earlier callback may have changed it. An object's own components come before those of its
// children.
void CollectAwake(const GameObject& go, std::vector<Ref<Component>>& out, bool descend) {
    for (auto& c : go.Components()) out.emplace_back(c.get());
    if (descend)
        for (auto& child : go.transform()->ChildObjects()) CollectAwake(*child, out, true);
}
}  // namespace

// Both announcements collect first and call after: a callback that re-parents, adds or
// destroys does not change the list being walked, and a component it removed reads empty.
void GameObject::AnnounceParentChanged() {
    std::vector<Ref<Component>> list;
    CollectAwake(*this, list, true);
    for (auto& ref : list)
        if (Component* c = ref.Get(); c && c->awoken_ && !c->destroyed_)
            c->OnParentChanged();
}

void GameObject::AnnounceChildrenChanged(Transform* from) {
    if (!from)
        return;
    std::vector<Ref<Component>> list;
    // Upwards only: from Hand in Root/Arm/Hand the order is Hand, Arm, Root, and their other
    // children are not told.
    for (Transform* t = from; t; t = t->parent())
        if (GameObject* go = t->gameObject())
            CollectAwake(*go, list, false);
    for (auto& ref : list)
        if (Component* c = ref.Get(); c && c->awoken_ && !c->destroyed_)
            c->OnChildrenChanged();
}

GameObject* GameObject::Create(std::string objectName, Transform* parent) {
    SD_ASSERT_MAIN_THREAD();
    auto owned = std::make_unique<GameObject>(std::move(objectName));
    GameObject* go = owned.get();
    if (parent) {
        Scene* scene = parent->gameObject()->scene();
        parent->children_.push_back(std::move(owned));
        go->transform_->parent_ = parent;
        // The scene and the parent link must be in place before ActivateTree below, which wakes
        // the object where it stands. Under an inactive parent, or one in no scene, it is left
        // unwoken.
        go->SetSceneRecursive(scene);
        go->transform_->MarkDirty();
        if (scene && parent->gameObject()->activeInHierarchy())
            if (World* w = World::Current())
                w->ActivateTree(go);
        // A callback in the announcement may destroy the new object; the Ref then reads null, and
        // so does the result.
        Ref<GameObject> made(go);
        AnnounceChildrenChanged(parent);
        return made.Get();
    }
    World* w = World::Current();
    Scene* scene = w ? w->Scenes().GetActiveScene() : nullptr;
    if (!scene) {
        // The name is read from the object because objectName has been moved from. `owned` still
        // holds the object and frees it on return.
        log::Error("GameObject::Create('{}'): no scene is loaded", go->name);
        return nullptr;
    }
    return scene->AddRoot(std::move(owned));
}

namespace {
// The object is tested before its children, so a match deep in an earlier root wins over a later
// root of the same name.
GameObject* FindIn(GameObject* go, std::string_view name) {
    if (go->name == name && go->activeInHierarchy())
        return go;
    for (auto& c : go->transform()->ChildObjects())
        if (GameObject* f = FindIn(c.get(), name))
            return f;
    return nullptr;
}
// `go` itself named by the path's first piece, and the rest of the path below it.
GameObject* FindAlong(GameObject* go, std::string_view path) {
    if (!go->activeInHierarchy())
        return nullptr;
    // Without a slash, find gives npos and substr takes the whole path, so the last piece passes
    // through the same test.
    const std::size_t slash = path.find('/');
    if (go->name != path.substr(0, slash))
        return nullptr;
    if (slash == std::string_view::npos)
        return go;
    // For "Root/Arm/Hand" at Root, slash is 4, rest is "Arm/Hand" and child is "Arm". The
    // recursion gets `rest`, which still begins with the child's own name.
    const std::string_view rest = path.substr(slash + 1);
    const std::string_view child = rest.substr(0, rest.find('/'));
    // Siblings may share a name: if the first "Arm" has no "Hand", the next "Arm" is tried.
    for (const auto& c : go->transform()->ChildObjects())
        if (c->name == child)
            if (GameObject* f = FindAlong(c.get(), rest))
                return f;
    return nullptr;
}
// The path starting at `go` or anywhere below it.
GameObject* FindPathIn(GameObject* go, std::string_view path) {
    // An inactive object ends the search of its whole subtree, as nothing below it can be active
    // in the hierarchy.
    if (!go->activeInHierarchy())
        return nullptr;
    if (GameObject* f = FindAlong(go, path))
        return f;
    for (const auto& c : go->transform()->ChildObjects())
        if (GameObject* f = FindPathIn(c.get(), path))
            return f;
    return nullptr;
}
void CollectTag(GameObject* go, std::string_view tag, std::vector<GameObject*>& out) {
    if (!go->activeInHierarchy())
        return;
    if (go->tag == tag)
        out.push_back(go);
    for (auto& c : go->transform()->ChildObjects()) CollectTag(c.get(), tag, out);
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    World* w = World::Current();
    if (!w)
        return nullptr;
    for (Scene* s : w->Scenes().LoadedScenes())
        for (GameObject* r : s->GetRootGameObjects())
            if (GameObject* f = FindIn(r, name))
                return f;
    return nullptr;
}

GameObject* GameObject::FindPath(std::string_view path) {
    SD_ASSERT_MAIN_THREAD();
    World* w = World::Current();
    // Without the empty test, an empty path would match an object whose name is empty.
    if (!w || path.empty())
        return nullptr;
    for (Scene* s : w->Scenes().LoadedScenes())
        for (GameObject* r : s->GetRootGameObjects())
            if (GameObject* f = FindPathIn(r, path))
                return f;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    SD_ASSERT_MAIN_THREAD();
    std::vector<GameObject*> out;
    World* w = World::Current();
    if (!w)
        return out;
    for (Scene* s : w->Scenes().LoadedScenes())
        for (GameObject* r : s->GetRootGameObjects()) CollectTag(r, tag, out);
    return out;
}

void GameObject::SetActive(bool active) {
    SD_ASSERT_MAIN_THREAD();
    if (activeSelf_ == active)
        return;
    // The flag is kept even when the returns below skip the World, so an object under an inactive
    // parent remembers its own setting.
    activeSelf_ = active;
    World* w = World::Current();
    if (!w || !scene_)
        return;
    Transform* p = transform_->parent();
    // A root counts as having an active parent.
    bool parentActive = p ? p->gameObject()->activeInHierarchy() : true;
    if (!parentActive)
        return;
    if (active) {
        w->ActivateTree(this);
    } else {
        w->DeactivateTree(this);
    }
}

// `component` must not be null. Its owner and its place in the list are set before the World hears
// of it, since it may wake at once.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    SD_ASSERT_MAIN_THREAD();
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_)
        if (World* w = World::Current())
            w->ComponentAdded(c);
    return c;
}

// Built from the leaf up: "Hand", then "Arm/Hand", then "Root/Arm/Hand".
std::string GameObject::Path() const {
    std::string path = name;
    for (Transform* p = transform_->parent(); p; p = p->parent())
        path = p->gameObject()->name + "/" + path;
    return path;
}

// Only sets the scene pointers of the subtree; waking it is a separate step for the caller.
void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : transform_->children_) c->SetSceneRecursive(scene);
}

}  // namespace sd
