#pragma once
/// Physics: the game-facing front of the physics world: gravity, layers and their collision
/// matrix (content/physics.json), tags, and scene queries (rays, sphere casts, overlaps,
/// closest points). Queries see every collider as it stands now: transforms moved since the
/// last step are taken into account. Distances are metres. Main thread only.
///
///     RaycastHit hit;
///     if (Physics::Raycast(pos, math::Down, hit, 0.2f, ~LayerMask::GetMask({"Water"})))
///         grounded = true;
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace sd {

class Collider;
class Rigidbody;
class Transform;

/// Layer names and masks. A mask has bit n set for layer n.
class LayerMask {
public:
    /// Every layer.
    static constexpr int AllLayers = ~0;
    /// The layer of a name, or -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    /// The name of a layer, or "" for an unnamed one.
    static std::string LayerToName(int layer);
    /// The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
};

/// Every layer but the engine's "CastTransparent" (layer 2): colliders there still meet what
/// "Default" meets, but casts that take this mask (the camera's) look through them.
inline constexpr int kDefaultCastLayers = ~(1 << 2);

/// Whether a query hits trigger colliders.
enum class QueryTriggerInteraction : int {
    /// As Physics::queriesHitTriggers says.
    UseGlobal = 0,
    /// Never hit triggers.
    Ignore = 1,
    /// Always hit triggers.
    Collide = 2,
};

/// One query hit.
struct RaycastHit {
    /// World point of the hit, metres.
    Vec3 point{0.0f};
    /// Surface normal at the hit (unit, world).
    Vec3 normal{0.0f};
    /// Distance along the query from its origin, metres (for a sphere cast: how far the
    /// sphere's centre travelled).
    float distance = 0.0f;
    /// The collider hit (borrowed; valid until the end of the frame).
    Collider* collider = nullptr;
    /// Its body, or null (borrowed).
    Rigidbody* rigidbody = nullptr;
    /// The collider's transform (borrowed).
    Transform* transform = nullptr;
};

class Physics {
public:
    /// The world's gravity, m/s^2 (default (0, -9.81, 0)).
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    /// Whether queries hit triggers when they ask for the global default (default true).
    static inline bool queriesHitTriggers = true;
    /// When false the frame loop does not step physics; call Simulate yourself.
    static inline bool autoSimulation = true;
    /// Runs one physics step of `dt` seconds now, with its contact events.
    static void Simulate(float dt);
    /// Pushes moved transforms and direct field edits to the physics world now (queries push
    /// moved transforms, enabled flags and new shapes themselves).
    static void SyncTransforms();

    // Layers and tags
    /// Whether colliders on layers a and b pass through each other.
    static bool GetIgnoreLayerCollision(int a, int b);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    /// Names a layer (0..31); "" removes the name.
    static void SetLayerName(int layer, std::string name);
    /// True when a tag name is declared in the settings.
    static bool IsTagDefined(std::string_view tag);
    /// The declared tags.
    static const std::vector<std::string>& Tags();
    /// Reads layers, matrix, tags and gravity from a settings document (the format of
    /// content/physics.json); false after an error line naming `file` when it does not fit.
    [[nodiscard]] static bool LoadSettings(const Json& document, std::string_view file);
    /// Reads a settings file; false after an error line when it cannot be read or parsed.
    [[nodiscard]] static bool LoadSettingsFile(const std::string& path);
    /// Puts the built-in settings back (the same as content/physics.json ships).
    static void ResetSettings();

    // Queries; a negative or zero maxDistance finds nothing.
    /// The nearest hit along a ray.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = LayerMask::AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every hit along a ray (one per collider), nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vec3& origin, const Vec3& direction,
        float maxDistance = std::numeric_limits<float>::infinity(),
        int layerMask = LayerMask::AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The nearest hit of a sphere of `radius` swept along `direction`.
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = std::numeric_limits<float>::infinity(),
                           int layerMask = LayerMask::AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every hit of a swept sphere (one per collider), nearest first.
    static std::vector<RaycastHit> SphereCastAll(
        const Vec3& origin, float radius, const Vec3& direction,
        float maxDistance = std::numeric_limits<float>::infinity(),
        int layerMask = LayerMask::AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider that overlaps a sphere (borrowed; valid until the end of the frame).
    static std::vector<Collider*> OverlapSphere(
        const Vec3& centre, float radius, int layerMask = LayerMask::AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The point of `collider` nearest to `point`; `point` itself when inside.
    static Vec3 ClosestPoint(const Vec3& point, const Collider& collider);
};

}  // namespace sd
