// One physics step: push what changed, simulate, write dynamic poses back, break overloaded
// joints, then tell both sides of every contact.
#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd::detail {

void WorldState::Sync() {
    for (Collider* c : colliders) SyncCollider(*c);
    for (Rigidbody* b : bodies) SyncBody(*b);
    for (Joint* j : joints) SyncJoint(*j);
    structureDirty = false;
    seenPoseWrites = Transform::poseWrites();
}

void WorldState::PrepareQuery(const Collider* focus) {
    if (structureDirty || seenPoseWrites != Transform::poseWrites() ||
        (focus && focus->State().registered && !Unchanged(*focus)))
        Sync();
}

void WorldState::Step(float dt) {
    if (stepping)
        return;  // a Simulate from inside an event handler
    stepping = true;
    lastStep = dt;
    Sync();
    for (Rigidbody* b : bodies) {
        auto& s = b->State();
        if (!s.inWorld)
            continue;
        btRigidBody& rb = *s.body;
        if (b->isKinematic && dt > 0.0f) {
            btVector3 lin, ang;
            btTransformUtil::calculateVelocity(rb.getInterpolationWorldTransform(),
                                               rb.getWorldTransform(), dt, lin, ang);
            s.preLinear = lin;
            s.preAngular = ang;
        } else {
            s.preLinear = rb.getLinearVelocity();
            s.preAngular = rb.getAngularVelocity();
        }
        s.preCentre = rb.getWorldTransform().getOrigin();
    }
    for (Joint* j : joints) j->State().feedback = btJointFeedback();
    if (dt > 0.0f) {
        world.stepSimulation(dt, 0, dt);
        // Bullet boxes the bodies before it moves them; queries until the next step need them
        // where they are. Sleeping bodies too: left alone, the broadphase moves them to its
        // still set and back when they wake, on the heap each time.
        for (Rigidbody* b : bodies)
            if (b->State().inWorld)
                world.updateSingleAabb(b->State().body.get());
    }

    // Dynamic bodies write their poses back, parents first, so that a parent's move does not
    // carry off a child body that has already written its own pose.
    moved.clear();
    for (Rigidbody* b : bodies) {
        auto& s = b->State();
        if (!s.inWorld || b->isKinematic || !s.body->isActive())
            continue;
        int depth = 0;
        for (const Transform* t = b->transform()->parent(); t; t = t->parent()) ++depth;
        moved.push_back(WriteBack{.depth = depth, .order = moved.size(), .body = b});
    }
    std::sort(moved.begin(), moved.end(), [](const WriteBack& x, const WriteBack& y) {
        return x.depth != y.depth ? x.depth < y.depth : x.order < y.order;
    });
    for (const WriteBack& w : moved) {
        Rigidbody* b = w.body;
        auto& s = b->State();
        btTransform pose = s.body->getWorldTransform() * s.principal.inverse();
        Transform& t = *b->transform();
        t.SetPositionAndRotation(FromBt(pose.getOrigin()),
                                 glm::normalize(FromBt(pose.getRotation())));
        s.lastPosition = t.position();
        s.lastRotation = t.rotation();
    }

    // A step run by an event handler of this one tells its own batch.
    if (batches.size() <= batchDepth)
        batches.emplace_back();
    EventBatch& batch = batches[batchDepth];
    batch.events.clear();
    batch.collisionCount = 0;
    batch.broken.clear();

    // Joints: what they carried, and which broke.
    for (Joint* j : joints) {
        auto& s = j->State();
        if (!s.constraint)
            continue;
        s.force = FromBt(s.feedback.m_appliedForceBodyA);
        s.torque = FromBt(s.feedback.m_appliedTorqueBodyA);
        float f = glm::length(s.force), tq = glm::length(s.torque);
        if (j->breakForce <= 0.0f || f > j->breakForce || j->breakTorque <= 0.0f ||
            tq > j->breakTorque) {
            RemoveJoint(*j);
            s.broken = true;
            batch.broken.emplace_back(Ref<Joint>(j), f);
        }
    }

    CollectContacts(batch);
    stepping = false;
    ++batchDepth;
    DeliverBatch(batch);
    for (std::size_t i = 0; i < batch.broken.size(); ++i) {
        Joint* j = batch.broken[i].first.Get();
        const float force = batch.broken[i].second;
        if (!j)
            continue;
        ReceiverLease lease(*this);
        auto& receivers = lease.list();
        for (auto& comp : j->gameObject()->Components()) receivers.emplace_back(comp.get());
        for (std::size_t r = 0; r < receivers.size(); ++r)
            if (auto* l = dynamic_cast<JointBreakListener*>(receivers[r].Get()))
                l->OnJointBreak(*j, force);
        Object::Destroy(j);
    }
    batch.events.clear();  // let go of the colliders' handles
    batch.broken.clear();
    --batchDepth;
}

}  // namespace sd::detail
