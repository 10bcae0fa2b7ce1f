#pragma once
/// Copies of templates and live objects. The copy gets every component with its fields;
/// references that point inside the copied hierarchy point to the copy, all others are kept.
/// Awake and OnEnable of the copy have run when these return. Main thread only.

#include "platform/core/GameObject.h"
#include "platform/core/Template.h"

namespace sd {

/// A copy of a template under `parent` (or in the active scene) at its authored local pose.
GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
/// A copy of a template at a world position and rotation.
GameObject* Instantiate(const Template& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
/// A copy of a live object under `parent` keeping the original's local pose (or, without a
/// parent, its world pose), in the original's scene when there is no parent.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
/// A copy of a live object at a world position and rotation.
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);

/// The copy's counterpart of a component of the original.
template <typename T>
T* Instantiate(const T& component, Transform* parent = nullptr) {
    GameObject* copy = Instantiate(*component.gameObject(), parent);
    if (!copy)
        return nullptr;
    // The counterpart sits at the same place in the copy's component list.
    const auto& orig = component.gameObject()->Components();
    for (std::size_t i = 0; i < orig.size(); ++i)
        if (orig[i].get() == &component)
            return dynamic_cast<T*>(copy->Components()[i].get());
    return nullptr;
}

}  // namespace sd
