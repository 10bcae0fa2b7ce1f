// Rigid bodies: built from their component and colliders, kept in step with their transform.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd::detail {

namespace {
// The tolerance applies to each component separately. A NaN fails the comparison and so counts as
// a difference.
bool Near(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-6f)));
}
// Compares components, not rotations: q and -q turn an object the same way but are reported as
// different.
bool Near(const Quat& a, const Quat& b) {
    Vec4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    return glm::all(glm::lessThan(glm::abs(d), Vec4(1e-6f)));
}

}  // namespace

// Builds the compound, mass, flags and pose anew from the component and its attached colliders.
// The body is out of the Bullet world while this happens and goes back in at the end, so pairs and
// contacts made with the old shape are not carried over. It relies on each collider's shape,
// volume and isChild already being current.
void WorldState::RebuildBody(Rigidbody& b) {
    auto& s = b.State();
    btRigidBody& rb = *s.body;
    if (s.inWorld) {
        DropJointsUsing(b);
        world.removeRigidBody(&rb);
        s.inWorld = false;
    }
    // Triggers are attached but are not children, so they add neither shape nor mass. The order
    // matters: children[i] must stay the compound's child i, which SyncBody and DetachChild depend
    // on.
    s.children.clear();
    for (Collider* c : s.attached)
        if (c->State().isChild)
            s.children.push_back(c);

    float mass = b.mass;
    // Written as a negated test so that NaN is caught along with zero and negative values;
    // isfinite catches infinity.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        if (!s.warnedMass)
            log::Warning("Rigidbody on '{}': mass {} must be above 0; using 1 kg",
                         b.gameObject()->Path(), b.mass);
        s.warnedMass = true;
        mass = 1.0f;
    }
    const btTransform bodyPose = RigidPose(*b.transform());
    auto compound = std::make_unique<btCompoundShape>();
    std::vector<btScalar> masses;
    float totalVolume = 0.0f;
    // The floor keeps the total above zero, so colliders without volume can still share the mass
    // without a division by zero.
    for (Collider* c : s.children) totalVolume += std::max(c->State().volume, 1e-9f);
    for (Collider* c : s.children) {
        auto& cs = c->State();
        cs.localInBody = bodyPose.inverse() * ColliderWorldPose(*c);
        compound->addChildShape(cs.localInBody, cs.shape.get());
        // Mass is shared out by volume: a 10 kg body with volumes 1 and 3 gives its children 2.5
        // kg and 7.5 kg.
        masses.push_back(mass * std::max(cs.volume, 1e-9f) / totalVolume);
    }
    btVector3 inertia(0, 0, 0);
    s.principal.setIdentity();
    if (!b.isKinematic) {
        if (!s.children.empty()) {
            compound->calculatePrincipalAxisTransform(masses.data(), s.principal, inertia);
            // Keep the frame's axes: only the centre moves, the tensor's diagonal is close enough
            // for the game's boxes and capsules.
            btMatrix3x3 rot = s.principal.getBasis();
            s.principal.setBasis(btMatrix3x3::getIdentity());
            // Turns the principal moments back into the body's own axes (R * D * R transposed).
            // The diagonal is kept and the off-diagonal terms are dropped.
            btMatrix3x3 tensor =
                rot * btMatrix3x3(inertia.x(), 0, 0, 0, inertia.y(), 0, 0, 0, inertia.z()) *
                rot.transpose();
            inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
            // Bullet takes a body's origin as its centre of mass, so the children are shifted
            // until that centre lies at the compound's origin. The bounds are recalculated once
            // after the loop instead of per child.
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                compound->updateChildTransform(
                    i,
                    s.principal.inverse() *
                        s.children[static_cast<std::size_t>(i)]->State().localInBody,
                    false);
            compound->recalculateLocalAabb();
        } else {
            // With no colliders there is nothing to derive inertia from. A ball has 2/5 * m * r^2,
            // which for r = 0.5 is 0.1 * m, so 10 kg gives 1 kg*m^2 per axis.
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a solid ball of 0.5 m
        }
        // Bullet reads a zero moment as infinite resistance to turning about that axis, so a tiny
        // floor keeps the body able to rotate.
        inertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
    }
    // The body is pointed at the new compound before the move below frees the old one.
    rb.setCollisionShape(compound.get());
    s.compound = std::move(compound);

    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.isKinematic) {
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setMassProps(mass, inertia);
        rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet's plain setActivationState does not leave DISABLE_DEACTIVATION, so a body that
        // was kinematic a moment ago needs the forced call to be able to sleep again.
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0.0f);
    }
    rb.updateInertiaTensor();
    if (!s.children.empty()) {
        const PhysicsMaterial& m = s.children[0]->materialInUse();
        rb.setFriction(std::max(m.dynamicFriction, m.staticFriction));
        rb.setRestitution(m.bounciness);
    }
    // Unity-style drag (v *= 1 / (1 + drag dt)) as Bullet's per-second damping.
    auto damping = [](float drag) {
        // Bullet scales velocity by (1 - damping)^dt, so this value gives exp(-drag * dt). Drag 1
        // becomes about 0.632, drag 0 stays 0, and negative drag counts as 0.
        return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f);
    };
    rb.setDamping(damping(b.drag), damping(b.angularDrag));
    int cons = static_cast<int>(b.constraints);
    // The masks are the RigidbodyConstraints bits. FreezePositionY alone (4) gives the factor (1,
    // 0, 1).
    rb.setLinearFactor(
        btVector3((cons & 2) ? 0.f : 1.f, (cons & 4) ? 0.f : 1.f, (cons & 8) ? 0.f : 1.f));
    rb.setAngularFactor(
        btVector3((cons & 16) ? 0.f : 1.f, (cons & 32) ? 0.f : 1.f, (cons & 64) ? 0.f : 1.f));
    if (b.collisionDetectionMode != CollisionDetectionMode::Discrete && !s.children.empty()) {
        btVector3 lo, hi;
        s.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = hi - lo;
        // A body whose smallest side is 0.2 m is swept once it moves more than 0.1 m in a step,
        // using a sphere of radius 0.08 m. The 0.01 floor keeps flat shapes from getting a zero
        // threshold, which Bullet takes as sweeping switched off.
        float smallest = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        rb.setCcdMotionThreshold(0.5f * smallest);
        rb.setCcdSweptSphereRadius(0.4f * smallest);
    } else {
        rb.setCcdMotionThreshold(0.0f);
    }
    btTransform world0 = bodyPose * s.principal;
    // Read before the pose is overwritten. A kinematic body keeps it as the interpolation start,
    // so a rebuild in mid-movement does not lose the velocity Bullet derives from the two poses.
    // On the first build there is no earlier pose to use.
    btTransform previous = rb.getWorldTransform();
    rb.setWorldTransform(world0);
    rb.setInterpolationWorldTransform(s.havePose && b.isKinematic ? previous : world0);
    s.lastPosition = b.transform()->position();
    s.lastRotation = b.transform()->rotation();
    s.havePose = true;

    s.owner = Owner{.collider = nullptr,
                    .body = &b,
                    .trigger = false,
                    .dynamic = !b.isKinematic,
                    .layer = b.gameObject()->layer};
    rb.setUserPointer(&s.owner);
    // Must be set before addRigidBody, which otherwise gives a dynamic body the world's gravity.
    if (b.useGravity)
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&rb);
    rb.setGravity(b.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    s.inWorld = true;
    s.dirty = false;
    ++s.version;
    // Remembers what was built so that SyncBody can spot edits to the plain fields. The mass is
    // stored as written, not as the 1 kg replacement, so a mass of 0 does not cause a rebuild at
    // every sync.
    s.appliedMass = b.mass;
    s.appliedKinematic = b.isKinematic;
    s.appliedGravity = b.useGravity;
    s.appliedConstraints = cons;
    s.appliedDrag = b.drag;
    s.appliedAngularDrag = b.angularDrag;
    s.appliedCcd = static_cast<int>(b.collisionDetectionMode);
}

// Brings the Bullet body up to date with its component. A changed setting or layer leads to a full
// rebuild; otherwise the pose and the children's local poses are adjusted in place.
void WorldState::SyncBody(Rigidbody& b) {
    auto& s = b.State();
    if (s.appliedMass != b.mass || s.appliedKinematic != b.isKinematic ||
        s.appliedGravity != b.useGravity ||
        s.appliedConstraints != static_cast<int>(b.constraints) || s.appliedDrag != b.drag ||
        s.appliedAngularDrag != b.angularDrag ||
        s.appliedCcd != static_cast<int>(b.collisionDetectionMode) ||
        s.owner.layer != b.gameObject()->layer) {
        // A newly assigned mass earns its own warning if it is bad too.
        if (s.appliedMass != b.mass)
            s.warnedMass = false;
        s.dirty = true;
    }
    if (s.dirty) {
        RebuildBody(b);
        return;
    }
    btRigidBody& rb = *s.body;
    const Transform& t = *b.transform();
    Vec3 p = t.position();
    Quat r = t.rotation();
    bool moved = false;
    if (b.isKinematic) {
        // Bullet works out the kinematic velocity from the last pose to this one, so dynamic
        // bodies in the way get pushed.
        rb.setWorldTransform(MakeTransform(p, r) * s.principal);
        // Set even when the pose is the same, so the bounds are refreshed at every sync of a
        // kinematic body.
        moved = true;
    } else if (!Near(p, s.lastPosition) || !Near(r, s.lastRotation)) {
        // The transform was changed from outside the simulation, so this is a teleport. Setting
        // the interpolation pose too stops Bullet from blending from the old place, and a sleeping
        // body is woken to react to its new surroundings.
        btTransform w = MakeTransform(p, r) * s.principal;
        rb.setWorldTransform(w);
        rb.setInterpolationWorldTransform(w);
        rb.activate(true);
        moved = true;
    }
    s.lastPosition = p;
    s.lastRotation = r;
    // Colliders on child objects follow their own local pose.
    const btTransform bodyPose = MakeTransform(p, r);
    for (std::size_t i = 0; i < s.children.size(); ++i) {
        Collider* c = s.children[i];
        if (c->gameObject() == b.gameObject())
            continue;
        btTransform local = bodyPose.inverse() * ColliderWorldPose(*c);
        auto& cs = c->State();
        if (!(local == cs.localInBody)) {
            btVector3 d = local.getOrigin() - cs.localInBody.getOrigin();
            btMatrix3x3 r0 = local.getBasis(), r1 = cs.localInBody.getBasis();
            float turn = 0.0f;
            // Largest squared difference between matching rows of the two rotations. Both limits
            // below are squares, so 1e-12 means a difference of 1e-6. A smaller change leaves
            // localInBody alone, so slow drift adds up until it passes the limit.
            for (int k = 0; k < 3; ++k) turn = std::max(turn, (r0[k] - r1[k]).length2());
            if (d.length2() > 1e-12f || turn > 1e-12f) {
                cs.localInBody = local;
                s.compound->updateChildTransform(static_cast<int>(i), s.principal.inverse() * local,
                                                 true);
                moved = true;
            }
        }
    }
    if (moved)
        world.updateSingleAabb(&rb);
}

// Takes the body out of the world and lets go of its colliders, leaving no collider state pointing
// at it. The lists are cleared after the loop instead of calling SetBody per collider, which would
// erase from attached while it is being walked.
void WorldState::RemoveBody(Rigidbody& b) {
    auto& s = b.State();
    DropJointsUsing(b);
    if (s.inWorld)
        world.removeRigidBody(s.body.get());
    s.inWorld = false;
    s.dirty = true;
    structureDirty = true;
    for (Collider* c : s.attached) {
        auto& cs = c->State();
        // Leave the compound; the next sync makes the collider static or moves it to the next
        // body up.
        if (cs.object) {
            // An attached collider with its own object is a trigger, and that object's owner
            // record names this body. Dropping the object makes the next sync create one with the
            // right owner.
            world.removeCollisionObject(cs.object.get());
            cs.object.reset();
        }
        cs.body = nullptr;
        cs.isChild = false;
        cs.dirty = true;
    }
    s.attached.clear();
    s.children.clear();
}

}  // namespace sd::detail
