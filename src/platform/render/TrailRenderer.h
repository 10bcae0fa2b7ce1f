#pragma once
/// TrailRenderer: the fading ribbon a moving blade leaves. Each frame the renderer samples the
/// segment from the object along its +Y for `length` units (the blade); a sample lives `time`
/// seconds, its colour going from `startColor` when new to `endColor` when it dies, so a swing
/// leaves a sweep that fades behind it and a still blade leaves nothing. Samples are kept in a
/// ring of `maxPoints` set when the trail is enabled. Main thread only.
///
///     trail->emitting = true;   // while the swing lasts
///     trail->Clear();           // the blade was put away: no ribbon to where it was

#include <memory>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace sd {

class TrailRenderer : public Renderer {
public:
    /// Seconds a sample lives.
    float time = 0.25f;
    /// Units along the object's +Y the ribbon spans (0: nothing is drawn).
    float length = 1.0f;
    /// Units the blade's tip must move before a new sample is taken.
    float minVertexDistance = 0.02f;
    /// Samples kept at most; the oldest goes first when the ring is full.
    int maxPoints = 64;
    /// New samples are taken only while emitting; old ones still fade out.
    bool emitting = true;
    /// Colour of a new sample and of one about to die (times the material colour).
    Vec4 startColor{1.0f};
    Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};

    /// Ages the samples by `dt` seconds, drops the dead and takes a new one where the blade is
    /// now (the renderer calls it once a frame).
    void Advance(float dt);
    /// Forgets every sample.
    void Clear();
    /// Live samples.
    int pointCount() const { return count_; }
    /// The ribbon of this frame, world space, oldest sample first.
    const std::shared_ptr<Mesh>& BuildMesh();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Sample {
        Vec3 base{0.0f};
        Vec3 tip{0.0f};
        float age = 0.0f;
    };
    const Sample& At(int i) const;  // 0: the oldest

    std::vector<Sample> ring_;
    int first_ = 0;
    int count_ = 0;
    Vec3 lastBase_{0.0f}, lastTip_{0.0f};  // where the last sample was taken
    bool hasLast_ = false;
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace sd
