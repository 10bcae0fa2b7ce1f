/*
 * Moves, collides, emits and draws CPU particles. OnEnable puts a system on the shared render
 * list, through which RenderSystem calls Simulate once a frame and later BuildMesh. One step moves
 * the live particles, resolves hits, drops the dead, tells listeners and only then emits, so
 * newborn particles are first drawn where they were born. Positions and velocities stay in the
 * simulation space, while collision tests, events and the mesh are in world space.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/detail/RenderLists.h"

namespace sd {

namespace {
// One query serves every system; while it is null, Simulate skips collision altogether.
ParticleCollisionQuery gQuery = nullptr;
}  // namespace

void ParticleSystem::SetCollisionQuery(ParticleCollisionQuery query) {
    gQuery = query;
}

// Needs a query installed and `from` in the same order as particles_, which holds because Simulate
// erases dead particles only afterwards.
void ParticleSystem::Collide(const std::vector<Vec3>& from) {
    const bool local = simulationSpace == SimulationSpace::Local;
    const Mat4& toWorld = transform()->localToWorldMatrix();
    const Mat4 toLocal = local ? glm::inverse(toWorld) : Mat4(1.0f);
    for (std::size_t i = 0; i < particles_.size() && i < from.size(); ++i) {
        Particle& p = particles_[i];
        const Vec3 a = local ? math::MultiplyPoint(toWorld, from[i]) : from[i];
        const Vec3 b = local ? math::MultiplyPoint(toWorld, p.position) : p.position;
        // A path shorter than about a millionth of a unit has no usable direction, so it is not
        // tested.
        if (glm::dot(b - a, b - a) < 1e-12f)
            continue;
        ParticleSegmentHit hit;
        if (!gQuery(a, b, collision.collidesWith, hit) || !hit.collider)
            continue;
        const Vec3 v = local ? math::MultiplyVector(toWorld, p.velocity) : p.velocity;
        // Records the velocity before the bounce, so listeners can judge how hard the impact was.
        hits_.push_back({{hit.point, hit.normal, v, Ref<Component>(hit.collider)},
                         Ref<GameObject>(hit.collider->gameObject())});
        // Out of the surface along the normal, the speed into it reflected and damped.
        const Vec3 n = hit.normal;
        const Vec3 into = n * glm::dot(v, n);
        // With v = (3, -4, 0), n = (0, 1, 0) and bounce 0.5, `into` is (0, -4, 0) and the result
        // (3, 2, 0): the sliding part is kept and the rest is turned back at half speed.
        const Vec3 bounced = (v - into) - into * std::clamp(collision.bounce, 0.0f, 1.0f);
        // The small lift keeps the next step's segment from starting on the surface just hit.
        const Vec3 at = hit.point + n * 1e-3f;
        p.position = local ? math::MultiplyPoint(toLocal, at) : at;
        p.velocity = local ? math::MultiplyVector(toLocal, bounced) : bounced;
        // A loss of 1 brings the age to at least the lifetime, so the erase in Simulate removes
        // the particle in this same step.
        p.age += p.lifetime * std::clamp(collision.lifetimeLoss, 0.0f, 1.0f);
    }
}

void ParticleSystem::TellHits() {
    // Each object hit hears once this step, and so does this system's object for it.
    // Destruction waits for the end of the frame, so both sides outlive the calls.
    told_.clear();
    // The loop goes by index and reads the size anew each round, as listeners run inside it.
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        GameObject* other = hits_[i].object.Get();
        if (!other || std::find(told_.begin(), told_.end(), hits_[i].object) != told_.end())
            continue;
        told_.push_back(hits_[i].object);
        GameObject* self = gameObject();
        for (ParticleHitListener* c : self->GetComponents<ParticleHitListener>())
            c->OnParticleHit(*other);
        if (GameObject* o = told_.back().Get())
            for (ParticleHitListener* c : o->GetComponents<ParticleHitListener>())
                c->OnParticleHit(*self);
    }
}

int ParticleSystem::CollisionEvents(const GameObject& other,
                                    std::vector<ParticleCollisionEvent>& out) const {
    SD_ASSERT_MAIN_THREAD();
    int n = 0;
    for (const Hit& h : hits_) {
        if (h.object.Get() == &other) {
            out.push_back(h.event);
            ++n;
        }
    }
    return n;
}

void ParticleSystem::Play() {
    SD_ASSERT_MAIN_THREAD();
    playing_ = true;
    // Remembered for good, so disabling and enabling the object again does not restart a play that
    // has ended or was stopped.
    played_ = true;
    // Live particles from an earlier play are kept and still count towards maxParticles.
    playTime_ = 0.0f;
    emitDebt_ = 0.0f;
    if (burstCount > 0)
        Emit(burstCount);
}

void ParticleSystem::Stop() {
    SD_ASSERT_MAIN_THREAD();
    playing_ = false;
}
void ParticleSystem::Clear() {
    SD_ASSERT_MAIN_THREAD();
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    SD_ASSERT_MAIN_THREAD();
    const Transform* t = transform();
    // World particles take the object's pose at birth; local ones start at zero with no turn,
    // since BuildMesh applies the transform later.
    Vec3 origin = simulationSpace == SimulationSpace::World ? t->position() : Vec3(0.0f);
    Quat turn = simulationSpace == SimulationSpace::World ? t->rotation() : math::Identity;
    float cosMax = std::cos(std::clamp(shapeAngle, 0.0f, 180.0f) * math::Deg2Rad);
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A direction spread evenly over the cap of the cone around forward.
        float z = math::Lerp(1.0f, cosMax, Random::Value());
        float a = Random::Range(0.0f, 6.2831853f);
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vec3 dir = turn * Vec3(r * std::cos(a), r * std::sin(a), z);
        Particle p;
        p.position = origin;
        p.velocity = dir * Random::Range(startSpeedMin, startSpeedMax);
        // The floor keeps the age / lifetime division in BuildMesh away from zero.
        p.lifetime = std::max(0.01f, Random::Range(startLifetimeMin, startLifetimeMax));
        p.size = startSize;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    SD_ASSERT_MAIN_THREAD();
    if (dt < 0.0f)
        return;
    Vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    // Local velocities are in the object's axes, so world down has to be turned into them.
    if (simulationSpace == SimulationSpace::Local)
        gravity = transform()->InverseTransformDirection(gravity);
    const bool colliding = collision.enabled && gQuery;
    hits_.clear();
    if (colliding) {
        before_.resize(particles_.size());
        for (std::size_t i = 0; i < particles_.size(); ++i) before_[i] = particles_[i].position;
    }
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    if (colliding)
        Collide(before_);
    // Dead particles go before the listeners run, so a listener that looks at this system sees
    // only live ones.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!hits_.empty())
        TellHits();
    // Checked after the listeners, so a Stop called from a hit already prevents this step's
    // emission.
    if (!playing_)
        return;
    playTime_ += dt;
    // Fractions carry over between steps: at 10 per second and 0.03 s a step, the debt reaches 1.2
    // on the fourth step, one particle is emitted and about 0.2 stays.
    emitDebt_ += rateOverTime * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    if (playTime_ >= duration) {
        if (loop) {
            // Subtracting instead of zeroing keeps the rhythm: a play of 1 s that ends at 1.02
            // starts the next at 0.02.
            playTime_ -= duration;
            if (burstCount > 0)
                Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

// Takes the camera's right and up as world axes and rebuilds the same mesh object, so the next
// call replaces what the returned reference shows.
const std::shared_ptr<Mesh>& ParticleSystem::BuildMesh(const Vec3& right, const Vec3& up) {
    SD_ASSERT_MAIN_THREAD();
    if (!mesh_)
        mesh_ = std::make_shared<Mesh>();
    MeshArrays a;
    auto& tris = a.submeshes.emplace_back();
    a.positions.reserve(particles_.size() * 4);
    a.colors.reserve(particles_.size() * 4);
    a.uvs[0].reserve(particles_.size() * 4);
    tris.reserve(particles_.size() * 6);
    const Mat4& toWorld = transform()->localToWorldMatrix();
    for (const Particle& p : particles_) {
        Vec3 c = simulationSpace == SimulationSpace::World ? p.position
                                                           : Vec3(toWorld * Vec4(p.position, 1.0f));
        float h = p.size * 0.5f;
        Vec4 col = glm::mix(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
        auto b = static_cast<std::uint32_t>(a.positions.size());
        a.positions.insert(a.positions.end(), {c - right * h - up * h, c + right * h - up * h,
                                               c + right * h + up * h, c - right * h + up * h});
        // Corners run from bottom left anticlockwise, and V is 1 at the bottom because texture
        // rows start at the top.
        a.uvs[0].insert(a.uvs[0].end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        a.colors.insert(a.colors.end(), {col, col, col, col});
        tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    mesh_->SetArrays(std::move(a));
    return mesh_;
}

void ParticleSystem::OnEnable() {
    detail::RenderLists::Add(detail::RenderLists::Get().particles, this);
    if (playOnAwake && !played_)
        Play();
}

void ParticleSystem::OnDisable() {
    // Off the list the system is neither stepped nor drawn, but its particles stay and carry on
    // once it is enabled again.
    detail::RenderLists::Remove(detail::RenderLists::Get().particles, this);
}

}  // namespace sd
