#pragma once
/// AnimatorController: the state graph of a figure's animation, loaded from JSON:
///
///     {"type": "AnimatorController",
///      "parameters": [{"name": "Move", "type": "float", "default": 0},
///                     {"name": "Jump", "type": "bool"}, {"name": "Wave", "type": "trigger"}],
///      "defaultState": "Idle",
///      "states": [
///        {"name": "Idle", "clip": "anim/idle.anim.json", "speed": 1, "speedParameter": "Slow",
///         "transitions": [{"to": "Jump", "duration": 0.1,
///                          "conditions": [{"parameter": "Jump", "mode": "if"}]}]},
///        {"name": "Run", "blendTree": {"type": "1D", "parameter": "Move",
///                                      "children": [{"clip": "...", "threshold": 0}, ...]}},
///        {"name": "Jump", "clip": "...", "behaviours": [{"type": "LandingSound"}],
///         "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 0.9, "duration":
///         0.1}]}],
///      "anyStateTransitions": [{"to": "Wave",
///                               "conditions": [{"parameter": "Wave", "mode": "if"}]}]}
///
/// Condition modes: "if" (bool true or trigger set), "ifNot", "greater", "less", "equals",
/// "notEqual" (with "threshold"). A state's transition needs conditions, an exit time or
/// both (one with neither would fire every frame and is ignored); any-state transitions are
/// tried first, then the state's own, each list in order. 2D blend trees give "parameterX",
/// "parameterY" and each child a "position" [x, y]. Immutable once loaded; main thread only.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace sd {

class AnimationClip;

/// The kinds of controller parameter.
enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// One declared parameter and its starting value.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    /// The starting value (bools and triggers: 0 or 1).
    float defaultValue = 0.0f;
};

/// How a condition compares its parameter.
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    /// Index into the controller's parameters.
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    /// Index of the destination state.
    int to = -1;
    /// All must hold for the transition to fire.
    std::vector<AnimatorCondition> conditions;
    /// When set, the transition waits until the state's normalized time reaches exitTime.
    bool hasExitTime = false;
    float exitTime = 1.0f;
    /// Seconds of cross-fade.
    float duration = 0.0f;
    /// Any-state transitions only: whether it may restart the state already playing.
    bool canTransitionToSelf = false;
};

/// A clip of a blend tree and where it sits on the tree's parameter axes.
struct BlendChild {
    std::shared_ptr<AnimationClip> clip;
    float threshold = 0.0f;  // 1D
    Vec2 position{0.0f};     // 2D
    float speed = 1.0f;
};

struct BlendTree {
    /// 1 or 2 axes.
    int dimensions = 1;
    int parameterX = -1;
    int parameterY = -1;
    std::vector<BlendChild> children;  // 1D children sorted by threshold
};

struct AnimatorState {
    std::string name;
    /// The clip, or empty with a blend tree (or neither: the state holds the pose still).
    std::shared_ptr<AnimationClip> clip;
    std::unique_ptr<BlendTree> blendTree;
    /// Playback rate; multiplied by the float `speedParameter` when one is named.
    float speed = 1.0f;
    int speedParameter = -1;
    std::vector<AnimatorTransition> transitions;
    /// The behaviour entries as written in the asset; each animator builds its own copies.
    std::vector<Json> behaviours;
};

class AnimatorController final : public RuntimeAnimatorController {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    /// Index of the state an animator starts in.
    int defaultState = 0;

    const AnimatorController* Graph() const override { return this; }
    /// The parameter's index, or -1.
    int FindParameter(std::string_view name) const;
    /// The state's index, or -1.
    int FindState(std::string_view name) const;

    /// Builds a controller from its JSON document; null after one error line naming `path`.
    static std::shared_ptr<AnimatorController> FromJson(const Json& doc, std::string_view path);

private:
    // Looked up by a view of the name: game code sets parameters every frame.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> parameterIndex_;
};

}  // namespace sd
