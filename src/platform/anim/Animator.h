#pragma once
/// Animator: plays an animation controller (or an override of one) on the object it sits on
/// and the bones below it. Game code steers it through named parameters; the animation
/// system evaluates every enabled animator once per frame, before LateUpdate, with the
/// frame's game time. A missing or broken controller leaves the figure still; a parameter
/// name the controller lacks logs one warning per name and is otherwise ignored.
///
///     anim->SetFloat("Move", 1.0f);
///     anim->SetInteger("Rand", Random::Range(0, 3));
///     anim->SetTrigger("Win");
///
/// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/anim/StateBehaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {

class AnimationClip;
class AnimatorController;
class RuntimeAnimatorController;
class Transform;
struct AnimatorTransition;
struct BlendTree;

class Animator : public Behaviour {
public:
    Animator();
    ~Animator() override;

    /// The controller played (shared asset). Setting it from code goes through SetController.
    std::shared_ptr<RuntimeAnimatorController> controller;
    /// Playback rate of the whole animator (1 = as authored).
    float speed = 1.0f;

    /// Replaces the controller: the state playing is left (its behaviours are told), the new
    /// graph starts in its default state, and parameter values carry over by name.
    void SetController(std::shared_ptr<RuntimeAnimatorController> newController);
    /// The controller played, or null.
    const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const {
        return controller;
    }

    /// Parameters by name; a name the controller lacks warns once and changes nothing.
    void SetFloat(std::string_view name, float value);
    /// Moves the float towards `value` like a critically damped spring: `dampTime` seconds to
    /// get most of the way, called once per frame with the frame's `deltaTime` in seconds.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    /// Sets a trigger; it stays set until a transition it lets through consumes it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    /// True when the controller declares a parameter of that name (no warning).
    bool HasParameter(std::string_view name);

    /// Jumps straight to a state, without cross-fade; unknown names warn once.
    void Play(std::string_view stateName);
    /// The state being played (the one being left while a cross-fade runs), "" when none.
    std::string CurrentStateName() const;
    bool IsInState(std::string_view stateName) const { return CurrentStateName() == stateName; }
    /// True while a cross-fade between two states runs.
    bool IsInTransition() const { return next_.state >= 0; }
    /// Name, progress and length of the state being played.
    AnimatorStateInfo GetCurrentStateInfo() const;

    /// Advances by `deltaTime` seconds of game time and writes the pose to the bones. The
    /// animation system calls it; tests may too.
    void Evaluate(float deltaTime);

    /// Every enabled animator, in the order they were enabled (for the animation system).
    static const std::vector<Animator*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Playing {
        int state = -1;
        float normalizedTime = 0.0f;
    };
    struct Value {
        float f = 0.0f;
        int i = 0;
    };
    // This frame's blended pose of one bone.
    struct Accum {
        Transform* bone = nullptr;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
        float wp = 0.0f, wr = 0.0f, ws = 0.0f;
    };
    // The bones of one clip's curves, found by path when the clip first plays.
    struct ClipBones {
        std::vector<Ref<Transform>> bones;
        // Per curve, the bone's entry in accum_; -1 when the bone is gone or not below this
        // animator (a bone cut away from the figure is no longer this animator's to move).
        std::vector<int> slots;
    };
    // A transform on the way from a bone up to this animator (or up to its root, for a bone
    // outside it) and the parent it had when the bones were bound.
    struct Link {
        Ref<Transform> node;
        const Transform* parent = nullptr;
    };

    bool Bind();
    int Param(std::string_view name, int wantedType);
    void Warn(std::string_view name, std::string_view what);
    float StateLength(int state) const;
    // The weights of a blend tree's children for the parameters as they are now.
    void CurrentTreeWeights(const BlendTree& tree, std::vector<float>& w) const;
    float StateRate(int state) const;
    void Enter(int state, float normalizedTime);
    void Leave(const Playing& p);
    const AnimatorTransition* PickTransition() const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void ConsumeTriggers(const AnimatorTransition& t);
    void Begin(const AnimatorTransition& t);
    void AddStatePose(const Playing& p, float weight);
    void AddClipPose(const AnimationClip* clip, float clipTime, float weight);
    const ClipBones& Bones(const AnimationClip* clip);
    void SlotBones(ClipBones& clip);
    bool HierarchyChanged() const;
    void Rebind();
    AnimatorStateInfo Info(const Playing& p) const;

    // Held so that a controller swapped by writing the field is noticed, never mistaken for
    // a new asset at the same address.
    std::shared_ptr<RuntimeAnimatorController> bound_;
    const AnimatorController* graph_ = nullptr;
    std::vector<Value> values_;
    std::vector<float> dampVelocity_;
    Playing current_;
    Playing next_;
    float fadeElapsed_ = 0.0f;
    float fadeDuration_ = 0.0f;
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours_;
    std::unordered_map<const AnimationClip*, ClipBones> bones_;
    std::vector<Accum> accum_;
    // Bound once and checked each frame in one pass over links_: re-parenting or destroying
    // anything between a bone and this animator binds the slots again.
    std::vector<Link> links_;
    std::unordered_map<const Transform*, int> slotOf_;
    std::unordered_set<const Transform*> linked_;
    // Blend tree weights of the state being weighed (reused, not allocated per frame).
    mutable std::vector<float> treeWeights_;
    std::vector<std::string> warned_;
    bool listed_ = false;
    bool bindDone_ = false;
    // The bones below changed since the controller was bound (a limb cut off, a part moved
    // away): a clip first played after that may name bones that are rightly gone.
    bool reshaped_ = false;
};

}  // namespace sd
