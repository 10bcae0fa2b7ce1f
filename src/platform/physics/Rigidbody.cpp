/*
 * Connects the game-facing component to a Bullet body held in state_. Enabling lists the component
 * with the current PhysicsWorld and marks it dirty, and the body's shape, mass and pose are filled
 * in when the world next syncs it. Velocity, force and sleep calls act directly on the Bullet
 * body, while the public settings wait for that sync. Disable, destroy and the destructor share
 * one teardown, and the registered flag lets it run once per enable.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd {

namespace {
// Repeated calls are harmless: the first clears registered and later ones return at once. The flag
// is cleared before the world is looked up, so a body that outlives its world still ends up
// unregistered.
void Unregister(Rigidbody& b) {
    auto& s = b.State();
    if (!s.registered)
        return;
    s.registered = false;
    PhysicsWorld* pw = PhysicsWorld::Current();
    if (!pw)
        return;
    auto& w = pw->State();
    w.RemoveBody(b);
    w.bodies.erase(std::remove(w.bodies.begin(), w.bodies.end(), &b), w.bodies.end());
}
}  // namespace

Rigidbody::Rigidbody() : state_(std::make_unique<detail::BodyState>()) {
    SD_ASSERT_MAIN_THREAD();
}

Rigidbody::~Rigidbody() {
    Unregister(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld* pw = PhysicsWorld::Current();
    if (!pw || state_->registered)
        return;
    state_->registered = true;
    // A fresh or returning body must be rebuilt before use, and the colliders below it must look
    // again for their nearest body, since that may now be this one.
    state_->dirty = true;
    pw->State().bodies.push_back(this);
    pw->State().MarkCollidersBelow(*transform());
    pw->State().structureDirty = true;
}

void Rigidbody::OnDisable() {
    Unregister(*this);
}

void Rigidbody::OnDestroy() {
    Unregister(*this);
}

Vec3 Rigidbody::velocity() const {
    SD_ASSERT_MAIN_THREAD();
    return detail::FromBt(state_->body->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vec3& v) {
    SD_ASSERT_MAIN_THREAD();
    state_->body->setLinearVelocity(detail::ToBt(v));
    state_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    SD_ASSERT_MAIN_THREAD();
    return detail::FromBt(state_->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    SD_ASSERT_MAIN_THREAD();
    state_->body->setAngularVelocity(detail::ToBt(w));
    state_->body->activate(true);
}

Vec3 Rigidbody::position() const {
    SD_ASSERT_MAIN_THREAD();
    return transform()->position();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    SD_ASSERT_MAIN_THREAD();
    // Until the body is built its Bullet transform does not describe the object, so the object's
    // position stands in. Afterwards the Bullet origin is the centre of mass, because RebuildBody
    // shifts the compound's children around it.
    if (!state_->inWorld)
        return transform()->position();
    return detail::FromBt(state_->body->getWorldTransform().getOrigin());
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    SD_ASSERT_MAIN_THREAD();
    if (isKinematic)
        return;
    btRigidBody& rb = *state_->body;
    const float m = mass > 0.0f ? mass : 1.0f;
    // Impulses change the velocity at once (not through Bullet's cached inverse mass), so a
    // push given before the body's first step already uses this body's mass.
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(detail::ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's later division: 2 m/s^2 on 70 kg is applied
            // as 140 N.
            rb.applyCentralForce(detail::ToBt(force * m));
            break;
        case ForceMode::Impulse:
            // An impulse of 140 N*s on 70 kg adds 2 m/s. The linear factor is 0 on frozen axes, so
            // a push cannot set those moving.
            rb.setLinearVelocity(rb.getLinearVelocity() +
                                 detail::ToBt(force / m) * rb.getLinearFactor());
            break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() +
                                 detail::ToBt(force) * rb.getLinearFactor());
            break;
    }
    rb.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    SD_ASSERT_MAIN_THREAD();
    if (isKinematic)
        return;
    btRigidBody& rb = *state_->body;
    // These two modes change the spin at once. Impulse goes through the inertia tensor, while
    // VelocityChange adds the vector as it is, apart from frozen axes.
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) {
        if (mode == ForceMode::Impulse)
            rb.applyTorqueImpulse(detail::ToBt(torque));
        else
            rb.setAngularVelocity(rb.getAngularVelocity() +
                                  detail::ToBt(torque) * rb.getAngularFactor());
    } else {
        rb.applyTorque(detail::ToBt(torque));
    }
    rb.activate(true);
}

void Rigidbody::Sleep() {
    SD_ASSERT_MAIN_THREAD();
    if (isKinematic)
        return;
    // Leftover velocity would carry on as soon as something woke the body, so both are zeroed
    // first.
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    state_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    SD_ASSERT_MAIN_THREAD();
    state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    SD_ASSERT_MAIN_THREAD();
    return state_->body->getActivationState() == ISLAND_SLEEPING;
}

std::vector<Collider*> Rigidbody::GetColliders() const {
    SD_ASSERT_MAIN_THREAD();
    std::vector<Collider*> out;
    PhysicsWorld* pw = PhysicsWorld::Current();
    if (!pw)
        return out;
    pw->State().PrepareQuery();
    return state_->attached;
}

}  // namespace sd
