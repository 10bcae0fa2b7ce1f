#pragma once
/// Scene: a loaded content file; it owns its root objects. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace sd {

class GameObject;

class Scene final : public Object {
public:
    explicit Scene(std::string sceneName, int buildIndex = -1);
    ~Scene() override;

    /// Position in the build list, or -1 for a scene outside it.
    int buildIndex() const { return buildIndex_; }
    /// True from load completion until unload begins.
    bool isLoaded() const { return loaded_; }
    /// The root objects in order (borrowed).
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(roots_.size()); }

    /// Takes ownership of a root object and makes it live in this scene (at the end of the
    /// roots, or at `index`); it wakes at once unless `activate` is false (the loader wakes
    /// a whole file's objects together once all are in place).
    GameObject* AddRoot(std::unique_ptr<GameObject> object, int index = -1, bool activate = true);
    /// Gives up ownership of a root object (it becomes dormant for the caller to re-home).
    std::unique_ptr<GameObject> TakeRoot(GameObject* object);
    int RootIndex(const GameObject* object) const;
    void MoveRoot(GameObject* object, int index);

private:
    friend class SceneManager;
    friend class World;
    friend class Transform;
    std::vector<std::unique_ptr<GameObject>> roots_;
    int buildIndex_;
    bool loaded_ = false;
    bool unloading_ = false;
};

}  // namespace sd
