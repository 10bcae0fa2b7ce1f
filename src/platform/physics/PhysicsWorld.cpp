// The physics world's face to the frame loop: one step per physics tick, gravity, and the
// sync a query or a caller asks for. The work is in detail/: shapes, collider sync, bodies,
// joints, the step and the contacts.
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Assert.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd {

namespace {
PhysicsWorld* gCurrent = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), state_(std::make_unique<detail::WorldState>()) {
    SD_ASSERT_MAIN_THREAD();
    gCurrent = this;
    world_.AddSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
    world_.RemoveSystem(this);
    if (gCurrent == this)
        gCurrent = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    SD_ASSERT_MAIN_THREAD();
    return gCurrent;
}

Vec3 PhysicsWorld::gravity() const {
    SD_ASSERT_MAIN_THREAD();
    return detail::FromBt(state_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    SD_ASSERT_MAIN_THREAD();
    state_->world.setGravity(detail::ToBt(g));
    for (Rigidbody* b : state_->bodies) {
        auto& s = b->State();
        if (s.inWorld && b->useGravity) {
            s.body->setGravity(detail::ToBt(g));
            s.body->activate(true);
        }
    }
}

void PhysicsWorld::Step(float dt) {
    SD_ASSERT_MAIN_THREAD();
    state_->Step(dt);
}

void PhysicsWorld::Sync() {
    SD_ASSERT_MAIN_THREAD();
    state_->Sync();
    state_->PrepareQuery();
}

void PhysicsWorld::OnPhysicsStep(float dt) {
    if (Physics::autoSimulation)
        Step(dt);
}

}  // namespace sd
