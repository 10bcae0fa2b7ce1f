// The physics world: keeps Bullet in step with the scene and turns its contacts into events.
//
// Index:  [settings sync]  [shapes]  [bodies]  [joints]  [step]  [contacts and events]
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btGeometryUtil.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/ConvexHull.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd {

namespace {
PhysicsWorld* gCurrent = nullptr;

// Contacts closer than this count as touching for collision events (Bullet keeps points a
// little before the surfaces meet); triggers need a real overlap.
constexpr float kTouchDistance = 0.005f;

bool Near(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-6f)));
}
bool Near(const Quat& a, const Quat& b) {
    Vec4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    return glm::all(glm::lessThan(glm::abs(d), Vec4(1e-6f)));
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const PhysicsMaterial& MaterialOfWrapper(const btCollisionObjectWrapper* w) {
    static const PhysicsMaterial fallback;
    auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer());
    if (!c)
        c = static_cast<Collider*>(w->getCollisionObject()->getCollisionShape()->getUserPointer());
    return c ? c->material() : fallback;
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
    world.setGravity(ToBt(PhysicsSettings().gravity));
    gContactAddedCallback = CombineMaterials;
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
    }
    for (Rigidbody* b : bodies) {
        auto& s = b->State();
        if (s.inWorld)
            world.removeRigidBody(s.body.get());
        s.inWorld = false;
        s.registered = false;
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

// ---------------------------------------------------------------------------------------------
// [shapes]

bool WorldState::BuildShape(Collider& c, const ShapeDesc& d, const Vec3& scale, bool asConvex) {
    auto& s = c.State();
    s.shape.reset();
    s.meshArray.reset();
    s.volume = 0.0f;
    const std::string path = c.gameObject()->Path();
    const float maxScale = std::max({scale.x, scale.y, scale.z});
    switch (d.kind) {
        case ShapeDesc::Kind::None:
            return false;
        case ShapeDesc::Kind::Box: {
            Vec3 size = d.size * scale;
            if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !Finite(size)) {
                log::Warning(
                    "BoxCollider on '{}': size ({}, {}, {}) must be above 0 on every axis; it has "
                    "no shape",
                    path, d.size.x, d.size.y, d.size.z);
                return false;
            }
            auto box = std::make_unique<btBoxShape>(ToBt(size * 0.5f));
            // Thin boxes need a thin margin, or Bullet rounds them into pillows.
            box->setMargin(std::min(0.04f, 0.2f * std::min({size.x, size.y, size.z})));
            s.shape = std::move(box);
            s.volume = size.x * size.y * size.z;
            return true;
        }
        case ShapeDesc::Kind::Sphere: {
            float r = d.radius * maxScale;
            if (!(r > 0.0f) || !std::isfinite(r)) {
                log::Warning("SphereCollider on '{}': radius {} must be above 0; it has no shape",
                             path, d.radius);
                return false;
            }
            s.shape = std::make_unique<btSphereShape>(r);
            s.volume = 4.18879f * r * r * r;
            return true;
        }
        case ShapeDesc::Kind::Capsule: {
            int dir = d.direction;
            if (dir < 0 || dir > 2) {
                log::Warning("CapsuleCollider on '{}': direction {} is not 0, 1 or 2; using 1 (Y)",
                             path, dir);
                dir = 1;
            }
            float axisScale = scale[dir];
            float sideScale = std::max(scale[(dir + 1) % 3], scale[(dir + 2) % 3]);
            float r = d.radius * sideScale;
            float h = d.height * axisScale;
            if (!(r > 0.0f) || !(h > 0.0f) || !std::isfinite(r) || !std::isfinite(h)) {
                log::Warning(
                    "CapsuleCollider on '{}': radius {} and height {} must be above 0; it has no "
                    "shape",
                    path, d.radius, d.height);
                return false;
            }
            float cylinder = std::max(0.0f, h - 2.0f * r);
            if (dir == 0)
                s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (dir == 1)
                s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            s.volume = 3.14159f * r * r * cylinder + 4.18879f * r * r * r;
            return true;
        }
        case ShapeDesc::Kind::ConvexPoints:
        case ShapeDesc::Kind::TriangleMesh: {
            std::vector<Vec3> pts;
            if (d.points) {
                pts.reserve(d.points->size());
                for (const Vec3& p : *d.points) pts.push_back(p * scale);
            }
            if (d.kind == ShapeDesc::Kind::TriangleMesh && !asConvex) {
                const auto& tris = d.triangles ? *d.triangles : std::vector<int>{};
                bool ok = !tris.empty() && tris.size() % 3 == 0 && !pts.empty();
                for (int i : tris) ok = ok && i >= 0 && i < static_cast<int>(pts.size());
                if (!ok) {
                    log::Warning(
                        "MeshCollider on '{}': the triangle list is empty or points outside the {} "
                        "vertices; "
                        "it has no shape",
                        path, pts.size());
                    return false;
                }
                s.meshVertices.clear();
                for (const Vec3& p : pts)
                    s.meshVertices.insert(s.meshVertices.end(), {p.x, p.y, p.z});
                s.meshIndices = tris;
                s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(tris.size() / 3), s.meshIndices.data(),
                    3 * static_cast<int>(sizeof(int)), static_cast<int>(pts.size()),
                    s.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
                s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
                return true;
            }
            ConvexHull hull = BuildConvexHull(pts);
            if (!hull.valid) {
                log::Warning("MeshCollider on '{}': {}; it has no shape", path, hull.error);
                return false;
            }
            // Bullet pads a hull by its margin; pull the faces in by that much so a hull of a box
            // rests where a box collider of the same size would.
            Vec3 lo = hull.points[0], hi = hull.points[0];
            for (const Vec3& p : hull.points) lo = glm::min(lo, p), hi = glm::max(hi, p);
            Vec3 ext = hi - lo;
            float margin = std::min(0.02f, 0.1f * std::min({ext.x, ext.y, ext.z}));
            btAlignedObjectArray<btVector3> planes, verts;
            for (const Vec4& pl : hull.planes) planes.push_back(btVector3(pl.x, pl.y, pl.z));
            for (int i = 0; i < planes.size(); ++i)
                planes[i][3] = hull.planes[static_cast<std::size_t>(i)].w + margin;
            btGeometryUtil::getVerticesFromPlaneEquations(planes, verts);
            auto shape = std::make_unique<btConvexHullShape>();
            if (verts.size() >= 4) {
                for (int i = 0; i < verts.size(); ++i) shape->addPoint(verts[i], false);
                shape->setMargin(margin);
            } else {
                for (const Vec3& p : hull.points) shape->addPoint(ToBt(p), false);
                shape->setMargin(0.001f);
            }
            shape->recalcLocalAabb();
            s.shape = std::move(shape);
            s.volume = std::max(ext.x * ext.y * ext.z, 1e-9f);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// [settings sync]

void WorldState::AddStandalone(Collider& c) {
    auto& s = c.State();
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.owner = Owner{.collider = &c,
                    .body = s.body,
                    .trigger = c.isTrigger,
                    .dynamic = false,
                    .layer = c.gameObject()->layer};
    s.object->setUserPointer(&s.owner);
    int flags = 0;
    if (c.isTrigger) {
        flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
        s.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags =
            btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    }
    s.object->setCollisionFlags(flags);
    const PhysicsMaterial& m = c.material();
    s.object->setFriction(std::max(m.dynamicFriction, m.staticFriction));
    s.object->setRestitution(m.bounciness);
    s.lastPose = ColliderWorldPose(c);
    s.object->setWorldTransform(s.lastPose);
    world.addCollisionObject(s.object.get());
    s.builtTrigger = c.isTrigger;
}

// Takes a collider's shape out of its body's compound at once, before the shape is freed; the
// body is rebuilt at the next sync.
static void DetachChild(Collider& c) {
    auto& s = c.State();
    if (!s.isChild || !s.body)
        return;
    auto& bs = s.body->State();
    auto it = std::find(bs.children.begin(), bs.children.end(), &c);
    if (it != bs.children.end()) {
        // Bullet removes by swapping the last child in; keep our list in the same order.
        auto index = static_cast<int>(it - bs.children.begin());
        if (index < bs.compound->getNumChildShapes())
            bs.compound->removeChildShapeByIndex(index);
        std::iter_swap(it, bs.children.end() - 1);
        bs.children.pop_back();
    }
    bs.dirty = true;
}

void WorldState::RemoveCollider(Collider& c) {
    auto& s = c.State();
    if (s.object) {
        world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    DetachChild(c);
    s.isChild = false;
    s.body = nullptr;
}

void WorldState::SyncCollider(Collider& c) {
    auto& s = c.State();
    Rigidbody* want = c.gameObject()->GetComponentInParent<Rigidbody>();
    if (want && !want->State().registered)
        want = nullptr;
    Vec3 scale = glm::abs(c.transform()->lossyScale());
    ShapeDesc d = c.Describe();
    bool asConvex = d.kind == ShapeDesc::Kind::TriangleMesh && want;
    // Everything the built shape depends on; a change to any of it rebuilds the shape.
    std::array<float, 9> key{d.size.x, d.size.y, d.size.z,
                             d.radius, d.height, static_cast<float>(d.direction),
                             scale.x,  scale.y,  scale.z};
    bool shapeChanged = false;
    if (!s.built || s.builtKind != d.kind || s.builtKey != key ||
        s.builtMeshVersion != d.meshVersion || s.builtAsConvex != asConvex) {
        if (asConvex && !s.builtAsConvex)
            log::Warning("MeshCollider on '{}': a triangle mesh on a body uses its convex hull",
                         c.gameObject()->Path());
        DetachChild(c);
        s.isChild = false;
        if (s.object) {
            world.removeCollisionObject(s.object.get());
            s.object.reset();
        }
        BuildShape(c, d, scale, asConvex);
        if (s.shape)
            s.shape->setUserPointer(&c);
        s.built = true;
        s.builtKind = d.kind;
        s.builtKey = key;
        s.builtMeshVersion = d.meshVersion;
        s.builtAsConvex = asConvex;
        shapeChanged = true;
    }
    bool wantChild = want && !c.isTrigger && s.shape;
    bool wantStandalone = s.shape && !wantChild;
    if (shapeChanged || want != s.body || wantChild != s.isChild ||
        (s.object && s.builtTrigger != c.isTrigger) || (wantStandalone && !s.object)) {
        if (s.object) {
            world.removeCollisionObject(s.object.get());
            s.object.reset();
        }
        DetachChild(c);
        s.body = want;
        s.isChild = wantChild;
        if (wantChild)
            want->State().dirty = true;
        if (wantStandalone)
            AddStandalone(c);
    }
    if (s.object) {
        if (s.owner.layer != c.gameObject()->layer) {
            // Pairs are filtered when they form; a new layer needs fresh pairs.
            world.removeCollisionObject(s.object.get());
            s.owner.layer = c.gameObject()->layer;
            world.addCollisionObject(s.object.get());
        }
        btTransform pose = ColliderWorldPose(c);
        if (!(pose == s.lastPose)) {
            s.object->setWorldTransform(pose);
            s.lastPose = pose;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// [bodies]

void WorldState::RebuildBody(Rigidbody& b) {
    auto& s = b.State();
    btRigidBody& rb = *s.body;
    if (s.inWorld) {
        DropJointsUsing(b);
        world.removeRigidBody(&rb);
        s.inWorld = false;
    }
    s.children.clear();
    for (Collider* c : colliders)
        if (c->State().isChild && c->State().body == &b)
            s.children.push_back(c);

    float mass = b.mass;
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
    for (Collider* c : s.children) totalVolume += std::max(c->State().volume, 1e-9f);
    for (Collider* c : s.children) {
        auto& cs = c->State();
        cs.localInBody = bodyPose.inverse() * ColliderWorldPose(*c);
        compound->addChildShape(cs.localInBody, cs.shape.get());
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
            btMatrix3x3 tensor =
                rot * btMatrix3x3(inertia.x(), 0, 0, 0, inertia.y(), 0, 0, 0, inertia.z()) *
                rot.transpose();
            inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                compound->updateChildTransform(
                    i,
                    s.principal.inverse() *
                        s.children[static_cast<std::size_t>(i)]->State().localInBody,
                    false);
            compound->recalculateLocalAabb();
        } else {
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a solid ball of 0.5 m
        }
        inertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
    }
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
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0.0f);
    }
    rb.updateInertiaTensor();
    if (!s.children.empty()) {
        const PhysicsMaterial& m = s.children[0]->material();
        rb.setFriction(std::max(m.dynamicFriction, m.staticFriction));
        rb.setRestitution(m.bounciness);
    }
    // Unity-style drag (v *= 1 / (1 + drag dt)) as Bullet's per-second damping.
    auto damping = [](float drag) {
        return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f);
    };
    rb.setDamping(damping(b.drag), damping(b.angularDrag));
    int cons = static_cast<int>(b.constraints);
    rb.setLinearFactor(
        btVector3((cons & 2) ? 0.f : 1.f, (cons & 4) ? 0.f : 1.f, (cons & 8) ? 0.f : 1.f));
    rb.setAngularFactor(
        btVector3((cons & 16) ? 0.f : 1.f, (cons & 32) ? 0.f : 1.f, (cons & 64) ? 0.f : 1.f));
    if (b.collisionDetectionMode != CollisionDetectionMode::Discrete && !s.children.empty()) {
        btVector3 lo, hi;
        s.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = hi - lo;
        float smallest = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        rb.setCcdMotionThreshold(0.5f * smallest);
        rb.setCcdSweptSphereRadius(0.4f * smallest);
    } else {
        rb.setCcdMotionThreshold(0.0f);
    }
    btTransform world0 = bodyPose * s.principal;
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
    if (b.useGravity)
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&rb);
    rb.setGravity(b.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    s.inWorld = true;
    s.dirty = false;
    ++s.version;
    s.appliedMass = b.mass;
    s.appliedKinematic = b.isKinematic;
    s.appliedGravity = b.useGravity;
    s.appliedConstraints = cons;
    s.appliedDrag = b.drag;
    s.appliedAngularDrag = b.angularDrag;
    s.appliedCcd = static_cast<int>(b.collisionDetectionMode);
}

void WorldState::SyncBody(Rigidbody& b) {
    auto& s = b.State();
    if (s.appliedMass != b.mass || s.appliedKinematic != b.isKinematic ||
        s.appliedGravity != b.useGravity ||
        s.appliedConstraints != static_cast<int>(b.constraints) || s.appliedDrag != b.drag ||
        s.appliedAngularDrag != b.angularDrag ||
        s.appliedCcd != static_cast<int>(b.collisionDetectionMode) ||
        s.owner.layer != b.gameObject()->layer) {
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
    if (b.isKinematic) {
        // Bullet works out the kinematic velocity from the last pose to this one, so dynamic
        // bodies in the way get pushed.
        rb.setWorldTransform(MakeTransform(p, r) * s.principal);
    } else if (!Near(p, s.lastPosition) || !Near(r, s.lastRotation)) {
        btTransform w = MakeTransform(p, r) * s.principal;
        rb.setWorldTransform(w);
        rb.setInterpolationWorldTransform(w);
        rb.activate(true);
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
            for (int k = 0; k < 3; ++k) turn = std::max(turn, (r0[k] - r1[k]).length2());
            if (d.length2() > 1e-12f || turn > 1e-12f) {
                cs.localInBody = local;
                s.compound->updateChildTransform(static_cast<int>(i), s.principal.inverse() * local,
                                                 true);
            }
        }
    }
}

void WorldState::RemoveBody(Rigidbody& b) {
    auto& s = b.State();
    DropJointsUsing(b);
    if (s.inWorld)
        world.removeRigidBody(s.body.get());
    s.inWorld = false;
    s.dirty = true;
    for (Collider* c : colliders) {
        auto& cs = c->State();
        if (cs.body == &b) {
            // Leave the compound; the next sync makes the collider static or moves it to the
            // next body up.
            if (cs.object) {
                world.removeCollisionObject(cs.object.get());
                cs.object.reset();
            }
            cs.body = nullptr;
            cs.isChild = false;
        }
    }
    s.children.clear();
}

// ---------------------------------------------------------------------------------------------
// [joints]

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
std::vector<float> JointKey(const Joint& j, Rigidbody* connected) {
    std::vector<float> k{j.anchor.x,
                         j.anchor.y,
                         j.anchor.z,
                         j.axis.x,
                         j.axis.y,
                         j.axis.z,
                         j.enableCollision ? 1.0f : 0.0f,
                         connected ? 1.0f : 0.0f};
    if (auto* cj = dynamic_cast<const CharacterJoint*>(&j))
        k.insert(k.end(), {cj->swingAxis.x, cj->swingAxis.y, cj->swingAxis.z, cj->lowTwistLimit,
                           cj->highTwistLimit, cj->swing1Limit, cj->swing2Limit});
    if (auto* hj = dynamic_cast<const HingeJoint*>(&j))
        k.insert(k.end(), {hj->useLimits ? 1.0f : 0.0f, hj->minLimit, hj->maxLimit});
    return k;
}

// An orthonormal frame with x along `x` and y as close to `y` as it can be.
btMatrix3x3 Frame(const Vec3& x, const Vec3& y) {
    Vec3 ax = math::Normalize(x);
    if (glm::length(ax) < 0.5f)
        ax = math::Right;
    Vec3 ay = y - ax * glm::dot(ax, y);
    if (glm::length(ay) < 1e-4f)
        ay = std::abs(ax.y) < 0.9f ? math::Up : math::Forward, ay = ay - ax * glm::dot(ax, ay);
    ay = glm::normalize(ay);
    Vec3 az = glm::cross(ax, ay);
    return btMatrix3x3(ax.x, ay.x, az.x, ax.y, ay.y, az.y, ax.z, ay.z, az.z);
}
}  // namespace

void WorldState::SyncJoint(Joint& j) {
    auto& s = j.State();
    if (s.broken)
        return;
    Rigidbody* own = j.gameObject()->GetComponent<Rigidbody>();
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
        j.connectedBody.Reset();
    }
    Rigidbody* other = j.connectedBody.Get();
    if (other == own)
        other = nullptr;
    if (other && !other->State().inWorld)
        other = nullptr;  // an inactive body: hold to the world meanwhile
    std::vector<float> key = JointKey(j, other);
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
        six->setLinearLowerLimit(btVector3(0, 0, 0));
        six->setLinearUpperLimit(btVector3(0, 0, 0));
        if (auto* cj = dynamic_cast<const CharacterJoint*>(&j)) {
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
    world.addConstraint(c.get(), !j.enableCollision);
    s.constraint = std::move(c);
    s.dirty = false;
    s.builtBody = own;
    s.builtConnected = other;
    s.builtBodyVersion = own->State().version;
    s.builtConnectedVersion = other ? other->State().version : 0;
    s.builtKey = std::move(key);
    rbA.activate(true);
    if (other)
        rbB.activate(true);
}

// ---------------------------------------------------------------------------------------------
// [step]

void WorldState::Sync() {
    for (Collider* c : colliders) SyncCollider(*c);
    for (Rigidbody* b : bodies) SyncBody(*b);
    for (Joint* j : joints) SyncJoint(*j);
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
    if (dt > 0.0f)
        world.stepSimulation(dt, 0, dt);

    // Dynamic bodies write their poses back, parents first, so that a parent's move does not
    // carry off a child body that has already written its own pose.
    std::vector<std::pair<int, Rigidbody*>> moved;
    for (Rigidbody* b : bodies) {
        auto& s = b->State();
        if (!s.inWorld || b->isKinematic || !s.body->isActive())
            continue;
        int depth = 0;
        for (const Transform* t = b->transform()->parent(); t; t = t->parent()) ++depth;
        moved.emplace_back(depth, b);
    }
    std::stable_sort(moved.begin(), moved.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : moved) {
        auto& s = b->State();
        btTransform pose = s.body->getWorldTransform() * s.principal.inverse();
        Transform& t = *b->transform();
        t.SetPositionAndRotation(FromBt(pose.getOrigin()),
                                 glm::normalize(FromBt(pose.getRotation())));
        s.lastPosition = t.position();
        s.lastRotation = t.rotation();
    }

    // Joints: what they carried, and which broke.
    std::vector<std::pair<Ref<Joint>, float>> broken;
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
            broken.emplace_back(Ref<Joint>(j), f);
        }
    }

    std::vector<std::function<void()>> events;
    CollectContacts(events);
    stepping = false;
    for (auto& e : events) e();
    for (auto& [ref, force] : broken) {
        Joint* j = ref.Get();
        if (!j)
            continue;
        std::vector<Ref<Component>> receivers;
        for (auto& comp : j->gameObject()->Components()) receivers.emplace_back(comp.get());
        for (auto& r : receivers)
            if (auto* l = dynamic_cast<JointBreakListener*>(r.Get()))
                l->OnJointBreak(*j, force);
        Object::Destroy(j);
    }
}

// ---------------------------------------------------------------------------------------------
// [contacts and events]

namespace {

enum class EventKind {
    CollisionEnter,
    CollisionStay,
    CollisionExit,
    TriggerEnter,
    TriggerStay,
    TriggerExit
};

// Every enabled component of the collider's object, and of its body's object when that is an
// ancestor, hears about the contact.
std::vector<Ref<Component>> Receivers(Collider& c) {
    std::vector<Ref<Component>> out;
    auto add = [&](GameObject* go) {
        if (!go || !go->activeInHierarchy())
            return;
        for (auto& comp : go->Components()) out.emplace_back(comp.get());
    };
    add(c.gameObject());
    Rigidbody* body = c.State().body;
    if (body && body->gameObject() != c.gameObject())
        add(body->gameObject());
    return out;
}

void Deliver(EventKind kind, Collider& self, Collider& other, const Collision* collision) {
    for (auto& ref : Receivers(self)) {
        Component* comp = ref.Get();
        if (!comp || !comp->IsEnabledSelf() || !comp->gameObject()->activeInHierarchy())
            continue;
        switch (kind) {
            case EventKind::CollisionEnter:
                comp->OnCollisionEnter(*collision);
                break;
            case EventKind::CollisionStay:
                comp->OnCollisionStay(*collision);
                break;
            case EventKind::CollisionExit:
                comp->OnCollisionExit(*collision);
                break;
            case EventKind::TriggerEnter:
                comp->OnTriggerEnter(other);
                break;
            case EventKind::TriggerStay:
                comp->OnTriggerStay(other);
                break;
            case EventKind::TriggerExit:
                comp->OnTriggerExit(other);
                break;
        }
    }
}

Collision MakeCollision(Collider& self, Collider& other, const Vec3& relativeVelocity) {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.State().body;
    col.gameObject = other.gameObject();
    col.transform = other.transform();
    col.thisCollider = &self;
    col.relativeVelocity = relativeVelocity;
    return col;
}

// Queues one event for one side; it is dropped if that side was disabled, re-enabled or
// destroyed by an earlier handler.
std::function<void()> Queue(EventKind kind, Collider& self, Collider& other,
                            std::shared_ptr<Collision> col) {
    Ref<Collider> s(&self), o(&other);
    std::uint32_t gs = self.State().generation, go = other.State().generation;
    return [kind, s, o, gs, go, col] {
        Collider* a = s.Get();
        Collider* b = o.Get();
        if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled())
            return;
        if (a->State().generation != gs || b->State().generation != go)
            return;
        Deliver(kind, *a, *b, col.get());
    };
}

Vec3 PointVelocity(const detail::BodyState* s, const btVector3& p) {
    if (!s)
        return Vec3(0.0f);
    return detail::FromBt(s->preLinear + s->preAngular.cross(p - s->preCentre));
}

}  // namespace

void WorldState::CollectContacts(std::vector<std::function<void()>>& events) {
    struct Touch {
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        std::vector<ContactPoint> points;  // seen from a
        Vec3 impulseA{0.0f};
        Vec3 relativeVelocityA{0.0f};
        bool haveVelocity = false;
    };
    std::map<PairKey, Touch> current;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0)
            continue;
        auto* w0 = static_cast<Owner*>(m->getBody0()->getUserPointer());
        auto* w1 = static_cast<Owner*>(m->getBody1()->getUserPointer());
        if (!w0 || !w1)
            continue;
        bool trigger = w0->trigger || w1->trigger;
        float nearest = std::numeric_limits<float>::max();
        for (int k = 0; k < count; ++k)
            nearest = std::min(nearest, m->getContactPoint(k).getDistance());
        if (trigger ? nearest >= 0.0f : nearest > kTouchDistance)
            continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* c0 = Resolve(m->getBody0(), first.m_index0);
        Collider* c1 = Resolve(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1)
            continue;
        bool swap = c0->GetInstanceID() > c1->GetInstanceID();
        PairKey key{std::min(c0->GetInstanceID(), c1->GetInstanceID()),
                    std::max(c0->GetInstanceID(), c1->GetInstanceID())};
        Touch& t = current[key];
        t.a = swap ? c1 : c0;
        t.b = swap ? c0 : c1;
        t.trigger = trigger;
        if (trigger)
            continue;
        const BodyState* bs0 = w0->body && !w0->collider ? &w0->body->State() : nullptr;
        const BodyState* bs1 = w1->body && !w1->collider ? &w1->body->State() : nullptr;
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            btVector3 mid = 0.5f * (p.getPositionWorldOnA() + p.getPositionWorldOnB());
            // Bullet's normal points from body 1 toward body 0.
            Vec3 normal0 = FromBt(p.m_normalWorldOnB);
            Vec3 normalA = swap ? -normal0 : normal0;
            t.points.push_back(ContactPoint{.point = FromBt(mid),
                                            .normal = normalA,
                                            .separation = p.getDistance(),
                                            .thisCollider = t.a,
                                            .otherCollider = t.b});
            t.impulseA += normalA * p.getAppliedImpulse();
            if (!t.haveVelocity) {
                Vec3 v0 = PointVelocity(bs0, mid), v1 = PointVelocity(bs1, mid);
                t.relativeVelocityA = swap ? v0 - v1 : v1 - v0;
                t.haveVelocity = true;
            }
        }
    }

    auto emit = [&](bool trigger, int phase, Collider& a, Collider& b, const Touch* touch,
                    const Vec3& relA) {
        // phase: 0 enter, 1 stay, 2 exit
        if (trigger) {
            EventKind k = phase == 0   ? EventKind::TriggerEnter
                          : phase == 1 ? EventKind::TriggerStay
                                       : EventKind::TriggerExit;
            events.push_back(Queue(k, a, b, nullptr));
            events.push_back(Queue(k, b, a, nullptr));
            return;
        }
        EventKind k = phase == 0   ? EventKind::CollisionEnter
                      : phase == 1 ? EventKind::CollisionStay
                                   : EventKind::CollisionExit;
        auto ca = std::make_shared<Collision>(MakeCollision(a, b, relA));
        auto cb = std::make_shared<Collision>(MakeCollision(b, a, -relA));
        if (touch) {
            ca->contacts = touch->points;
            ca->impulse = touch->impulseA;
            cb->impulse = -touch->impulseA;
            for (ContactPoint p : touch->points) {
                p.normal = -p.normal;
                std::swap(p.thisCollider, p.otherCollider);
                cb->contacts.push_back(p);
            }
        }
        events.push_back(Queue(k, a, b, ca));
        events.push_back(Queue(k, b, a, cb));
    };

    // Exits first, so a component that loses one contact and gains another hears them in that
    // order.
    for (auto it = pairs.begin(); it != pairs.end();) {
        auto found = current.find(it->first);
        bool same = found != current.end() && found->second.trigger == it->second.trigger;
        if (same) {
            ++it;
            continue;
        }
        Collider* a = it->second.a.Get();
        Collider* b = it->second.b.Get();
        if (a && b)
            emit(it->second.trigger, 2, *a, *b, nullptr, it->second.relativeVelocityA);
        it = pairs.erase(it);
    }
    for (auto& [key, t] : current) {
        auto it = pairs.find(key);
        int phase = it == pairs.end() ? 0 : 1;
        PairInfo& info = pairs[key];
        info.a = Ref<Collider>(t.a);
        info.b = Ref<Collider>(t.b);
        info.trigger = t.trigger;
        info.relativeVelocityA = t.relativeVelocityA;
        emit(t.trigger, phase, *t.a, *t.b, &t, t.relativeVelocityA);
    }
}

void WorldState::EndContactsOf(Collider& c) {
    const std::uint64_t id = c.GetInstanceID();
    std::vector<PairInfo> ended;
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first.a == id || it->first.b == id) {
            ended.push_back(it->second);
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    for (const PairInfo& p : ended) {
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        if (!a || !b)
            continue;
        if (p.trigger) {
            Deliver(EventKind::TriggerExit, *a, *b, nullptr);
            Deliver(EventKind::TriggerExit, *b, *a, nullptr);
        } else {
            Collision ca = MakeCollision(*a, *b, p.relativeVelocityA);
            Collision cb = MakeCollision(*b, *a, -p.relativeVelocityA);
            Deliver(EventKind::CollisionExit, *a, *b, &ca);
            Deliver(EventKind::CollisionExit, *b, *a, &cb);
        }
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), state_(std::make_unique<detail::WorldState>()) {
    gCurrent = this;
    world_.AddSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
    world_.RemoveSystem(this);
    if (gCurrent == this)
        gCurrent = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    return gCurrent;
}

Vec3 PhysicsWorld::gravity() const {
    return detail::FromBt(state_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& g) {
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
    state_->Step(dt);
}

void PhysicsWorld::Sync() {
    state_->Sync();
    state_->world.updateAabbs();
}

void PhysicsWorld::OnPhysicsStep(float dt) {
    if (Physics::autoSimulation)
        Step(dt);
}

}  // namespace sd
