#pragma once
/// ParticleSystem: camera-facing sparks simulated on the CPU. Bursts and continuous
/// emission, lifetime, speed, size, colour over life (start to end), gravity, play and stop,
/// world or local simulation space. Particles start at the object and fly inside a cone
/// around its forward (180 degrees: every direction). Randomness comes from the game's one
/// generator. Main thread only.
///
///     sparks->Emit(40);   // a burst now, playing or not

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace sd {

/// Where live particles are kept: in world space they stay behind when the object moves.
enum class SimulationSpace { Local = 0, World = 1 };

/// What a particle that hit something tells the scene (world space).
struct ParticleCollisionEvent {
    /// Where the particle met the surface, world metres.
    Vec3 intersection{0.0f};
    /// The surface normal there (unit).
    Vec3 normal{0.0f};
    /// The particle's velocity as it hit, metres per second.
    Vec3 velocity{0.0f};
    /// The collider hit (a physics collider; empty once it is gone).
    Ref<Component> collider;
};

/// One segment test of the collision module: the first surface between two world points on
/// the layers of `layerMask`, with the fraction of the way it lies at. Installed by whoever
/// owns the physics (`ParticleSystem::SetCollisionQuery`); main thread only.
struct ParticleSegmentHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float fraction = 0.0f;
    Component* collider = nullptr;
};
using ParticleCollisionQuery = bool (*)(const Vec3& from, const Vec3& to, int layerMask,
                                        ParticleSegmentHit& hit);

/// Implemented by components that want to hear of particle hits: on the particle system's
/// object (`other` is the object hit) and on the object hit (`other` is the system's object),
/// once a frame per object hit.
class ParticleHitListener {
public:
    virtual ~ParticleHitListener() = default;
    virtual void OnParticleHit(GameObject& other) = 0;
};

/// The collision module: particles test the path they moved each simulation step.
struct ParticleCollisionModule {
    bool enabled = false;
    /// Layers particles hit.
    int collidesWith = ~0;
    /// Share of the speed into the surface kept after a hit (0: stop, 1: full bounce).
    float bounce = 0.5f;
    /// Share of its lifetime a particle loses per hit (1: dies at its first hit).
    float lifetimeLoss = 0.0f;
};

/// One live particle (position in the simulation space).
struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;       ///< seconds since birth
    float lifetime = 1.0f;  ///< seconds
    float size = 0.1f;      ///< units
};

class ParticleSystem : public Behaviour {
public:
    /// Starts playing when enabled.
    bool playOnAwake = true;
    /// Starts again after `duration` seconds.
    bool loop = true;
    /// Seconds of one play.
    float duration = 1.0f;
    /// Particles per second while playing.
    float rateOverTime = 10.0f;
    /// Particles emitted at once when a play begins.
    int burstCount = 0;
    /// Seconds a particle lives (a random value between the two).
    float startLifetimeMin = 0.5f;
    float startLifetimeMax = 1.0f;
    /// Units per second at birth (a random value between the two).
    float startSpeedMin = 1.0f;
    float startSpeedMax = 2.0f;
    /// Edge length, units.
    float startSize = 0.1f;
    /// Colour at birth and at death (blended over the life).
    Vec4 startColor{1.0f};
    Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    /// Multiples of world gravity (-9.81 units/s^2 on Y).
    float gravityModifier = 0.0f;
    /// Half-angle of the emission cone, degrees (180: every direction).
    float shapeAngle = 25.0f;
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::World;
    /// Drawn with this (null: a shared additive glow).
    std::shared_ptr<Material> material;
    /// Hits against colliders (needs a query installed).
    ParticleCollisionModule collision;

    /// The hits of the last simulation step against `other`'s colliders, appended to `out`;
    /// returns how many. Valid until the next step.
    int CollisionEvents(const GameObject& other, std::vector<ParticleCollisionEvent>& out) const;
    /// Installs the segment test the collision module uses (null: particles hit nothing).
    static void SetCollisionQuery(ParticleCollisionQuery query);

    /// Starts (or restarts) a play; a burst comes at once.
    void Play();
    /// Stops emitting; live particles finish their lives.
    void Stop();
    /// Removes every live particle.
    void Clear();
    /// Emits `count` particles now.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Advances by `dt` seconds of game time (the renderer calls it once a frame).
    void Simulate(float dt);
    /// Builds the camera-facing quads of this frame (world space) into the shared mesh.
    const std::shared_ptr<Mesh>& BuildMesh(const Vec3& cameraRight, const Vec3& cameraUp);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Collide(const std::vector<Vec3>& from);
    void TellHits();
    struct Hit {
        ParticleCollisionEvent event;
        Ref<GameObject> object;
    };
    std::vector<Particle> particles_;
    std::vector<Vec3> before_;           // positions before this step (scratch)
    std::vector<Hit> hits_;              // this step's hits
    std::vector<Ref<GameObject>> told_;  // objects told this step (scratch)
    std::shared_ptr<Mesh> mesh_;
    bool playing_ = false;
    bool played_ = false;
    float playTime_ = 0.0f;
    float emitDebt_ = 0.0f;
};

}  // namespace sd
