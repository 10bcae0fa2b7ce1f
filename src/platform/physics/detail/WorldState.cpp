// The Bullet world behind the physics components: its pair filter, the material mix of two
// touching surfaces, and taking every component's Bullet objects out when it goes.
#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd {

namespace {

const PhysicsMaterial& MaterialOfWrapper(const btCollisionObjectWrapper* w) {
    static const PhysicsMaterial fallback;
    auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer());
    if (!c)
        c = static_cast<Collider*>(w->getCollisionObject()->getCollisionShape()->getUserPointer());
    return c ? c->materialInUse() : fallback;
}

// Surfaces in contact grip and bounce by the average of their two materials.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const PhysicsMaterial& m0 = MaterialOfWrapper(w0);
    const PhysicsMaterial& m1 = MaterialOfWrapper(w1);
    float f0 = std::max(m0.dynamicFriction, m0.staticFriction);
    float f1 = std::max(m1.dynamicFriction, m1.staticFriction);
    cp.m_combinedFriction = 0.5f * (f0 + f1);
    cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
    return true;
}

bool LayersCollide(int a, int b) {
    const auto& s = detail::PhysicsSettings();
    if (a < 0 || a > 31 || b < 0 || b > 31)
        return true;
    return (s.collides[static_cast<std::size_t>(a)] >> b) & 1u;
}

}  // namespace

namespace detail {

btTransform RigidPose(const Transform& t) {
    return MakeTransform(t.position(), t.rotation());
}

btTransform ColliderWorldPose(const Collider& c) {
    const Transform& t = *c.transform();
    Vec3 offset = c.centre * t.lossyScale();
    return MakeTransform(t.position() + t.rotation() * offset, t.rotation());
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* w0 = o0 ? static_cast<Owner*>(o0->getUserPointer()) : nullptr;
    auto* w1 = o1 ? static_cast<Owner*>(o1->getUserPointer()) : nullptr;
    if (!w0 || !w1)
        return true;  // a query object; the query filters itself
    if (w0->body && w0->body == w1->body)
        return false;
    if (!LayersCollide(w0->layer, w1->layer))
        return false;
    if (w0->trigger || w1->trigger)
        return w0->body || w1->body;
    return w0->dynamic || w1->dynamic;
}

BodyState::BodyState() {
    compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound.get());
    body = std::make_unique<btRigidBody>(info);
}

WorldState::WorldState() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders keep their broadphase boxes from step to step; the sync redoes the box
    // of one it moves, the step those of the bodies.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(ToBt(PhysicsSettings().gravity));
    gContactAddedCallback = CombineMaterials;
    // Room for a busy fight's contacts from the start, so the lists do not grow mid-fight.
    touches.reserve(256);
    touchPoints.reserve(1024);
    groups.reserve(256);
    pairs.reserve(256);
    nextPairs.reserve(256);
}

WorldState::~WorldState() {
    // Components may outlive the world (a test's scenes unload after it); take their Bullet
    // objects out so nothing points into a dead world.
    for (Joint* j : joints) {
        auto& s = j->State();
        if (s.constraint)
            world.removeConstraint(s.constraint.get());
        s.constraint.reset();
        s.registered = false;
    }
    for (Collider* c : colliders) {
        auto& s = c->State();
        if (s.object)
            world.removeCollisionObject(s.object.get());
        s.object.reset();
        s.registered = false;
        s.body = nullptr;
        s.isChild = false;
    }
    for (Rigidbody* b : bodies) {
        auto& s = b->State();
        if (s.inWorld)
            world.removeRigidBody(s.body.get());
        s.inWorld = false;
        s.registered = false;
        s.attached.clear();
        s.children.clear();
    }
    if (gContactAddedCallback == CombineMaterials)
        gContactAddedCallback = nullptr;
}

Collider* WorldState::Resolve(const btCollisionObject* object, int index) const {
    auto* w = object ? static_cast<Owner*>(object->getUserPointer()) : nullptr;
    if (!w)
        return nullptr;
    if (w->collider)
        return w->collider;
    if (!w->body)
        return nullptr;
    const auto& children = w->body->State().children;
    if (index < 0 || index >= static_cast<int>(children.size()))
        return children.empty() ? nullptr : children[0];
    return children[static_cast<std::size_t>(index)];
}

}  // namespace detail

}  // namespace sd
