/*
 * Keeps collider components in step with the current PhysicsWorld and answers questions about
 * them. Enabling puts a raw pointer to the collider in the world's list and marks both as dirty;
 * disabling, destroying or destructing takes it out again through one shared routine. No shape is
 * built here: the queries call PrepareQuery on the world first and then read the shape from the
 * collider's state. The registered flag in that state decides whether the world is involved at
 * all.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd {

namespace {
// Runs its work once however often it is called, since OnDisable, OnDestroy and the destructor may
// all reach it for one collider.
void Unregister(Collider& c, bool sendExits) {
    auto& s = c.State();
    if (!s.registered)
        return;
    PhysicsWorld* pw = PhysicsWorld::Current();
    // Cleared before the world is checked, so a collider that outlives its world still counts as
    // unregistered.
    s.registered = false;
    if (!pw)
        return;
    auto& w = pw->State();
    if (sendExits)
        w.EndContactsOf(c);
    w.RemoveCollider(c);
    w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), &c), w.colliders.end());
    w.structureDirty = true;
    // Released only after the collider has left the world and its list.
    s.shape.reset();
    s.meshArray.reset();
    s.built = false;
}
}  // namespace

bool Bounds::Contains(const Vec3& p) const {
    return glm::all(glm::lessThanEqual(min(), p)) && glm::all(glm::lessThanEqual(p, max()));
}

Collider::Collider() : state_(std::make_unique<detail::ColliderState>()) {
    SD_ASSERT_MAIN_THREAD();
}

Collider::~Collider() {
    // No exits are sent from here: the derived part of the object is already destroyed.
    Unregister(*this, false);
}

void Collider::Awake() {}

void Collider::OnEnable() {
    PhysicsWorld* pw = PhysicsWorld::Current();
    // Without a world nothing is recorded, and the flag test keeps the pointer from entering the
    // list twice.
    if (!pw || state_->registered)
        return;
    state_->registered = true;
    state_->dirty = true;
    ++state_->generation;
    pw->State().colliders.push_back(this);
    pw->State().structureDirty = true;
}

void Collider::ShapeChanged() {
    state_->dirty = true;
    if (PhysicsWorld* pw = PhysicsWorld::Current(); pw && state_->registered)
        pw->State().structureDirty = true;
}

void Collider::OnDisable() {
    Unregister(*this, true);
}

void Collider::OnDestroy() {
    Unregister(*this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
    SD_ASSERT_MAIN_THREAD();
    // While registered, the body held in the state is the answer; otherwise the parents are
    // searched, giving null without a game object.
    if (state_->registered)
        return state_->body;
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

const PhysicsMaterial& Collider::materialInUse() const {
    static const PhysicsMaterial fallback;
    return sharedMaterial ? *sharedMaterial : fallback;
}

PhysicsMaterial& Collider::material() {
    SD_ASSERT_MAIN_THREAD();
    // A new instance is made on first use and again whenever sharedMaterial has since been pointed
    // elsewhere.
    if (!ownMaterial_ || sharedMaterial != ownMaterial_) {
        auto own = std::make_shared<PhysicsMaterial>();
        if (sharedMaterial) {
            own->dynamicFriction = sharedMaterial->dynamicFriction;
            own->staticFriction = sharedMaterial->staticFriction;
            own->bounciness = sharedMaterial->bounciness;
        }
        // A copied collider shares its original's instance: its own is named after the asset,
        // not "... (Instance) (Instance)".
        constexpr std::string_view kSuffix = " (Instance)";
        std::string base = sharedMaterial ? sharedMaterial->name : std::string();
        // "Ice (Instance)" has 14 characters and the suffix 11, so 3 remain and the name becomes
        // "Ice (Instance)" again.
        if (base.size() >= kSuffix.size() &&
            std::string_view(base).substr(base.size() - kSuffix.size()) == kSuffix)
            base.resize(base.size() - kSuffix.size());
        own->name = (base.empty() ? std::string("Default") : base) + std::string(kSuffix);
        // Copied before the move below, which leaves `own` null.
        sharedMaterial = own;
        ownMaterial_ = std::move(own);
    }
    return *ownMaterial_;
}

// `hit` is left untouched when the ray misses this collider.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    SD_ASSERT_MAIN_THREAD();
    // Every collider the ray meets, nearest first; this one's is the answer.
    for (const RaycastHit& h :
         Physics::RaycastAll(ray.origin, ray.direction, maxDistance, LayerMask::AllLayers,
                             QueryTriggerInteraction::Collide)) {
        if (h.collider == this) {
            hit = h;
            return true;
        }
    }
    return false;
}

bool Collider::HasShape() const {
    SD_ASSERT_MAIN_THREAD();
    if (PhysicsWorld* pw = PhysicsWorld::Current(); pw && state_->registered)
        pw->State().PrepareQuery(this);
    return state_->shape != nullptr;
}

Bounds Collider::bounds() const {
    SD_ASSERT_MAIN_THREAD();
    if (PhysicsWorld* pw = PhysicsWorld::Current(); pw && state_->registered)
        pw->State().PrepareQuery(this);
    btTransform pose = detail::ColliderWorldPose(*this);
    Bounds b;
    b.center = detail::FromBt(pose.getOrigin());
    // Without a shape only the center is set, to the pose's origin.
    if (!state_->shape)
        return b;
    btVector3 lo, hi;
    state_->shape->getAabb(pose, lo, hi);
    // Corners at x = 1 and x = 5 give center 3 and extent 2, a half size.
    b.center = detail::FromBt((lo + hi) * 0.5f);
    b.extents = detail::FromBt((hi - lo) * 0.5f);
    return b;
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    SD_ASSERT_MAIN_THREAD();
    return Physics::ClosestPoint(point, *this);
}

// Each Describe fills only the fields its kind uses; the others keep ShapeDesc's defaults.
ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.size = size;
    return d;
}

ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.radius = radius;
    return d;
}

ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.radius = radius;
    d.height = height;
    d.direction = direction;
    return d;
}

}  // namespace sd
