#pragma once
/// TransformExtensions: look-ups and moves on transforms the ragdoll and dismemberment
/// components share. Free functions; main thread only.

#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sd::toolkit::TransformExtensions {

/// The first child of the transform's parent (itself included), in child order, whose tag is
/// one of `tags`; null when none or when the transform is a root.
Transform* FindBrotherWithTag(const Transform* transform, const std::vector<std::string>& tags);
/// The first child of the transform, in child order, whose tag is one of `tags`; null if none.
Transform* FindChildWithTag(const Transform* transform, const std::vector<std::string>& tags);
/// How many ancestors the transform has; 0 for a root or none.
int GetDepth(const Transform* transform);
/// The topmost ancestor; null for a root (never the transform itself) or none.
Transform* FindRootParent(const Transform* transform);
/// Moves `t` toward `target` by `force` (clamped 0 … 1) of the way: linear for the position,
/// spherical for the rotation; in world or in local space.
void FollowToTarget(Transform* t, const Transform* target, float force, bool worldSpace);
/// A path from `t`: "/Name/..." names a scene object from the root, otherwise segments split
/// at "/" walk from `t`, ".." to the parent and any other to the child of that name. The empty
/// path names `t` itself. Null as soon as a step fails.
Transform* FindByPath(Transform* t, std::string_view path);

/// The first direct child, in order, that carries a T; null if none.
template <typename T>
T* GetComponentInChildrenNoRecursion(const Transform* transform) {
    if (!transform)
        return nullptr;
    for (int i = 0; i < transform->childCount(); ++i)
        if (T* c = transform->GetChild(i)->gameObject()->GetComponent<T>())
            return c;
    return nullptr;
}

}  // namespace sd::toolkit::TransformExtensions
