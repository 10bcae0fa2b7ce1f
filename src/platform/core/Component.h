#pragma once
/// Component: a piece of behaviour or data attached to a GameObject. The engine calls its
/// moments in the order written in docs/frame.md. Main thread only.

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace sd {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    /// The object this component is attached to (borrowed; lives as long as the component).
    GameObject* gameObject() const { return gameObject_; }
    /// The transform of that object.
    Transform* transform() const;

    // Moments; the engine calls them, a derived component overrides what it needs and calls
    // the base first where the base does something.
    /// Once, when the object first becomes active in the hierarchy.
    virtual void Awake() {}
    /// Each time the component becomes active and enabled.
    virtual void OnEnable() {}
    /// Once, before the component's first Update.
    virtual void Start() {}
    /// Every frame while active and enabled.
    virtual void Update() {}
    /// Every physics step while active and enabled.
    virtual void FixedUpdate() {}
    /// Every frame after animation, while active and enabled.
    virtual void LateUpdate() {}
    /// Each time the component stops being active and enabled.
    virtual void OnDisable() {}
    /// Once, just before the component is deleted.
    virtual void OnDestroy() {}
    /// Physics contacts; `collision` is borrowed for the call.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    /// Trigger volume overlaps; `other` is borrowed for the call.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    /// Inside SetParent, after this object or one above it moved to a new parent: the moved
    /// object's components first, then its descendants'.
    virtual void OnParentChanged() {}
    /// After a child joined or left this object or one below it (a re-parenting, a new or
    /// copied child, an end-of-frame removal): the nearest object's components first, then
    /// each ancestor's.
    virtual void OnChildrenChanged() {}

    /// Components without an enabled flag are always enabled.
    virtual bool IsEnabledSelf() const { return true; }
    /// Active in the hierarchy and enabled.
    bool isActiveAndEnabled() const;

    /// Starts a routine owned by this component; it runs up to its first wait now. On an
    /// inactive object nothing starts, a warning is logged and the handle is empty.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops one routine of this component (harmless when it has already ended).
    void StopRoutine(RoutineHandle handle);
    /// Stops every routine of this component.
    void StopAllRoutines();

    /// Component queries on the object, forwarded for brevity.
    template <typename T>
    T* GetComponent() const;

protected:
    /// Called by Behaviour when its enabled flag changes.
    void EnabledChanged();

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool on_ = false;  // OnEnable has run and OnDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;  // OnDestroy has run
    std::int32_t updateSlot_ = -1;
    RoutineEntry* routines_ = nullptr;  // live routines, linked through their entries
};

/// Behaviour: a component with an enabled flag. Disabling it stops its per-frame calls but
/// not its routines.
class Behaviour : public Component {
public:
    /// The component's own enabled flag.
    bool IsEnabled() const { return enabled_; }
    /// Sets the flag; OnEnable or OnDisable run when that changes isActiveAndEnabled.
    void SetEnabled(bool enabled);
    bool IsEnabledSelf() const override { return enabled_; }

private:
    bool enabled_ = true;
};

}  // namespace sd
