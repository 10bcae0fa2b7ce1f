/*
 * Keeps a joint's place in the current world's joint list in step with the life of its component.
 * OnEnable adds it, while OnDisable, OnDestroy and the destructor all take it out through one
 * helper that does nothing the second time. The list holds plain pointers, so a joint must leave
 * it before its memory goes. Edits here only raise dirty flags; the rebuilding is left to the
 * physics step.
 */
#include "platform/physics/Joint.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd {

namespace {
void Unregister(Joint& j) {
    auto& s = j.State();
    if (!s.registered)
        return;
    // Cleared before the world is looked up, so a joint that outlives its world still ends up
    // unregistered.
    s.registered = false;
    PhysicsWorld* pw = PhysicsWorld::Current();
    if (!pw)
        return;
    auto& w = pw->State();
    w.RemoveJoint(j);
    w.joints.erase(std::remove(w.joints.begin(), w.joints.end(), &j), w.joints.end());
    w.structureDirty = true;
}
}  // namespace

Joint::Joint() : state_(std::make_unique<detail::JointState>()) {
    SD_ASSERT_MAIN_THREAD();
}

Joint::~Joint() {
    Unregister(*this);
}

void Joint::OnEnable() {
    PhysicsWorld* pw = PhysicsWorld::Current();
    // A joint that has broken stays out even when its component is enabled again.
    if (!pw || state_->registered || state_->broken)
        return;
    state_->registered = true;
    state_->dirty = true;
    pw->State().joints.push_back(this);
    pw->State().structureDirty = true;
}

void Joint::OnDisable() {
    Unregister(*this);
}

void Joint::OnDestroy() {
    Unregister(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    SD_ASSERT_MAIN_THREAD();
    // A cut reconnects every joint of the body, most to the body they already hold: those
    // must not be torn down and rebuilt at the next step.
    if (connectedBody.Get() == body && (body != nullptr || !connectedBody.HandleRef()))
        return;
    connectedBody = Ref<Rigidbody>(body);
    state_->dirty = true;
    if (PhysicsWorld* pw = PhysicsWorld::Current(); pw && state_->registered)
        pw->State().structureDirty = true;
}

Vec3 Joint::currentForce() const {
    SD_ASSERT_MAIN_THREAD();
    return state_->force;
}

Vec3 Joint::currentTorque() const {
    SD_ASSERT_MAIN_THREAD();
    return state_->torque;
}

bool Joint::IsBroken() const {
    SD_ASSERT_MAIN_THREAD();
    return state_->broken;
}

}  // namespace sd
