#pragma once
// The fighters' animation: key-pose recipes (content/anim/keys/**/<Clip>.json, with the shared
// named poses of content/anim/poses.json) sampled at 30 frames a second into the engine's clips
// (anim/clips/**/<Clip>.anim.json).
//
// A recipe:
//
//     {"name": "Attack_0", "length": 0.9, "loop": false,
//      "keys": [{"time": 0, "pose": "SaberGuard"},
//               {"time": 0.3, "pose": "SaberGuard", "bones": {"UpperArm_R": [-160, -10, -90]}}]}
//
// A key's bones are turns in Euler degrees [x, y, z] (applied Z, then X, then Y) from the T-pose,
// in each bone's own axes; a key without `pose` starts from the key before it. Between keys the
// turns follow a smooth curve through them; a loop runs back into its first key, so its last
// frame is its first. `{"extends": "single/Attack_0", "timeScale": 1.4}` reuses another recipe's
// keys, stretched in time. Every clip moves every canonical bone and nothing else.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Stage.h"
#include "platform/math/Math.h"

namespace sd::bake {

/// Frames a second of a baked clip.
inline constexpr int kClipRate = 30;

/// The path of a canonical bone below the animated "Model" object ("Hips/Spine/Chest").
std::string BonePath(const std::string& bone);

/// One key of a recipe with its whole pose resolved.
struct PoseKey {
    float time = 0.0f;
    std::map<std::string, Vec3> euler;  // every canonical bone
};

struct ClipRecipe {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<PoseKey> keys;
};

/// Named poses: bone -> Euler degrees.
using PoseLibrary = std::map<std::string, std::map<std::string, Vec3>>;

/// Reads content/anim/poses.json's document; fails naming the file and field.
Result<PoseLibrary> ParsePoses(const nlohmann::json& doc, const std::string& file);

/// Reads a recipe. `load` gives another recipe's document by its key path ("single/Attack_0")
/// for `extends`, or null when there is none.
Result<ClipRecipe> ParseClipRecipe(
    const nlohmann::json& doc, const std::string& file, const PoseLibrary& poses,
    const std::function<const nlohmann::json*(const std::string&)>& load);

/// The clip file of a recipe, sampled at kClipRate.
nlohmann::ordered_json SampleClip(const ClipRecipe& recipe);

class AnimStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "anim"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
