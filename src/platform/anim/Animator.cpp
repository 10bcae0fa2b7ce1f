/*
 * Plays a controller's state graph on the bones below its object. Bind ties the component to its
 * controller and sizes the parameter values and behaviour lists to the graph, so the code that
 * indexes them relies on a successful Bind. Evaluate then advances the playing state and the one
 * fading in, may start a transition, mixes the clips' samples into one accumulator per distinct
 * bone, and writes the result to the transforms. The mapping from clip curves to accumulators is
 * cached and redone when a watched parent link changes.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace sd {
namespace {

// Holds plain pointers that own nothing, so OnDisable and the destructor both have to take the
// animator out.
std::vector<Animator*>& EnabledList() {
    static std::vector<Animator*> list;
    return list;
}

constexpr int kAnyType = -1;

bool NumericMatches(AnimatorParameterType type, int wanted) {
    return wanted == kAnyType || static_cast<int>(type) == wanted;
}

/// Blend weights of a tree's children for the current parameter values.
void TreeWeights(const BlendTree& tree, float x, float y, std::vector<float>& w) {
    const auto& ch = tree.children;
    w.assign(ch.size(), 0.0f);
    if (ch.empty())
        return;
    if (tree.dimensions == 1) {
        // The children must be in rising order of threshold. Outside their range the nearest end
        // child plays alone.
        if (x <= ch.front().threshold)
            return void(w.front() = 1.0f);
        if (x >= ch.back().threshold)
            return void(w.back() = 1.0f);
        for (std::size_t i = 0; i + 1 < ch.size(); ++i) {
            float a = ch[i].threshold, b = ch[i + 1].threshold;
            if (x >= a && x <= b) {
                // With thresholds 0, 2 and 6 and x = 3, the pair 2 and 6 is found and f is 0.25,
                // giving the weights 0, 0.75 and 0.25.
                float f = b > a ? (x - a) / (b - a) : 0.0f;
                w[i] = 1.0f - f;
                w[i + 1] = f;
                return;
            }
        }
        return;
    }
    // 2D: inverse square distance, so a child exactly under the point plays alone.
    Vec2 p(x, y);
    float sum = 0.0f;
    for (std::size_t i = 0; i < ch.size(); ++i) {
        Vec2 d = ch[i].position - p;
        float d2 = glm::dot(d, d);
        // Closer than 1e-4 counts as a direct hit, which also avoids dividing by zero. Weights
        // already written for earlier children have to be cleared.
        if (d2 < 1e-8f) {
            std::fill(w.begin(), w.end(), 0.0f);
            w[i] = 1.0f;
            return;
        }
        w[i] = 1.0f / d2;
        sum += w[i];
    }
    // Scales the sum to 1: children at distances 1 and 2 get 1 and 0.25, which become 0.8 and 0.2.
    for (float& v : w) v /= sum;
}

}  // namespace

Animator::Animator() = default;

Animator::~Animator() {
    auto& list = EnabledList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<Animator*>& Animator::Enabled() {
    SD_ASSERT_MAIN_THREAD();
    return EnabledList();
}

void Animator::OnEnable() {
    // A second entry in the list would evaluate this animator twice a frame and so play it at
    // double speed.
    if (!listed_)
        EnabledList().push_back(this);
    listed_ = true;
}

void Animator::OnDisable() {
    auto& list = EnabledList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
}

// The list is keyed by name alone, so a name already reported for one problem stays silent for
// another.
void Animator::Warn(std::string_view name, std::string_view what) {
    // A name set every frame warns once and then costs a look through a short list.
    if (std::find(warned_.begin(), warned_.end(), name) != warned_.end())
        return;
    warned_.emplace_back(name);
    log::Warning("Animator '{}': {} '{}'", gameObject() ? gameObject()->Path() : std::string("?"),
                 what, name);
}

bool Animator::Bind() {
    // The usual path: nothing has changed and the call costs a comparison, so the other methods
    // can call Bind freely. It also notices a `controller` assigned directly rather than through
    // SetController. `bindDone_` marks the first call, when a null controller would otherwise look
    // already bound.
    if (bindDone_ && bound_ == controller)
        return graph_ != nullptr;
    bindDone_ = true;
    // Values carry over by name, so an override controller keeps what game code has set.
    std::unordered_map<std::string, Value> old;
    // Must run before `graph_` is replaced, since the old graph supplies the names for the old
    // values.
    if (graph_)
        for (std::size_t i = 0; i < graph_->parameters.size() && i < values_.size(); ++i)
            old[graph_->parameters[i].name] = values_[i];
    bound_ = controller;
    graph_ = controller ? controller->Graph() : nullptr;
    current_ = {};
    next_ = {};
    fadeElapsed_ = fadeDuration_ = 0.0f;
    // Emptied before Rebind, which therefore has no clips to slot and just clears the accumulators
    // and watched links.
    bones_.clear();
    reshaped_ = false;
    Rebind();
    behaviours_.clear();
    values_.clear();
    dampVelocity_.clear();
    if (!graph_)
        return false;
    for (const AnimatorParameter& p : graph_->parameters) {
        // Float parameters use `f`; ints, bools and triggers share `i`. A value carried over from
        // the old controller takes precedence over the default.
        Value v;
        if (auto it = old.find(p.name); it != old.end())
            v = it->second;
        else if (p.type == AnimatorParameterType::Float)
            v.f = p.defaultValue;
        else
            v.i = static_cast<int>(p.defaultValue);
        values_.push_back(v);
    }
    dampVelocity_.assign(values_.size(), 0.0f);
    const TypeInfo* base = TypeRegistry::Get().Of<StateBehaviour>();
    // One list per state, at the state's own index; Enter and Leave index it that way. States
    // without behaviours keep an empty list.
    behaviours_.resize(graph_->states.size());
    for (std::size_t s = 0; s < graph_->states.size(); ++s) {
        for (const Json& entry : graph_->states[s].behaviours) {
            std::string type = entry.value("type", std::string());
            const TypeInfo* info = TypeRegistry::Get().Find(type);
            // An unregistered type, one that cannot be created or one not derived from
            // StateBehaviour is skipped with a warning; the state keeps its other behaviours.
            if (!info || !info->create || !base || !info->IsA(base)) {
                Warn(type, "unknown state behaviour type");
                continue;
            }
            std::unique_ptr<Object> obj = info->create();
            if (auto it = entry.find("fields"); it != entry.end()) {
                LoadContext ctx;
                ctx.file = controller->name;
                ctx.component = type;
                ctx.resolve = [](const Json&) -> Object* { return nullptr; };
                ReadFields(*it, info->fromObject(obj.get()), *info, ctx);
            }
            if (auto* b = dynamic_cast<StateBehaviour*>(obj.get())) {
                // Ownership is given up only after the cast has succeeded. Otherwise `obj` still
                // holds the object and frees it.
                obj.release();
                behaviours_[s].emplace_back(b);
            }
        }
    }
    return true;
}

void Animator::SetController(std::shared_ptr<RuntimeAnimatorController> newController) {
    SD_ASSERT_MAIN_THREAD();
    if (newController == controller)
        return;
    // A state left by a controller swap is still left: its behaviours hear of it even when
    // the controller changes under them.
    if (graph_ && bound_ == controller) {
        if (next_.state >= 0)
            Leave(next_);
        if (current_.state >= 0)
            Leave(current_);
    }
    // Assigned after the exits above. A behaviour that sets a parameter in OnStateExit goes
    // through Bind, which would switch to the new graph in the middle of leaving the old one if
    // `controller` had already changed.
    controller = std::move(newController);
    Bind();
}

// Turns a name into an index into `values_`, or -1 after a warning; setters then do nothing and
// getters return zero or false. Because it binds first, parameters can be set before the first
// Evaluate.
int Animator::Param(std::string_view name, int wantedType) {
    if (!Bind()) {
        Warn(name, "no controller for parameter");
        return -1;
    }
    int i = graph_->FindParameter(name);
    if (i < 0) {
        Warn(name, "no parameter");
        return -1;
    }
    if (!NumericMatches(graph_->parameters[static_cast<std::size_t>(i)].type, wantedType)) {
        Warn(name, "wrong type for parameter");
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Float));
    if (i >= 0)
        values_[static_cast<std::size_t>(i)].f = value;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Float));
    if (i < 0)
        return;
    auto k = static_cast<std::size_t>(i);
    // Without damping the value is set at once. The velocity is cleared so that a later damped
    // call starts from rest.
    if (dampTime <= 0.0f) {
        values_[k].f = value;
        dampVelocity_[k] = 0.0f;
        return;
    }
    // SmoothDamp moves part of the way per call and keeps its speed in `dampVelocity_`, so the
    // caller has to repeat the call each frame until the value arrives.
    values_[k].f = math::SmoothDamp(values_[k].f, value, dampVelocity_[k], dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Float));
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Int));
    if (i >= 0)
        values_[static_cast<std::size_t>(i)].i = value;
}

int Animator::GetInteger(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Int));
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Bool));
    if (i >= 0)
        values_[static_cast<std::size_t>(i)].i = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Bool));
    return i >= 0 && values_[static_cast<std::size_t>(i)].i != 0;
}

// The trigger stays set until a transition that has it as a condition is taken or ResetTrigger is
// called, so it can wait over many frames.
void Animator::SetTrigger(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Trigger));
    if (i >= 0)
        values_[static_cast<std::size_t>(i)].i = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    int i = Param(name, static_cast<int>(AnimatorParameterType::Trigger));
    if (i >= 0)
        values_[static_cast<std::size_t>(i)].i = 0;
}

bool Animator::HasParameter(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    return Bind() && graph_->FindParameter(name) >= 0;
}

void Animator::Play(std::string_view stateName) {
    SD_ASSERT_MAIN_THREAD();
    if (!Bind())
        return;
    int s = graph_->FindState(stateName);
    if (s < 0) {
        Warn(stateName, "no state");
        return;
    }
    // Switches without a fade. During a cross-fade both states have been entered, so both must be
    // left. Naming the state already playing restarts it, with an exit and an enter for its
    // behaviours.
    if (next_.state >= 0)
        Leave(next_);
    if (current_.state >= 0)
        Leave(current_);
    next_ = {};
    Enter(s, 0.0f);
}

// During a cross-fade this still names the state fading out: the new one becomes current when the
// fade ends.
std::string Animator::CurrentStateName() const {
    SD_ASSERT_MAIN_THREAD();
    if (!graph_ || current_.state < 0)
        return {};
    return graph_->states[static_cast<std::size_t>(current_.state)].name;
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
    AnimatorStateInfo info;
    if (!graph_ || p.state < 0)
        return info;
    info.name = graph_->states[static_cast<std::size_t>(p.state)].name;
    info.normalizedTime = p.normalizedTime;
    info.length = StateLength(p.state);
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    SD_ASSERT_MAIN_THREAD();
    return Info(current_);
}

void Animator::CurrentTreeWeights(const BlendTree& tree, std::vector<float>& w) const {
    // A negative index means that the axis has no parameter, and it then counts as 0. The value is
    // read from `f`, the slot of Float parameters.
    float x = tree.parameterX >= 0 ? values_[static_cast<std::size_t>(tree.parameterX)].f : 0.0f;
    float y = tree.parameterY >= 0 ? values_[static_cast<std::size_t>(tree.parameterY)].f : 0.0f;
    TreeWeights(tree, x, y, w);
}

// The length in seconds that normalized time is measured against. A blend tree's length shifts
// with its weights, so it is worked out afresh on each call.
float Animator::StateLength(int state) const {
    const AnimatorState& s = graph_->states[static_cast<std::size_t>(state)];
    float length = 0.0f;
    if (s.blendTree) {
        std::vector<float>& w = treeWeights_;
        CurrentTreeWeights(*s.blendTree, w);
        for (std::size_t i = 0; i < w.size(); ++i) {
            const AnimationClip* c = bound_->Resolve(s.blendTree->children[i].clip.get());
            float childSpeed = std::abs(s.blendTree->children[i].speed);
            // Weights 0.75 and 0.25 on clips of 1.0 s and 0.8 s, the second at speed 2, give 0.75
            // + 0.25 * 0.4 = 0.85 s. A child with speed 0 is left out, as it would divide by zero.
            if (c && childSpeed > 0.0f)
                length += w[i] * c->length / childSpeed;
        }
    } else if (const AnimationClip* c = bound_->Resolve(s.clip.get())) {
        length = c->length;
    }
    // A state without motion still takes time, so exit times on it mean seconds.
    return length > 0.0f ? length : 1.0f;
}

float Animator::StateRate(int state) const {
    const AnimatorState& s = graph_->states[static_cast<std::size_t>(state)];
    float rate = s.speed;
    if (s.speedParameter >= 0) {
        const AnimatorParameter& p = graph_->parameters[static_cast<std::size_t>(s.speedParameter)];
        const Value& v = values_[static_cast<std::size_t>(s.speedParameter)];
        // Speeds multiply: a state speed of 1.5 with the parameter at 2 plays at 3. A bool
        // parameter acts as 0 or 1, so false stops the state.
        rate *= p.type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
    }
    return rate;
}

void Animator::Enter(int state, float normalizedTime) {
    // Set before the behaviours are called, so they already find the new state as the current one.
    current_ = {state, normalizedTime};
    AnimatorStateInfo info = Info(current_);
    for (auto& b : behaviours_[static_cast<std::size_t>(state)]) b->OnStateEnter(*this, info);
}

void Animator::Leave(const Playing& p) {
    AnimatorStateInfo info = Info(p);
    for (auto& b : behaviours_[static_cast<std::size_t>(p.state)]) b->OnStateExit(*this, info);
}

// The conditions are joined by "and", and an empty list holds. If and IfNot read the integer slot
// that bools and triggers use; the other modes compare as floats, whatever the parameter's type.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const AnimatorParameter& p = graph_->parameters[static_cast<std::size_t>(c.parameter)];
        const Value& v = values_[static_cast<std::size_t>(c.parameter)];
        float n = p.type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v.i != 0;
                break;
            case ConditionMode::IfNot:
                ok = v.i == 0;
                break;
            case ConditionMode::Greater:
                ok = n > c.threshold;
                break;
            case ConditionMode::Less:
                ok = n < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = n == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = n != c.threshold;
                break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Any-state transitions are tried before the current state's own, and within a list the first
// match wins, so their order is their priority.
const AnimatorTransition* Animator::PickTransition() const {
    for (const AnimatorTransition& t : graph_->anyStateTransitions) {
        // Without this test a condition that stays true would restart its target state again and
        // again.
        if (t.to == current_.state && !t.canTransitionToSelf)
            continue;
        if (ConditionsHold(t))
            return &t;
    }
    for (const AnimatorTransition& t :
         graph_->states[static_cast<std::size_t>(current_.state)].transitions) {
        // Normalized time is not wrapped for loops. An exit time of 0.9 is met from 90% of the
        // first pass onwards, and 2.5 waits for two and a half passes.
        if (t.hasExitTime && current_.normalizedTime < t.exitTime)
            continue;
        if (t.conditions.empty() && !t.hasExitTime)
            continue;  // would fire every frame
        if (ConditionsHold(t))
            return &t;
    }
    return nullptr;
}

// Resets just the triggers this transition tests; others that are set stay set for a later
// transition.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (graph_->parameters[static_cast<std::size_t>(c.parameter)].type ==
            AnimatorParameterType::Trigger)
            values_[static_cast<std::size_t>(c.parameter)].i = 0;
}

void Animator::Begin(const AnimatorTransition& t) {
    // Done before any state callback, so a trigger that a behaviour sets in OnStateEnter is not
    // wiped.
    ConsumeTriggers(t);
    // A cut leaves the old state before entering the new one. With a fade the order is reversed:
    // the new state is entered at the start, and the old one is left when the fade ends.
    if (t.duration <= 0.0f) {
        Playing old = current_;
        Leave(old);
        Enter(t.to, 0.0f);
        return;
    }
    Playing keep = current_;
    Enter(t.to, 0.0f);  // tells the behaviours and sets current_; put the fading state back
    next_ = current_;
    current_ = keep;
    fadeElapsed_ = 0.0f;
    fadeDuration_ = t.duration;
}

void Animator::Evaluate(float deltaTime) {
    SD_ASSERT_MAIN_THREAD();
    if (!Bind())
        return;
    if (graph_->states.empty())
        return;
    // The default state is entered on the first evaluation after a bind, unless Play has already
    // chosen one. OnStateEnter therefore runs here and not when the component is enabled.
    if (current_.state < 0)
        Enter(graph_->defaultState, 0.0f);
    float dt = deltaTime * speed;

    // Normalized time counts passes through the state: 0.04 s at rate 1 in a state 0.8 s long adds
    // 0.05.
    current_.normalizedTime += dt * StateRate(current_.state) / StateLength(current_.state);
    if (next_.state >= 0) {
        next_.normalizedTime += dt * StateRate(next_.state) / StateLength(next_.state);
        // The fade follows the animator's `speed` but not the rates of the two states.
        fadeElapsed_ += dt;
        if (fadeElapsed_ >= fadeDuration_) {
            Playing old = current_;
            // The new state takes over before Leave runs, so the old state's behaviours see it as
            // current and see no fade in progress.
            current_ = next_;
            next_ = {};
            Leave(old);
        }
    }
    // A cross-fade runs to its end before the next transition is looked at.
    if (next_.state < 0)
        if (const AnimatorTransition* t = PickTransition())
            Begin(*t);

    // Checked after the state callbacks, which may have moved or destroyed bones, and before the
    // accumulators' bone pointers are used. From the first change on, `reshaped_` silences
    // warnings about missing bones.
    if (HierarchyChanged()) {
        reshaped_ = true;
        Rebind();
    }
    // Clearing the weights is enough: a part with weight 0 has its old value overwritten by the
    // first sample.
    for (Accum& a : accum_) a.wp = a.wr = a.ws = 0.0f;
    // 0.1 s into a fade of 0.25 s gives 0.4, so the current state contributes 0.6 and the next one
    // 0.4.
    float w = next_.state >= 0 && fadeDuration_ > 0.0f
                  ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f)
                  : 0.0f;
    AddStatePose(current_, 1.0f - w);
    if (next_.state >= 0)
        AddStatePose(next_, w);
    for (const Accum& a : accum_) {
        if (a.wp <= 0.0f && a.wr <= 0.0f && a.ws <= 0.0f)
            continue;  // no clip of this frame moves it
        Transform* t = a.bone;
        // A bone only one side of a cross-fade animates blends from where it stands; one that
        // every side animates takes the blended pose as it is.
        constexpr float kWhole = 1.0f - 1e-5f;
        // The threshold sits slightly below 1 because rounding can leave a full sum of weights
        // just short of it. A bone animated only by a state at weight 0.4 moves 40% of the way
        // from its present pose to the sampled one.
        Vec3 p = a.wp >= kWhole ? a.position
                 : a.wp > 0.0f  ? math::Lerp(t->localPosition(), a.position, a.wp)
                                : t->localPosition();
        Quat r = a.wr >= kWhole ? a.rotation
                 : a.wr > 0.0f  ? math::Slerp(t->localRotation(), a.rotation, a.wr)
                                : t->localRotation();
        Vec3 s = a.ws >= kWhole ? a.scale
                 : a.ws > 0.0f  ? math::Lerp(t->localScale(), a.scale, a.ws)
                                : t->localScale();
        t->SetLocalPose(p, r, s);
    }
}

void Animator::AddStatePose(const Playing& p, float weight) {
    if (weight <= 0.0f || p.state < 0)
        return;
    const AnimatorState& s = graph_->states[static_cast<std::size_t>(p.state)];
    if (s.blendTree) {
        // StateLength fills this same buffer, so nothing called inside the loop may go through it
        // while the weights are in use.
        std::vector<float>& w = treeWeights_;
        CurrentTreeWeights(*s.blendTree, w);
        for (std::size_t i = 0; i < w.size(); ++i) {
            const AnimationClip* c = bound_->Resolve(s.blendTree->children[i].clip.get());
            // Children stay in step: each is at the same fraction of its own length.
            if (c && w[i] > 0.0f)
                AddClipPose(c, p.normalizedTime * c->length, weight * w[i]);
        }
        return;
    }
    // The time may run past the clip's end, and Sample deals with that: 1.25 passes of a 0.8 s
    // clip make 1.0 s, which is 0.2 in a loop and is held at 0.8 otherwise.
    if (const AnimationClip* c = bound_->Resolve(s.clip.get()))
        AddClipPose(c, p.normalizedTime * c->length, weight);
}

// Looks up a clip's bones by path on its first use and caches them by clip. A bone that is not
// found keeps a null entry, because positions in the list must match the clip's curve indices,
// which AddClipPose passes to Sample.
const Animator::ClipBones& Animator::Bones(const AnimationClip* clip) {
    auto it = bones_.find(clip);
    if (it != bones_.end())
        return it->second;
    ClipBones found;
    for (const BoneCurve& c : clip->curves) {
        Transform* t = c.path.empty() ? transform() : transform()->Find(c.path);
        if (!t && !reshaped_)
            Warn(clip->name + ":" + c.path, "no bone for clip curve");
        found.bones.emplace_back(t);
    }
    ClipBones& bound = bones_.emplace(clip, std::move(found)).first->second;
    SlotBones(bound);
    return bound;
}

void Animator::SlotBones(ClipBones& clip) {
    // Curves keep -1 when their bone is missing, destroyed or no longer below this object, and
    // AddClipPose skips them.
    clip.slots.assign(clip.bones.size(), -1);
    Transform* self = transform();
    for (std::size_t i = 0; i < clip.bones.size(); ++i) {
        Transform* t = clip.bones[i].Get();
        if (!t)
            continue;
        // Watch the way up from the bone, so that a cut or a re-parenting is noticed.
        for (Transform* n = t; n && n != self; n = n->parent())
            if (linked_.insert(n).second)
                links_.push_back({n, n->parent()});
        // Tested after the links are recorded, so a bone that has been moved away is still watched
        // and gets a slot again once it is put back.
        if (!t->IsChildOf(self))
            continue;
        // Curves of different clips that move the same bone share one slot, which is where their
        // weights add up.
        auto [at, added] = slotOf_.try_emplace(t, static_cast<int>(accum_.size()));
        if (added)
            accum_.push_back(Accum{.bone = t});
        clip.slots[i] = at->second;
    }
}

// Compares each watched node's parent with the one recorded when slots were assigned. A destroyed
// node counts as a change; the rebind that follows no longer finds it and stops watching it.
bool Animator::HierarchyChanged() const {
    for (const Link& l : links_) {
        const Transform* n = l.node.Get();
        if (!n || n->parent() != l.parent)
            return true;
    }
    return false;
}

// The four containers are cleared together, since slot numbers are positions in `accum_`. Bones
// already found by path are kept, so one re-parented elsewhere below this object goes on being
// animated.
void Animator::Rebind() {
    accum_.clear();
    links_.clear();
    slotOf_.clear();
    linked_.clear();
    for (auto& [clip, bones] : bones_) SlotBones(bones);
}

// Position, rotation and scale carry separate weights, because a clip may animate just some of
// them on a bone.
void Animator::AddClipPose(const AnimationClip* clip, float clipTime, float weight) {
    const ClipBones& bones = Bones(clip);
    for (std::size_t i = 0; i < bones.slots.size(); ++i) {
        int slot = bones.slots[i];
        if (slot < 0)
            continue;
        Accum& a = accum_[static_cast<std::size_t>(slot)];
        BoneSample s = clip->Sample(i, clipTime);
        if (s.position) {
            // A running weighted average: weights 0.5, 0.3 and 0.2 blend with factors 0.3 / 0.8 =
            // 0.375 and then 0.2 / 1.0 = 0.2, which leaves each sample with its own share. The
            // first sample is taken whole, replacing last frame's value.
            a.position = a.wp > 0.0f ? math::Lerp(a.position, *s.position, weight / (a.wp + weight))
                                     : *s.position;
            a.wp += weight;
        }
        if (s.rotation) {
            a.rotation = a.wr > 0.0f
                             ? math::Slerp(a.rotation, *s.rotation, weight / (a.wr + weight))
                             : *s.rotation;
            a.wr += weight;
        }
        if (s.scale) {
            a.scale =
                a.ws > 0.0f ? math::Lerp(a.scale, *s.scale, weight / (a.ws + weight)) : *s.scale;
            a.ws += weight;
        }
    }
}

}  // namespace sd
