/*
 * Finds transforms by tag, depth, root or path, and eases one transform towards another. The tag
 * searches share one helper and look at direct children only. Nothing is kept between calls, and a
 * null starting transform gives null, 0 or no move; FindByPath alone can still succeed without
 * one, through a path that starts at the scene root.
 */
#include "toolkit/ragdoll/TransformExtensions.h"

#include <algorithm>
#include <string>

namespace sd::toolkit::TransformExtensions {

namespace {
bool HasTag(const Transform* t, const std::vector<std::string>& tags) {
    return std::find(tags.begin(), tags.end(), t->gameObject()->tag) != tags.end();
}
}  // namespace

Transform* FindChildWithTag(const Transform* transform, const std::vector<std::string>& tags) {
    if (!transform)
        return nullptr;
    for (int i = 0; i < transform->childCount(); ++i)
        if (Transform* c = transform->GetChild(i); HasTag(c, tags))
            return c;
    return nullptr;
}

Transform* FindBrotherWithTag(const Transform* transform, const std::vector<std::string>& tags) {
    // The null parent of a root is passed on as it is; FindChildWithTag answers it with null.
    return transform ? FindChildWithTag(transform->parent(), tags) : nullptr;
}

int GetDepth(const Transform* transform) {
    int depth = 0;
    // Counting starts at the parent, so a grandchild of a root gives 2.
    for (const Transform* p = transform ? transform->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

Transform* FindRootParent(const Transform* transform) {
    if (!transform || !transform->parent())
        return nullptr;
    return transform->root();
}

void FollowToTarget(Transform* t, const Transform* target, float force, bool worldSpace) {
    if (!t || !target)
        return;
    // A force above 1 would overshoot the target. The step is a share of the gap left at each
    // call: with 0.25 a distance of 8 shrinks to 6, then to 4.5, so the pace depends on how often
    // this is called.
    const float f = std::clamp(force, 0.0f, 1.0f);
    if (worldSpace) {
        t->SetPositionAndRotation(math::Lerp(t->position(), target->position(), f),
                                  math::Slerp(t->rotation(), target->rotation(), f));
    } else {
        t->SetLocalPosition(math::Lerp(t->localPosition(), target->localPosition(), f));
        t->SetLocalRotation(math::Slerp(t->localRotation(), target->localRotation(), f));
    }
}

Transform* FindByPath(Transform* t, std::string_view path) {
    if (path.empty())
        return t;
    if (path.front() == '/') {
        // For "/A/B/C" the rest is "A/B/C": "A" is looked up in the scene and "B/C" goes to that
        // object's own Find. For "/A" there is no further slash, and substr up to npos takes the
        // whole name.
        std::string_view rest = path.substr(1);
        const std::size_t slash = rest.find('/');
        GameObject* root = GameObject::Find(rest.substr(0, slash));
        if (!root)
            return nullptr;
        return slash == std::string_view::npos ? root->transform()
                                               : root->transform()->Find(rest.substr(slash + 1));
    }
    Transform* at = t;
    while (at) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        if (step == "..") {
            // Above a root this becomes null, which ends the loop and is returned.
            at = at->parent();
        } else {
            // Among children of the same name the first in order is followed; a later one is not
            // tried, even if the rest of the path fails under the first.
            Transform* next = nullptr;
            for (int i = 0; i < at->childCount() && !next; ++i)
                if (at->GetChild(i)->gameObject()->name == step)
                    next = at->GetChild(i);
            at = next;
        }
        if (slash == std::string_view::npos)
            break;
        path = path.substr(slash + 1);
    }
    return at;
}

}  // namespace sd::toolkit::TransformExtensions
