#pragma once
/// ObjectStateAnimator: drives the animator on its object from named states (a door's
/// "Closed" and "Open" as an "Openness" float that eases there). Every frame the state named
/// by ActiveState is applied, or Default when none applies and UseDefaultState is set.
/// Main thread only.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class Animator;
}

namespace sd::toolkit {

/// One animator parameter a state sets; the base sets nothing.
struct StateParameter {
    std::string name;
    virtual ~StateParameter() = default;
    virtual void Evaluate(Animator& animator) const;
};

/// Eases the float towards Value by Lerp each frame (Lerp 1 sets it at once).
struct FloatParameter : StateParameter {
    float Value = 0.0f;
    float Lerp = 0.0f;
    void Evaluate(Animator& animator) const override;
};

struct BoolParameter : StateParameter {
    bool Value = false;
    void Evaluate(Animator& animator) const override;
};

struct IntParameter : StateParameter {
    std::int32_t Value = 0;
    void Evaluate(Animator& animator) const override;
};

class ObjectStateAnimator : public Behaviour {
public:
    struct State {
        std::string name;
        std::vector<FloatParameter> Floats;
        std::vector<BoolParameter> Booleans;
        std::vector<IntParameter> Integers;
    };

    std::string ActiveState;
    std::vector<State> States;
    State Default;
    bool UseDefaultState = true;

    void Awake() override;
    void Update() override;

    void SetActiveState(const std::string& value) { ActiveState = value; }
    /// Sets every parameter of `state` on the animator.
    void Apply(const State& state);

private:
    const State* Find(const std::string& name);

    std::unordered_map<std::string, std::size_t> stateMap_;
    Ref<Animator> animator_;
    // The state found last, so a state held for many frames is not looked up each frame.
    std::string lastName_;
    const State* last_ = nullptr;
};

}  // namespace sd::toolkit
