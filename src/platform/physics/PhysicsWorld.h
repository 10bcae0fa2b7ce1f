#pragma once
/// PhysicsWorld: the one rigid-body world of the application, plugged into the frame loop.
/// In each physics step (after every FixedUpdate) it pushes moved transforms and kinematic
/// bodies to the simulation, steps it by the step length (Time::fixedDeltaTime), writes
/// dynamic bodies' poses back to their transforms, breaks overloaded joints, and sends
/// collision and trigger events to both sides of every pair. Create it right after the World
/// and before any scene loads; colliders and bodies that wake while it exists join it.
///
///     World world(WorldSettings{.fixedFrameTime = 0.02f});
///     PhysicsWorld physics(world);
///
/// Main thread only.
#include <memory>

#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace sd {

namespace detail {
struct WorldState;
}

class PhysicsWorld final : public WorldSystem {
public:
    /// Joins `world`'s frame loop (and leaves it when destroyed). Loads no settings: the
    /// layer table is whatever Physics::LoadSettings last read (built-in defaults otherwise).
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The live physics world, or null.
    static PhysicsWorld* Current();

    /// Gravity, m/s^2.
    Vec3 gravity() const;
    void SetGravity(const Vec3& g);

    /// One step: sync, simulate `dt` seconds, write back, joints, events.
    void Step(float dt);
    /// Pushes moved transforms and changed settings (direct field edits included) to the
    /// simulation without stepping. Queries need not call it: they sync what they know changed.
    void Sync();

    void OnPhysicsStep(float dt) override;

    /// Internal state; for the physics folder's own files.
    detail::WorldState& State() { return *state_; }

private:
    World& world_;
    std::unique_ptr<detail::WorldState> state_;
};

/// Registers every physics component and asset type with the type registry and installs the
/// layer names for scene files. Call once at start-up (calling again does nothing).
void RegisterPhysicsTypes();

}  // namespace sd
