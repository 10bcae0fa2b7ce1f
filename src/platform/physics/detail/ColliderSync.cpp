// Keeps each collider's place in the simulation in step with its component: a child of its
// body's compound, a standalone static or trigger object, or nothing.
#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd::detail {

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
        // As Bullet does with its own static bodies: the step leaves its box alone; the sync
        // updates it when the collider moves.
        s.object->setActivationState(ISLAND_SLEEPING);
    }
    s.object->setCollisionFlags(flags);
    const PhysicsMaterial& m = c.materialInUse();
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

void WorldState::SetBody(Collider& c, Rigidbody* body) {
    auto& s = c.State();
    if (s.body == body)
        return;
    if (s.body) {
        auto& list = s.body->State().attached;
        if (auto it = std::find(list.begin(), list.end(), &c); it != list.end())
            list.erase(it);
    }
    s.body = body;
    if (body)
        body->State().attached.push_back(&c);
}

void WorldState::RemoveCollider(Collider& c) {
    auto& s = c.State();
    if (s.object) {
        world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    DetachChild(c);
    s.isChild = false;
    SetBody(c, nullptr);
}

namespace {
bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height &&
           a.direction == b.direction && a.meshVersion == b.meshVersion && a.hull == b.hull;
}
}  // namespace

bool WorldState::Unchanged(const Collider& c) {
    const auto& s = c.State();
    return !s.dirty && s.seenStamp == c.transform()->poseStamp() &&
           SameShape(s.seenShape, c.Describe()) && s.seenCentre == c.centre &&
           s.seenTrigger == c.isTrigger && s.seenLayer == c.gameObject()->layer;
}

void WorldState::MarkCollidersBelow(Transform& top) {
    std::vector<Transform*> stack{&top};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (auto& comp : t->gameObject()->Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->State().registered) {
                c->State().dirty = true;
                structureDirty = true;
            }
        // A child with a body of its own keeps its colliders whatever happens above it (they
        // look for the nearest body), so a ragdoll chain switching on bone by bone costs each
        // bone its own colliders, not the whole chain below it again.
        for (int i = 0; i < t->childCount(); ++i) {
            Transform* child = t->GetChild(i);
            if (!child->gameObject()->GetComponent<Rigidbody>())
                stack.push_back(child);
        }
    }
}

void WorldState::SyncCollider(Collider& c) {
    if (Unchanged(c))
        return;
    auto& s = c.State();
    s.dirty = false;
    s.seenStamp = c.transform()->poseStamp();
    s.seenShape = c.Describe();
    s.seenCentre = c.centre;
    s.seenTrigger = c.isTrigger;
    s.seenLayer = c.gameObject()->layer;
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
        RemoveCollider(c);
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
        RemoveCollider(c);
        SetBody(c, want);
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
            world.updateSingleAabb(s.object.get());
            s.lastPose = pose;
        }
    }
}

}  // namespace sd::detail
