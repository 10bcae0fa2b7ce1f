#pragma once
// The Bullet side of the physics components. Only the physics folder's own .cpp files include
// this header; public headers stay free of Bullet types. Main thread only.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace sd {
class PhysicsWorld;
}

namespace sd::detail {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform MakeTransform(const Vec3& p, const Quat& r) {
    return btTransform(ToBt(r), ToBt(p));
}

/// What each Bullet collision object points back to (its user pointer).
struct Owner {
    Collider* collider = nullptr;  // a standalone collider (static or trigger)
    Rigidbody* body = nullptr;     // the body it is, or the body a trigger rides on
    bool trigger = false;
    bool dynamic = false;  // a non-kinematic body
    int layer = 0;
};

/// Layers, collision matrix, tags and default gravity, read from content/physics.json.
struct Settings {
    std::array<std::string, 32> layerNames;
    std::array<std::uint32_t, 32> collides{};  // bit b of collides[a]: layers a and b collide
    std::vector<std::string> tags;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
};
Settings& PhysicsSettings();

struct ColliderState {
    bool registered = false;
    // Set when something the sync cannot see for itself changed (enabled, a new shape, a body
    // appearing above it); the next sync then looks at everything.
    bool dirty = true;
    // What the last sync saw, so an unchanged collider costs a few compares.
    std::uint64_t seenStamp = 0;  // Transform::poseStamp
    ShapeDesc seenShape;
    Vec3 seenCentre{0.0f};
    bool seenTrigger = false;
    int seenLayer = 0;
    std::uint32_t generation = 0;  // bumped at every enable, so stale queued events are dropped
    // The built shape and what it was built from.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    bool built = false;
    ShapeDesc::Kind builtKind = ShapeDesc::Kind::None;
    std::array<float, 9> builtKey{};
    std::uint64_t builtMeshVersion = 0;
    bool builtAsConvex = false;
    float volume = 0.0f;  // cubic metres, spreads the body's mass over its colliders
    // Where it lives in the simulation.
    Rigidbody* body = nullptr;  // the body it belongs to (compound child or trigger rider)
    bool isChild = false;       // part of the body's compound
    bool builtTrigger = false;
    std::unique_ptr<btCollisionObject> object;  // standalone object (static or trigger)
    Owner owner;
    btTransform lastPose = btTransform::getIdentity();
    btTransform localInBody = btTransform::getIdentity();  // pose relative to the body's frame
};

struct BodyState {
    bool registered = false;
    bool inWorld = false;
    bool dirty = true;
    std::uint32_t version = 0;  // bumped at every rebuild; joints rebuild when it changes
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    btTransform principal = btTransform::getIdentity();  // object frame -> centre of mass
    std::vector<Collider*> children;                     // compound order
    std::vector<Collider*> attached;                     // every collider whose `body` is this one
    Owner owner;
    // Settings as last applied, to notice field changes.
    float appliedMass = -1.0f;
    bool appliedKinematic = false;
    bool appliedGravity = true;
    int appliedConstraints = -1;
    float appliedDrag = -1.0f, appliedAngularDrag = -1.0f;
    int appliedCcd = -1;
    bool warnedMass = false;
    // Pose as last pushed or written back, to notice transform moves.
    Vec3 lastPosition{0.0f};
    Quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool havePose = false;
    // Velocities at the start of the step, for the relative velocity of contacts.
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0}, preCentre{0, 0, 0};

    BodyState();
};

/// A joint's settings as its constraint was built from them.
using JointKey = std::array<float, 15>;

struct JointState {
    bool registered = false;
    bool broken = false;
    bool dirty = true;
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    Rigidbody* builtBody = nullptr;
    Rigidbody* builtConnected = nullptr;
    std::uint32_t builtBodyVersion = 0, builtConnectedVersion = 0;
    JointKey builtKey{};
    bool warnedNoBody = false;
    Vec3 force{0.0f}, torque{0.0f};
};

/// One touching pair, keyed by the two colliders' instance ids (smaller first).
struct PairKey {
    std::uint64_t a = 0, b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};
struct PairInfo {
    PairKey key;
    Ref<Collider> a, b;
    bool trigger = false;
    Vec3 relativeVelocityA{0.0f};  // seen from a
};

enum class EventKind : std::uint8_t {
    CollisionEnter,
    CollisionStay,
    CollisionExit,
    TriggerEnter,
    TriggerStay,
    TriggerExit
};

/// One event for one side of a pair, queued during the step and told after it.
struct QueuedEvent {
    EventKind kind = EventKind::CollisionEnter;
    Ref<Collider> self, other;
    // Generations at queueing: a side re-enabled by an earlier handler hears nothing stale.
    std::uint32_t selfGeneration = 0, otherGeneration = 0;
    int collision = -1;  // into EventBatch::collisions; -1 for trigger events
};

/// What one step tells once it is done. Kept from step to step (the collisions with their
/// contact lists), so a steady scene tells its events without the heap; a step run from
/// inside an event handler gets a batch of its own.
struct EventBatch {
    std::vector<QueuedEvent> events;
    std::vector<Collision> collisions;
    std::size_t collisionCount = 0;                    // in use this step
    std::vector<std::pair<Ref<Joint>, float>> broken;  // joints and the force that broke them
};

/// Lets only pairs through that can matter: not two colliders of one body, not layers the
/// matrix keeps apart, not two static things, and solid pairs only with a dynamic body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldState {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<Joint*> joints;
    std::vector<PairInfo> pairs;  // touching after the last step, in key order
    float lastStep = 0.02f;
    bool stepping = false;
    // Queries sync only when something changed since the last sync: a component came or went
    // or changed its shape (structureDirty), or any transform moved.
    bool structureDirty = true;
    std::uint64_t seenPoseWrites = 0;

    // Working lists of the step, kept so that a steady scene steps without the heap.
    struct Touch {  // one touching manifold
        PairKey key;
        int order = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        std::uint32_t first = 0, count = 0;  // its points in touchPoints, seen from a
        Vec3 impulseA{0.0f};
        Vec3 relativeVelocityA{0.0f};
        bool haveVelocity = false;
    };
    struct Group {  // the touches of one pair: [begin, end) of the sorted touches
        PairKey key;
        std::size_t begin = 0, end = 0;
        bool trigger = false;
        Vec3 impulseA{0.0f};
        Vec3 relativeVelocityA{0.0f};
        bool haveVelocity = false;
    };
    std::vector<Touch> touches;
    std::vector<ContactPoint> touchPoints;
    std::vector<Group> groups;
    std::vector<PairInfo> nextPairs;
    struct WriteBack {  // a dynamic body whose pose goes back to its transform
        int depth = 0;  // of its transform; parents write first
        std::size_t order = 0;
        Rigidbody* body = nullptr;
    };
    std::vector<WriteBack> moved;
    std::deque<EventBatch> batches;  // one per step being told, nested ones after
    std::size_t batchDepth = 0;
    // Who hears an event: one list per delivery in progress (a handler may cause another).
    std::deque<std::vector<Ref<Component>>> receiverLists;
    std::size_t receiverDepth = 0;
    struct ReceiverLease {
        explicit ReceiverLease(WorldState& w);
        ~ReceiverLease();
        ReceiverLease(const ReceiverLease&) = delete;
        ReceiverLease& operator=(const ReceiverLease&) = delete;
        std::vector<Ref<Component>>& list();
        WorldState& world;
        std::size_t depth;
    };

    WorldState();
    ~WorldState();
    /// Looks at every component and pushes what changed.
    void Sync();
    /// Makes the simulation ready for a query: syncs when anything changed (or `focus`, the
    /// collider asked about, had its fields edited).
    void PrepareQuery(const Collider* focus = nullptr);
    /// A body came: colliders at or below `t` look for their body again at the next sync.
    void MarkCollidersBelow(Transform& t);
    void Step(float dt);
    /// Sends exit events for every pair of `c` now and forgets them.
    void EndContactsOf(Collider& c);
    /// Takes every constraint that uses `b` out of the simulation (rebuilt later).
    void DropJointsUsing(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void RemoveCollider(Collider& c);
    void RemoveJoint(Joint& j);
    /// The collider a hit on `object` (child `index` of a compound) belongs to.
    Collider* Resolve(const btCollisionObject* object, int index) const;

private:
    void SyncCollider(Collider& c);
    void SyncBody(Rigidbody& b);
    void SyncJoint(Joint& j);
    void RebuildBody(Rigidbody& b);
    bool BuildShape(Collider& c, const ShapeDesc& d, const Vec3& scale, bool asConvex);
    void AddStandalone(Collider& c);
    /// Moves `c` to `body`'s list of attached colliders (null: none).
    static void SetBody(Collider& c, Rigidbody* body);
    /// True when a sync would find nothing to do for `c`.
    static bool Unchanged(const Collider& c);
    void CollectContacts(EventBatch& batch);
    void Queue(EventBatch& batch, EventKind kind, Collider& self, Collider& other, int collision);
    static int NewCollision(EventBatch& batch);
    void DeliverBatch(EventBatch& batch);
    /// Tells every enabled component of `self`'s object (and its body's) about `other`.
    void Deliver(EventKind kind, Collider& self, Collider& other, const Collision* collision);
};

/// Where a collider's shape sits in the world (its object's pose plus its centre), metres.
btTransform ColliderWorldPose(const Collider& c);
/// The world pose of an object without scale.
btTransform RigidPose(const Transform& t);

}  // namespace sd::detail
