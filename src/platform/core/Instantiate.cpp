/*
 * Copies templates and live objects in two steps: ContentLoader makes a dormant copy, then Place
 * hands it to a parent or a scene, where it wakes. Any pose is set between the two, so the copy's
 * Awake already sees it. A copy that cannot be made or placed gives null.
 */
#include "platform/core/Instantiate.h"

#include "platform/core/Assert.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace sd {
namespace {

// Puts a dormant copy in its place; it wakes there (Awake and OnEnable run before this returns).
GameObject* Place(std::unique_ptr<GameObject> copy, Transform* parent, Scene* sceneIfRoot) {
    // FromTemplate may give null, and the shortest overload passes it on unchecked.
    if (!copy)
        return nullptr;
    GameObject* go = copy.get();
    if (parent) {
        Scene* scene = parent->gameObject()->scene();
        parent->AddChildDormant(std::move(copy));
        if (scene && parent->gameObject()->activeInHierarchy())
            if (World* w = World::Current())
                w->ActivateTree(go);
        // A callback in the announcement may destroy the copy; the Ref then gives null.
        Ref<GameObject> made(go);
        GameObject::AnnounceChildrenChanged(parent);
        return made.Get();
    }
    // Without a given scene, as for templates or an original in no scene, the active scene is
    // used.
    Scene* scene = sceneIfRoot;
    if (!scene && World::Current())
        scene = World::Current()->Scenes().GetActiveScene();
    if (!scene) {
        log::Error("Instantiate '{}': no scene is loaded", go->name);
        return nullptr;
    }
    return scene->AddRoot(std::move(copy));
}

std::unique_ptr<GameObject> FromTemplate(const Template& t) {
    auto result = ContentLoader::Build(t.data, t.path);
    if (result.roots.empty()) {
        log::Error("{}: the template holds no object", t.path);
        return nullptr;
    }
    if (result.roots.size() > 1)
        log::Warning("{}: a template has one root; the others are left out", t.path);
    // The move is needed because the root is an element of `result`, not a local of its own.
    // Further roots are freed with `result`.
    return std::move(result.roots.front());
}

}  // namespace

GameObject* Instantiate(const Template& original, Transform* parent) {
    SD_ASSERT_MAIN_THREAD();
    return Place(FromTemplate(original), parent, nullptr);
}

GameObject* Instantiate(const Template& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    SD_ASSERT_MAIN_THREAD();
    auto copy = FromTemplate(original);
    if (!copy)
        return nullptr;
    if (parent) {
        // World pose under the parent, set before the copy wakes.
        Transform* t = copy->transform();
        // Rotation is taken relative to the parent: under a parent turned 30 degrees about Y, a
        // wanted 90 about Y becomes a local 60. The scale stays as authored, so the parent's scale
        // still acts on it.
        t->SetLocalPose(parent->InverseTransformPoint(position),
                        glm::inverse(parent->rotation()) * rotation, t->localScale());
    } else {
        copy->transform()->SetLocalPose(position, rotation, copy->transform()->localScale());
    }
    return Place(std::move(copy), parent, nullptr);
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    SD_ASSERT_MAIN_THREAD();
    auto copy = ContentLoader::Copy(original);
    if (!copy)
        return nullptr;
    // A root copy loses the original's ancestors, so their effect is folded into its local pose:
    // local (1,0,0) under a plain parent at (10,0,0) becomes (11,0,0). With a parent, the copied
    // local pose stays.
    if (!parent) {
        copy->transform()->SetLocalPose(original.transform()->position(),
                                        original.transform()->rotation(),
                                        original.transform()->lossyScale());
    }
    return Place(std::move(copy), parent, parent ? nullptr : original.scene());
}

GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    SD_ASSERT_MAIN_THREAD();
    auto copy = ContentLoader::Copy(original);
    if (!copy)
        return nullptr;
    Transform* t = copy->transform();
    if (parent) {
        t->SetLocalPose(parent->InverseTransformPoint(position),
                        glm::inverse(parent->rotation()) * rotation, t->localScale());
    } else {
        // Only the local scale is kept here; ancestors' scale is not folded in as it is in the
        // overload without a pose.
        t->SetLocalPose(position, rotation, t->localScale());
    }
    return Place(std::move(copy), parent, parent ? nullptr : original.scene());
}

}  // namespace sd
