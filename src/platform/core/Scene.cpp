/*
 * Keeps the ordered list of root objects a scene owns and moves ownership in and out of it.
 * AddRoot takes an object in, points its whole tree at this scene and may wake it; TakeRoot hands
 * ownership back to the caller, and MoveRoot is a TakeRoot followed by an insert. List order is
 * the sibling order that Transform reads through RootIndex.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace sd {

Scene::Scene(std::string sceneName, int buildIndex) : buildIndex_(buildIndex) {
    name = std::move(sceneName);
}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    SD_ASSERT_MAIN_THREAD();
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> object, int index, bool activate) {
    SD_ASSERT_MAIN_THREAD();
    GameObject* go = object.get();
    go->transform()->parent_ = nullptr;
    if (index < 0 || index > static_cast<int>(roots_.size())) {
        roots_.push_back(std::move(object));
    } else {
        roots_.insert(roots_.begin() + index, std::move(object));
    }
    go->SetSceneRecursive(this);
    go->transform()->MarkDirty();
    // Waking comes last, once the tree has its scene and its pose is marked stale. With no current
    // world the object is placed but not woken.
    if (activate && go->activeSelf() && !go->activeInHierarchy()) {
        if (World* w = World::Current())
            w->ActivateTree(go);
    }
    return go;
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* object) {
    SD_ASSERT_MAIN_THREAD();
    auto it =
        std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == object; });
    if (it == roots_.end())
        return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    roots_.erase(it);
    return out;
}

int Scene::RootIndex(const GameObject* object) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == object)
            return static_cast<int>(i);
    return -1;
}

void Scene::MoveRoot(GameObject* object, int index) {
    SD_ASSERT_MAIN_THREAD();
    auto owned = TakeRoot(object);
    if (!owned)
        return;
    // The index counts the list without the object: with A, B, C, moving A to 5 clamps to 2 and
    // gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, std::move(owned));
}

}  // namespace sd
