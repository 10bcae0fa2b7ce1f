// Joints as Bullet constraints between a body and its connected body (or the world).
#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd::detail {

// Keeps each joint's Bullet constraint in step with the joint's fields and the two bodies it ties
// together. SyncJoint finds the bodies, compares them, their versions and a JointKey with what the
// last build recorded in JointState, and returns early when nothing differs; otherwise it drops
// the old constraint and builds a new one. DropJointsUsing and RemoveJoint take constraints out
// and set dirty, so a later SyncJoint builds again. The world holds only a raw pointer, so a
// constraint has to be removed from it before the owning pointer is reset.
void WorldState::DropJointsUsing(Rigidbody& b) {
    for (Joint* j : joints) {
        auto& s = j->State();
        if (s.constraint && (s.builtBody == &b || s.builtConnected == &b)) {
            world.removeConstraint(s.constraint.get());
            s.constraint.reset();
            s.dirty = true;
        }
    }
}

void WorldState::RemoveJoint(Joint& j) {
    auto& s = j.State();
    if (s.constraint)
        world.removeConstraint(s.constraint.get());
    s.constraint.reset();
    s.dirty = true;
}

namespace {
// Everything a built constraint depends on; a change to any of it rebuilds the constraint.
JointKey MakeJointKey(const Joint& j, Rigidbody* connected) {
    // Slots 8 to 14 stay zero unless the joint kind fills them below, so unused slots compare
    // equal. A new field that shapes the constraint needs a slot here, or edits to it go unnoticed
    // until something else forces a rebuild.
    JointKey k{j.anchor.x,
               j.anchor.y,
               j.anchor.z,
               j.axis.x,
               j.axis.y,
               j.axis.z,
               j.enableCollision ? 1.0f : 0.0f,
               connected ? 1.0f : 0.0f};
    if (auto* cj = dynamic_cast<const CharacterJoint*>(&j))
        k = {k[0],
             k[1],
             k[2],
             k[3],
             k[4],
             k[5],
             k[6],
             k[7],
             cj->swingAxis.x,
             cj->swingAxis.y,
             cj->swingAxis.z,
             cj->lowTwistLimit,
             cj->highTwistLimit,
             cj->swing1Limit,
             cj->swing2Limit};
    if (auto* hj = dynamic_cast<const HingeJoint*>(&j)) {
        k[8] = hj->useLimits ? 1.0f : 0.0f;
        k[9] = hj->minLimit;
        k[10] = hj->maxLimit;
    }
    return k;
}

// An orthonormal frame with x along `x` and y as close to `y` as it can be.
btMatrix3x3 Frame(const Vec3& x, const Vec3& y) {
    Vec3 ax = math::Normalize(x);
    if (glm::length(ax) < 0.5f)
        ax = math::Right;
    // Removes the part of y that lies along ax: with ax (1, 0, 0) and y (1, 1, 0) this leaves (0,
    // 1, 0).
    Vec3 ay = y - ax * glm::dot(ax, y);
    // When y is parallel to ax nothing is left to normalize, so a substitute is picked that cannot
    // be parallel too. The comma puts both assignments under the if.
    if (glm::length(ay) < 1e-4f)
        ay = std::abs(ax.y) < 0.9f ? math::Up : math::Forward, ay = ay - ax * glm::dot(ax, ay);
    ay = glm::normalize(ay);
    Vec3 az = glm::cross(ax, ay);
    // btMatrix3x3 takes its elements row by row, so ax, ay and az become the columns.
    return btMatrix3x3(ax.x, ay.x, az.x, ax.y, ay.y, az.y, ax.z, ay.z, az.z);
}
}  // namespace

void WorldState::SyncJoint(Joint& j) {
    auto& s = j.State();
    if (s.broken)
        return;
    Rigidbody* own = j.gameObject()->GetComponent<Rigidbody>();
    // A body outside the simulation counts as no body: its constraint is removed, but the warning
    // is kept for objects without a Rigidbody.
    if (own && !own->State().inWorld)
        own = nullptr;
    if (!own) {
        if (s.constraint)
            RemoveJoint(j);
        if (!s.warnedNoBody && !j.gameObject()->GetComponent<Rigidbody>())
            log::Warning("Joint on '{}' has no Rigidbody on its object; it holds nothing",
                         j.gameObject()->Path());
        s.warnedNoBody = true;
        return;
    }
    s.warnedNoBody = false;
    if (j.connectedBody.HandleRef() && !j.connectedBody.Get()) {
        log::Warning("Joint on '{}': its connected body was destroyed; it now holds to the world",
                     j.gameObject()->Path());
        // Clearing the dead reference makes the warning come once, not at every sync.
        j.connectedBody.Reset();
    }
    Rigidbody* other = j.connectedBody.Get();
    if (other == own)
        other = nullptr;
    if (other && !other->State().inWorld)
        other = nullptr;  // an inactive body: hold to the world meanwhile
    const JointKey key = MakeJointKey(j, other);
    // The versions matter even when the pointers match: a rebuilt body changes its version, and
    // the constraint was made from the earlier state.
    if (s.constraint && !s.dirty && s.builtBody == own && s.builtConnected == other &&
        s.builtBodyVersion == own->State().version &&
        (!other || s.builtConnectedVersion == other->State().version) && s.builtKey == key)
        return;
    if (s.constraint)
        RemoveJoint(j);

    const Transform& t = *j.transform();
    btRigidBody& rbA = *own->State().body;
    btRigidBody& rbB = other ? *other->State().body : btTypedConstraint::getFixedBody();
    Vec3 anchorWorld = t.TransformPoint(j.anchor);
    Vec3 swing = math::Up;
    if (auto* cj = dynamic_cast<const CharacterJoint*>(&j))
        swing = cj->swingAxis;
    btMatrix3x3 basis = btMatrix3x3(ToBt(t.rotation())) * Frame(j.axis, swing);
    btTransform frameWorld(basis, ToBt(anchorWorld));
    // The same world frame is expressed in each body's space from the current poses, so the pose
    // at build time becomes the zero that limits are measured from. The fixed body stands for the
    // world, so its frame is the world frame itself.
    btTransform frameA = rbA.getWorldTransform().inverse() * frameWorld;
    btTransform frameB = other ? rbB.getWorldTransform().inverse() * frameWorld : frameWorld;

    std::unique_ptr<btTypedConstraint> c;
    if (auto* hj = dynamic_cast<const HingeJoint*>(&j)) {
        // Bullet hinges turn about the frames' z axis.
        btMatrix3x3 toZ(0, 0, 1, 1, 0, 0, 0, 1, 0);  // new x, y, z = old y, z, x
        btTransform za(frameA.getBasis() * toZ, frameA.getOrigin()),
            zb(frameB.getBasis() * toZ, frameB.getOrigin());
        auto hinge = std::make_unique<btHingeConstraint>(rbA, rbB, za, zb);
        if (hj->useLimits)
            hinge->setLimit(hj->minLimit * math::Deg2Rad, hj->maxLimit * math::Deg2Rad);
        c = std::move(hinge);
    } else {
        auto six =
            std::make_unique<btGeneric6DofSpring2Constraint>(rbA, rbB, frameA, frameB, RO_XYZ);
        // Equal lower and upper limits lock an axis, so the anchor points stay together.
        six->setLinearLowerLimit(btVector3(0, 0, 0));
        six->setLinearUpperLimit(btVector3(0, 0, 0));
        if (auto* cj = dynamic_cast<const CharacterJoint*>(&j)) {
            // Keeps zero, the pose at build time, inside the twist range: limits of 10 and 40
            // become 0 and 40. Bullet treats a lower limit above the upper one as a free axis.
            float lo = std::min(cj->lowTwistLimit, 0.0f), hi = std::max(cj->highTwistLimit, 0.0f);
            // The middle axis of Bullet's Euler limits cannot pass 90 degrees.
            float s1 = std::clamp(cj->swing1Limit, 0.0f, 89.0f),
                  s2 = std::clamp(cj->swing2Limit, 0.0f, 180.0f);
            six->setAngularLowerLimit(btVector3(lo, -s1, -s2) * math::Deg2Rad);
            six->setAngularUpperLimit(btVector3(hi, s1, s2) * math::Deg2Rad);
        } else {
            six->setAngularLowerLimit(btVector3(0, 0, 0));
            six->setAngularUpperLimit(btVector3(0, 0, 0));
        }
        c = std::move(six);
    }
    c->setJointFeedback(&s.feedback);
    c->enableFeedback(true);
    // The second argument turns collisions between the linked bodies off, hence the negation.
    world.addConstraint(c.get(), !j.enableCollision);
    s.constraint = std::move(c);
    s.dirty = false;
    s.builtBody = own;
    s.builtConnected = other;
    s.builtBodyVersion = own->State().version;
    s.builtConnectedVersion = other ? other->State().version : 0;
    s.builtKey = key;
    // A sleeping body would not respond to the new constraint until something else woke it.
    rbA.activate(true);
    if (other)
        rbB.activate(true);
}

}  // namespace sd::detail
