/*
 * Takes the stepping of the physics over from the world and draws bodies between their last two
 * physics poses. In each fixed step the manager puts every registered interpolator back at its
 * true pose, simulates, then records the new pose; each frame it blends the two. Interpolators
 * register in Start, so the manager's Awake must have set Instance by then.
 */
#include "toolkit/physics/RigidbodyInterpolationPhysics.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace sd::toolkit {

void RigidbodyInterpolationPhysics::FollowParent() {
    if (lastParent_.Get() != transform()->parent())
        ResetTransform();
}

void RigidbodyInterpolationPhysics::UpdateTransform() {
    FollowParent();
    // The pair moves on by one step, so the old current pose has to be saved before the new one is
    // read. With x going from 1.0 to 1.2, previous becomes 1.0 and current 1.2.
    previousLocalPosition = currentLocalPosition;
    previousLocalRotation = currentLocalRotation;
    currentLocalPosition = transform()->localPosition();
    currentLocalRotation = transform()->localRotation();
}

void RigidbodyInterpolationPhysics::Interpolate(float lerp) {
    FollowParent();
    const float f = std::clamp(lerp, 0.0f, 1.0f);
    if (InterpolatePosition)
        transform()->SetLocalPosition(math::Lerp(previousLocalPosition, currentLocalPosition, f));
    if (InterpolateRotation)
        transform()->SetLocalRotation(math::Slerp(previousLocalRotation, currentLocalRotation, f));
}

// Between steps the transform holds a blended pose. Without this the simulation would start from
// that pose and lose part of the last step's motion.
void RigidbodyInterpolationPhysics::RevertTransform() {
    FollowParent();
    if (InterpolatePosition)
        transform()->SetLocalPosition(currentLocalPosition);
    if (InterpolateRotation)
        transform()->SetLocalRotation(currentLocalRotation);
}

void RigidbodyInterpolationPhysics::ResetTransform() {
    lastParent_ = Ref<Transform>(transform()->parent());
    previousLocalPosition = currentLocalPosition = transform()->localPosition();
    previousLocalRotation = currentLocalRotation = transform()->localRotation();
}

void RigidbodyInterpolationPhysics::Start() {
    ResetTransform();
    ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.Get();
    if (!manager) {
        log::Warning(
            "Set-up error: RigidbodyInterpolationPhysics at {}: no "
            "ManagerSimulationPhysics in the scene",
            gameObject()->Path());
        // Left unregistered, the component is not moved by a manager, and OnDestroy has nothing to
        // undo.
        return;
    }
    manager->Register(*this);
    registered_ = true;
}

void RigidbodyInterpolationPhysics::OnDestroy() {
    if (registered_)
        if (ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.Get())
            manager->Unregister(*this);
    registered_ = false;
}

void ManagerSimulationPhysics::Awake() {
    Instance = Ref<ManagerSimulationPhysics>(this);
    // The old setting is saved before it is switched off, and ownsStepping_ tells OnDestroy that
    // there is a saved value to restore.
    previousAutoSimulation_ = Physics::autoSimulation;
    ownsStepping_ = true;
    Physics::autoSimulation = false;
}

void ManagerSimulationPhysics::OnDestroy() {
    // The world steps itself again once the manager that took over is gone.
    if (ownsStepping_)
        Physics::autoSimulation = previousAutoSimulation_;
    ownsStepping_ = false;
    if (Instance.Get() == this)
        Instance.Reset();
}

void ManagerSimulationPhysics::Register(RigidbodyInterpolationPhysics& interpolator) {
    for (const auto& r : Interpolators)
        if (r.Get() == &interpolator)
            return;
    Interpolators.emplace_back(&interpolator);
}

void ManagerSimulationPhysics::Unregister(const RigidbodyInterpolationPhysics& interpolator) {
    // Entries whose interpolator is already gone are dropped in the same pass.
    std::erase_if(Interpolators, [&](const auto& r) { return !r || r.Get() == &interpolator; });
}

void ManagerSimulationPhysics::FixedUpdate() {
    // Indexes, not iterators: a contact handler run by the step may add interpolators.
    for (std::size_t i = 0; i < Interpolators.size(); ++i)
        if (auto* r = Interpolators[i].Get())
            r->RevertTransform();
    Physics::Simulate(Time::fixedDeltaTime);
    for (std::size_t i = 0; i < Interpolators.size(); ++i)
        if (auto* r = Interpolators[i].Get())
            r->UpdateTransform();
}

void ManagerSimulationPhysics::Update() {
    const float step = Time::fixedDeltaTime;
    // Share of a step passed since the last one: with a step of 0.02, time 1.005 and fixedTime
    // 0.99 it is 0.015 / 0.02 = 0.75. A zero step shows the current pose instead of dividing by
    // zero.
    const float f = step > 0.0f ? static_cast<float>((Time::time - Time::fixedTime) / step) : 1.0f;
    for (std::size_t i = 0; i < Interpolators.size(); ++i)
        if (auto* r = Interpolators[i].Get())
            r->Interpolate(f);
}

}  // namespace sd::toolkit
