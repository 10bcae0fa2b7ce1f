#pragma once
/// GameObject: a named scene object with a tag, a layer, an active flag, its Transform and
/// its components, which it owns. An object that is in no scene yet (being loaded or copied)
/// is dormant: no moments run until it enters a scene. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sd {

class Scene;

class GameObject final : public Object {
public:
    /// A dormant object; use Create() for one that is live in the active scene.
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    /// Makes a live object: under `parent` (keeping local pose zero) or as a root of the
    /// active scene. Borrowed; owned by its parent or scene.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    /// The first live object of that name in any loaded scene, or null.
    static GameObject* Find(std::string_view name);
    /// The first active object along `path` ("WeaponTile1/BuyBtn": an active "BuyBtn" child
    /// of an active "WeaponTile1" anywhere), searching every loaded scene in hierarchy order;
    /// null for an empty path or none found.
    static GameObject* FindPath(std::string_view path);
    /// Every live, active object with that tag.
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    /// The tag ("Untagged" by default).
    std::string tag = "Untagged";
    bool CompareTag(std::string_view t) const { return tag == t; }
    /// The physics and camera layer, 0..31.
    int layer = 0;

    Transform* transform() const { return transform_; }
    /// The scene this object belongs to, or null while dormant.
    Scene* scene() const { return scene_; }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active, and in a scene.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates; runs Awake/OnEnable or OnDisable through the subtree.
    void SetActive(bool active);

    /// Adds a component (constructed here); it wakes at once if the object is active.
    template <typename T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(AddComponent(std::make_unique<T>()));
    }
    /// Adds a ready component; returns it (borrowed).
    Component* AddComponent(std::unique_ptr<Component> component);

    /// The first component of type T on this object, or null.
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    /// Every component of type T on this object, in component order.
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    /// The first T on this object or an ancestor (active ones only unless asked).
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    /// The first T on this object or a descendant, depth first in sibling order (active ones
    /// only unless asked).
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// Every T on this object and its descendants, in hierarchy order.
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    /// Every component in order (Transform first).
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    /// The path of names from the scene root, for error lines ("Root/Arm/Hand").
    std::string Path() const;

    /// Runs OnParentChanged on every awake component of this object, then of its descendants.
    /// The core calls it; a callback may re-parent or destroy, and what it removes is skipped.
    void AnnounceParentChanged();
    /// Runs OnChildrenChanged on every awake component of `from` and each of its ancestors.
    static void AnnounceChildrenChanged(Transform* from);

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    friend class ContentLoader;
    void SetSceneRecursive(Scene* scene);
    template <typename T, typename F>
    void Walk(bool includeInactive, F&& f) const;

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
};

template <typename T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <typename T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy())
            continue;
        if (T* c = go->GetComponent<T>())
            return c;
    }
    return nullptr;
}

template <typename T, typename F>
void GameObject::Walk(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_ && scene_)
        return;
    if (!includeInactive && !activeSelf_)
        return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()))
            f(t);
    for (auto& child : transform_->ChildObjects()) child->template Walk<T>(includeInactive, f);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    // Depth first: this object, then each child's subtree in sibling order.
    struct Finder {
        static T* Run(const GameObject* go, bool inc) {
            if (!inc && !go->activeSelf())
                return nullptr;
            if (T* c = go->GetComponent<T>())
                return c;
            for (auto& child : go->transform()->ChildObjects())
                if (T* c = Run(child.get(), inc))
                    return c;
            return nullptr;
        }
    };
    found = Finder::Run(this, includeInactive);
    return found;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    Walk<T>(includeInactive, [&](T* t) { out.push_back(t); });
    return out;
}

}  // namespace sd
