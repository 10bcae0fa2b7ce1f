/*
 * Writes the parameters of the active state, or of a default one, to an animator every frame.
 * Awake maps the state names to indices in States; Update resolves ActiveState through that map
 * and passes the result to Apply. The map is built only in Awake, so a state added later is not
 * found by name until Awake runs again.
 */
#include "toolkit/state/ObjectStateAnimator.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "toolkit/state/SetupLine.h"

namespace sd::toolkit {

void StateParameter::Evaluate(Animator&) const {}

void FloatParameter::Evaluate(Animator& animator) const {
    const float current = animator.GetFloat(name);
    // With Value 1 and Lerp 0.5, a float at 0 goes to 0.5, then to 0.75. The step is taken per
    // call and is not scaled by frame time.
    animator.SetFloat(name, current + (Value - current) * Lerp);
}

void BoolParameter::Evaluate(Animator& animator) const {
    animator.SetBool(name, Value);
}

void IntParameter::Evaluate(Animator& animator) const {
    animator.SetInteger(name, Value);
}

void ObjectStateAnimator::Awake() {
    animator_ = GetComponent<Animator>();
    stateMap_.clear();
    for (std::size_t k = 0; k < States.size(); ++k) {
        // The first state of a repeated name wins.
        if (!stateMap_.emplace(States[k].name, k).second)
            ReportSetup(*this, "ObjectStateAnimator",
                        "repeated state name '" + States[k].name + "'");
    }
    last_ = nullptr;
    lastName_.clear();
}

const ObjectStateAnimator::State* ObjectStateAnimator::Find(const std::string& name) {
    if (last_ && name == lastName_)
        return last_;
    auto it = stateMap_.find(name);
    // The index dates from Awake; the bound check covers a States list that has become shorter
    // since.
    if (it == stateMap_.end() || it->second >= States.size())
        return nullptr;
    lastName_ = name;
    last_ = &States[it->second];
    return last_;
}

void ObjectStateAnimator::Update() {
    if (!animator_)
        return;
    // An unknown name is treated like an empty one: Default is applied if allowed, otherwise the
    // animator is left as it is.
    const State* state = ActiveState.empty() ? nullptr : Find(ActiveState);
    if (state)
        Apply(*state);
    else if (UseDefaultState)
        Apply(Default);
}

void ObjectStateAnimator::Apply(const State& state) {
    Animator* animator = animator_.Get();
    if (!animator)
        return;
    for (const FloatParameter& p : state.Floats) p.Evaluate(*animator);
    for (const BoolParameter& p : state.Booleans) p.Evaluate(*animator);
    for (const IntParameter& p : state.Integers) p.Evaluate(*animator);
}

}  // namespace sd::toolkit
