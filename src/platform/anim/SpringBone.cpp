#include "platform/anim/SpringBone.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sd {
namespace {

std::vector<SpringBone*>& EnabledList() {
    static std::vector<SpringBone*> list;
    return list;
}

/// A per-1/60 s share turned into the share for `dt`, so the feel does not change with the
/// frame rate.
float PerFrame(float share, float dt) {
    share = std::clamp(share, 0.0f, 1.0f);
    return 1.0f - std::pow(1.0f - share, dt * 60.0f);
}

}  // namespace

SpringBone::SpringBone() = default;

SpringBone::~SpringBone() {
    auto& list = EnabledList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<SpringBone*>& SpringBone::Enabled() {
    SD_ASSERT_MAIN_THREAD();
    return EnabledList();
}

void SpringBone::AddExclusion(Transform* t) {
    // Every cut excludes every cut-off root again; the list stays one entry per live bone.
    std::erase_if(exclusions, [](const Ref<Transform>& e) { return !e; });
    if (!t || std::find(exclusions.begin(), exclusions.end(), t) != exclusions.end())
        return;
    exclusions.emplace_back(t);
}

void SpringBone::OnEnable() {
    if (!listed_)
        EnabledList().push_back(this);
    listed_ = true;
}

void SpringBone::OnDisable() {
    auto& list = EnabledList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
    RestorePose();
    motion_.clear();
}

void SpringBone::RestorePose() {
    SD_ASSERT_MAIN_THREAD();
    // Children first, so each parent's rotation comes back in the frame it was saved in.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        Transform* t = it->bone.Get();
        // A bone moved under another parent since (a piece cut off) keeps its new pose.
        if (t && t->parent() == it->parent)
            t->SetLocalRotation(it->localRotation);
    }
    saved_.clear();
}

void SpringBone::Collect(Transform* bone, int parent, const std::vector<Transform*>& excluded) {
    if (std::find(excluded.begin(), excluded.end(), bone) != excluded.end())
        return;
    Particle p;
    p.bone = bone;
    p.parent = parent;
    if (parent >= 0) {
        Particle& up = particles_[static_cast<std::size_t>(parent)];
        p.drivesParent = !up.driven;
        up.driven = true;
    }
    particles_.push_back(p);
    int self = static_cast<int>(particles_.size()) - 1;
    for (int i = 0; i < bone->childCount(); ++i) Collect(bone->GetChild(i), self, excluded);
}

void SpringBone::Simulate(float deltaTime) {
    SD_ASSERT_MAIN_THREAD();
    ++step_;
    std::vector<Transform*> excluded;
    excluded.reserve(exclusions.size());
    for (const Ref<Transform>& e : exclusions)
        if (Transform* t = e.Get())
            excluded.push_back(t);

    // The chains are walked again every frame: the slicer takes bones away between frames.
    particles_.clear();
    for (const Ref<Transform>& r : roots)
        if (Transform* t = r.Get())
            Collect(t, -1, excluded);
    for (Particle& p : particles_) p.animated = p.bone->position();

    float stiff = PerFrame(stiffness, deltaTime);
    float keep = 1.0f - PerFrame(damping, deltaTime);
    Vec3 fall = gravity * deltaTime * deltaTime;
    for (Particle& p : particles_) {
        Motion& m = motion_[p.bone->GetInstanceID()];
        bool fresh = m.seenFrame == 0;
        m.seenFrame = step_;
        if (p.parent < 0 || fresh) {
            m.position = m.previous = p.animated;
            p.simulated = p.animated;
            continue;
        }
        Particle& parent = particles_[static_cast<std::size_t>(p.parent)];
        // The animated offset from the parent, swung along with the bones above the parent:
        // each bone then lags behind its parent, so a strand curls instead of tilting stiffly.
        Quat above = parent.parent >= 0 ? particles_[static_cast<std::size_t>(parent.parent)].swing
                                        : math::Identity;
        if (deltaTime > 0.0f) {
            Vec3 velocity = (m.position - m.previous) * keep;
            m.previous = m.position;
            m.position += velocity + fall;
        }
        Vec3 offset = above * (p.animated - parent.animated);
        Vec3 target = parent.simulated + offset;
        m.position = math::Lerp(m.position, target, stiff);
        for (const SpringBoneCollider& c : colliders) {
            Transform* ct = c.transform.Get();
            if (!ct)
                continue;
            Vec3 d = m.position - ct->position();
            float minDist = c.radius + radius;
            float len = glm::length(d);
            if (len < minDist && len > 1e-6f)
                m.position = ct->position() + d * (minDist / len);
        }
        // Bones keep their length.
        float length = glm::length(offset);
        Vec3 dir = m.position - parent.simulated;
        float dl = glm::length(dir);
        if (dl > 1e-6f)
            m.position = parent.simulated + dir * (length / dl);
        if (p.drivesParent && length > 1e-6f && dl > 1e-6f)
            parent.swing = math::FromToRotation(offset, m.position - parent.simulated) * above;
        p.swing = parent.swing;
        p.simulated = m.position;
    }
    // Bones that left the chains (excluded or cut away) start afresh if they come back.
    for (auto it = motion_.begin(); it != motion_.end();)
        it = it->second.seenFrame == step_ ? std::next(it) : motion_.erase(it);

    // Parents come before children in the list, so each turn sees its ancestors' turns.
    for (const Particle& p : particles_) {
        if (p.parent < 0 || !p.drivesParent)
            continue;
        Transform* parent = particles_[static_cast<std::size_t>(p.parent)].bone;
        Vec3 from = p.bone->position() - parent->position();
        Vec3 to = p.simulated - parent->position();
        if (glm::length(from) < 1e-6f || glm::length(to) < 1e-6f)
            continue;
        saved_.push_back({Ref<Transform>(parent), parent->parent(), parent->localRotation()});
        parent->SetRotation(math::FromToRotation(from, to) * parent->rotation());
    }
}

}  // namespace sd
