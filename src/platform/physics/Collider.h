#pragma once
/// Collider: the shape of an object for collisions, triggers and queries. A collider on an
/// object with a Rigidbody, or below one, belongs to the nearest such body and moves with it
/// (several colliders of one body form a compound); a collider with no body above it is
/// static. A trigger collider reports overlaps instead of colliding. All sizes are metres in
/// the object's local space, scaled by the object's world scale when the shape is built.
///
///     auto* box = go->AddComponent<BoxCollider>();
///     box->size = {1, 2, 1};  // takes effect at the next physics step or SyncTransforms
///
/// Queries between steps see moved transforms, enabled flags and MeshCollider's setters at
/// once; a direct edit of a field only at the next step or Physics::SyncTransforms (or a
/// query about this very collider: bounds, HasShape, ClosestPoint).
///
/// Main thread only, except Bounds: plain data, any thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsMaterial.h"

namespace sd {

class Rigidbody;
class PhysicsWorld;
struct RaycastHit;
struct ConvexHull;
namespace detail {
struct ColliderState;
}

/// An axis-aligned box in world space. Plain data; any thread.
struct Bounds {
    /// Centre, metres.
    Vec3 center{0.0f};
    /// Half the size on each axis, metres.
    Vec3 extents{0.0f};
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    /// True when p lies inside or on the box.
    bool Contains(const Vec3& p) const;
};

/// The plain description of a collider's shape, from which the physics world builds it.
struct ShapeDesc {
    enum class Kind { None, Box, Sphere, Capsule, ConvexPoints, TriangleMesh };
    Kind kind = Kind::None;
    /// Box edge lengths, metres.
    Vec3 size{0.0f};
    /// Sphere and capsule radius, metres.
    float radius = 0.0f;
    /// Capsule length end to end, caps included, metres.
    float height = 0.0f;
    /// Capsule axis: 0 = X, 1 = Y, 2 = Z.
    int direction = 1;
    /// Convex points or mesh vertices, local metres (borrowed from the collider).
    const std::vector<Vec3>* points = nullptr;
    /// Mesh triangles, three indices each (borrowed from the collider).
    const std::vector<int>* triangles = nullptr;
    /// A finished hull (from BuildConvexHull) to use as it is, in place of `points`; borrowed.
    const ConvexHull* hull = nullptr;
    /// Bumped by the collider whenever its points or triangles change.
    std::uint64_t meshVersion = 0;
};

class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    /// A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and never pushes anything.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, local metres.
    Vec3 centre{0.0f};
    /// Surface material; null means the default (friction 0.6, no bounce).
    std::shared_ptr<PhysicsMaterial> sharedMaterial;

    /// The body this collider belongs to: the nearest active Rigidbody on this object or an
    /// ancestor; null for a static collider. Borrowed.
    Rigidbody* attachedRigidbody() const;
    /// The material in use (sharedMaterial or the default one), shared with other colliders.
    /// Borrowed.
    const PhysicsMaterial& materialInUse() const;
    /// This collider's own material: at first use a copy of the shared one (of the default
    /// one when there is none) named "<name> (Instance)" ("Default (Instance)") replaces
    /// `sharedMaterial`, so editing it changes this collider alone. Borrowed.
    PhysicsMaterial& material();
    /// Casts `ray` (origin and unit direction, world) against this collider alone, triggers
    /// included; true with `hit` filled when it is met within `maxDistance` metres.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
    /// World-space box around the shape; a collider without a valid shape gives a zero box at
    /// its centre.
    Bounds bounds() const;
    /// The point of the shape nearest to `point` (world metres); `point` itself when it is
    /// inside. A collider without a valid shape returns `point`.
    Vec3 ClosestPoint(const Vec3& point) const;
    /// The shape as plain data, in local metres before scaling.
    virtual ShapeDesc Describe() const = 0;
    /// True when the last build gave a usable shape.
    bool HasShape() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Physics world bookkeeping; not for game code.
    detail::ColliderState& State() const { return *state_; }

protected:
    /// Tells the physics world the shape changed, so queries see it before the next step.
    void ShapeChanged();

private:
    std::unique_ptr<detail::ColliderState> state_;
    std::shared_ptr<PhysicsMaterial> ownMaterial_;  // made by material(), never shared
};

/// A box of `size` edge lengths around `centre`.
class BoxCollider : public Collider {
public:
    /// Edge lengths, local metres; each must be above 0.
    Vec3 size{1.0f};
    ShapeDesc Describe() const override;
};

/// A ball of `radius` around `centre`.
class SphereCollider : public Collider {
public:
    /// Radius, local metres (scaled by the largest axis of the world scale); above 0.
    float radius = 0.5f;
    ShapeDesc Describe() const override;
};

/// A capsule of `radius` and end-to-end `height` along `direction` (0 = X, 1 = Y, 2 = Z).
/// A height below twice the radius gives a ball.
class CapsuleCollider : public Collider {
public:
    /// Radius, local metres; above 0.
    float radius = 0.5f;
    /// Length end to end, caps included, local metres; above 0.
    float height = 2.0f;
    /// Axis: 0 = X, 1 = Y, 2 = Z.
    int direction = 1;
    ShapeDesc Describe() const override;
};

}  // namespace sd
