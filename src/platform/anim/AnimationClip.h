#pragma once
/// AnimationClip: per-bone keyframe curves of position, rotation and scale, each addressed by
/// the bone's path of names below the animated object ("" is the object itself). Loaded from
/// a JSON file:
///
///     {"name": "Attack1", "length": 0.8, "loop": false,
///      "curves": [{"path": "Hips/Spine", "rotation": [[0, 0, 0, 0], [0.4, 0, 45, 0]],
///                  "position": [[0, 0, 1, 0]], "scale": [[0, 1, 1, 1]]}]}
///
/// Keys are [time, x, y, z]; a rotation key is [time, x, y, z] in Euler degrees or
/// [time, x, y, z, w] as a quaternion. Immutable once loaded; main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace sd {

/// One key of a vector curve; time in seconds from the clip start.
struct VecKey {
    float time = 0.0f;
    Vec3 value{0.0f};
};

/// One key of a rotation curve; time in seconds from the clip start.
struct QuatKey {
    float time = 0.0f;
    Quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The curves of one bone. Empty curves leave that part of the pose alone.
struct BoneCurve {
    std::string path;
    std::vector<VecKey> position;
    std::vector<QuatKey> rotation;
    std::vector<VecKey> scale;
};

/// A sampled pose of one bone; only the parts with curves are set.
struct BoneSample {
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
};

class AnimationClip : public Object {
public:
    /// Seconds of one pass through the clip.
    float length = 0.0f;
    /// True when the clip repeats; otherwise it holds its last pose.
    bool loop = false;
    /// One entry per animated bone (keys sorted by time).
    std::vector<BoneCurve> curves;

    /// The pose of curve `index` at `seconds` from the start (wrapped when looping, held at
    /// the ends otherwise).
    BoneSample Sample(std::size_t index, float seconds) const;
    /// The clip time that `seconds` of play reaches: wrapped for loops, clamped otherwise.
    float WrapTime(float seconds) const;

    /// Builds a clip from its JSON document; null after one error line naming `path`.
    static std::shared_ptr<AnimationClip> FromJson(const Json& doc, std::string_view path);
};

}  // namespace sd
