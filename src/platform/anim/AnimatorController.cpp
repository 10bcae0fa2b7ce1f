#include "platform/anim/AnimatorController.h"

#include <algorithm>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace sd {
namespace {

bool ParseType(const std::string& s, AnimatorParameterType& out) {
    if (s == "float")
        out = AnimatorParameterType::Float;
    else if (s == "int")
        out = AnimatorParameterType::Int;
    else if (s == "bool")
        out = AnimatorParameterType::Bool;
    else if (s == "trigger")
        out = AnimatorParameterType::Trigger;
    else
        return false;
    return true;
}

bool ParseMode(const std::string& s, ConditionMode& out) {
    static const std::pair<const char*, ConditionMode> modes[] = {
        {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
        {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
    for (auto& [name, mode] : modes)
        if (s == name)
            return out = mode, true;
    return false;
}

/// Reads the state names first so transitions may point forwards.
struct Reader {
    AnimatorController& c;
    std::string_view path;
    bool ok = true;

    void Fail(std::string_view what) {
        if (ok)
            log::Error("Animator controller '{}': {}", path, what);
        ok = false;
    }

    std::shared_ptr<AnimationClip> Clip(const Json& j) {
        if (!j.is_string()) {
            Fail("a clip must be given by its path");
            return nullptr;
        }
        // A missing clip is logged by the asset layer; the state then holds still.
        return Assets::Load<AnimationClip>(j.get<std::string>());
    }

    int Parameter(const Json& j, AnimatorParameterType wanted, bool numeric) {
        if (!j.is_string())
            return -1;
        int i = c.FindParameter(j.get<std::string>());
        if (i < 0) {
            Fail("unknown parameter '" + j.get<std::string>() + "'");
            return -1;
        }
        auto type = c.parameters[static_cast<std::size_t>(i)].type;
        if (numeric ? (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int)
                    : type != wanted)
            Fail("parameter '" + j.get<std::string>() + "' has the wrong type");
        return i;
    }

    bool Transition(const Json& j, AnimatorTransition& t) {
        if (!j.is_object() || !j.contains("to") || !j["to"].is_string()) {
            Fail("a transition needs a \"to\" state");
            return false;
        }
        t.to = c.FindState(j["to"].get<std::string>());
        if (t.to < 0) {
            Fail("transition to unknown state '" + j["to"].get<std::string>() + "'");
            return false;
        }
        t.hasExitTime = j.value("hasExitTime", false);
        t.exitTime = j.value("exitTime", 1.0f);
        t.duration = std::max(0.0f, j.value("duration", 0.0f));
        t.canTransitionToSelf = j.value("canTransitionToSelf", false);
        if (auto it = j.find("conditions"); it != j.end()) {
            if (!it->is_array()) {
                Fail("\"conditions\" must be a list");
                return false;
            }
            for (const Json& cj : *it) {
                AnimatorCondition cond;
                if (!cj.is_object() || !cj.contains("parameter")) {
                    Fail("a condition needs a \"parameter\"");
                    return false;
                }
                std::string mode = cj.value("mode", std::string("if"));
                if (!ParseMode(mode, cond.mode)) {
                    Fail("unknown condition mode '" + mode + "'");
                    return false;
                }
                cond.parameter = c.FindParameter(
                    cj["parameter"].is_string() ? cj["parameter"].get<std::string>() : "");
                if (cond.parameter < 0) {
                    Fail("condition on unknown parameter '" + cj["parameter"].dump() + "'");
                    return false;
                }
                cond.threshold = cj.value("threshold", 0.0f);
                t.conditions.push_back(cond);
            }
        }
        return true;
    }

    void Transitions(const Json& list, std::vector<AnimatorTransition>& out) {
        if (!list.is_array()) {
            Fail("transitions must be a list");
            return;
        }
        for (const Json& tj : list) {
            AnimatorTransition t;
            if (Transition(tj, t))
                out.push_back(std::move(t));
        }
    }

    void Tree(const Json& j, AnimatorState& s) {
        auto tree = std::make_unique<BlendTree>();
        std::string type = j.value("type", std::string("1D"));
        tree->dimensions = type == "2D" ? 2 : 1;
        if (tree->dimensions == 1) {
            tree->parameterX =
                Parameter(j.value("parameter", Json()), AnimatorParameterType::Float, true);
        } else {
            tree->parameterX =
                Parameter(j.value("parameterX", Json()), AnimatorParameterType::Float, true);
            tree->parameterY =
                Parameter(j.value("parameterY", Json()), AnimatorParameterType::Float, true);
        }
        if (tree->parameterX < 0 || (tree->dimensions == 2 && tree->parameterY < 0))
            Fail("a blend tree needs its parameters");
        for (const Json& cj : j.value("children", Json::array())) {
            BlendChild child;
            if (!cj.is_object() || !cj.contains("clip")) {
                Fail("a blend tree child needs a clip");
                continue;
            }
            child.clip = Clip(cj["clip"]);
            child.threshold = cj.value("threshold", 0.0f);
            child.speed = cj.value("speed", 1.0f);
            if (auto p = cj.find("position"); p != cj.end() && p->is_array() && p->size() == 2)
                child.position = Vec2((*p)[0].get<float>(), (*p)[1].get<float>());
            tree->children.push_back(std::move(child));
        }
        std::stable_sort(
            tree->children.begin(), tree->children.end(),
            [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
        s.blendTree = std::move(tree);
    }
};

}  // namespace

int AnimatorController::FindParameter(std::string_view name) const {
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& doc,
                                                                 std::string_view path) {
    auto c = std::make_shared<AnimatorController>();
    Reader r{*c, path};
    if (!doc.is_object()) {
        r.Fail("expected a JSON object");
        return nullptr;
    }
    for (const Json& pj : doc.value("parameters", Json::array())) {
        AnimatorParameter p;
        if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string()) {
            r.Fail("a parameter needs a name");
            break;
        }
        p.name = pj["name"].get<std::string>();
        if (!ParseType(pj.value("type", std::string("float")), p.type))
            r.Fail("parameter '" + p.name + "' has an unknown type");
        if (auto d = pj.find("default"); d != pj.end()) {
            if (d->is_boolean())
                p.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
            else if (d->is_number())
                p.defaultValue = d->get<float>();
        }
        if (c->parameterIndex_.count(p.name))
            r.Fail("parameter '" + p.name + "' is declared twice");
        c->parameterIndex_[p.name] = static_cast<int>(c->parameters.size());
        c->parameters.push_back(std::move(p));
    }
    const Json states = doc.value("states", Json::array());
    if (!states.is_array() || states.empty())
        r.Fail("a controller needs at least one state");
    for (const Json& sj : states) {
        AnimatorState s;
        if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
            r.Fail("a state needs a name");
            break;
        }
        s.name = sj["name"].get<std::string>();
        c->states.push_back(std::move(s));
    }
    if (!r.ok)
        return nullptr;
    for (std::size_t i = 0; i < c->states.size(); ++i) {
        const Json& sj = states[i];
        AnimatorState& s = c->states[i];
        if (auto it = sj.find("clip"); it != sj.end())
            s.clip = r.Clip(*it);
        if (auto it = sj.find("blendTree"); it != sj.end())
            r.Tree(*it, s);
        s.speed = sj.value("speed", 1.0f);
        if (auto it = sj.find("speedParameter"); it != sj.end())
            s.speedParameter = r.Parameter(*it, AnimatorParameterType::Float, true);
        if (auto it = sj.find("transitions"); it != sj.end())
            r.Transitions(*it, s.transitions);
        for (const Json& bj : sj.value("behaviours", Json::array())) {
            if (!bj.is_object() || !bj.contains("type")) {
                r.Fail("a behaviour needs a \"type\"");
                continue;
            }
            s.behaviours.push_back(bj);
        }
    }
    if (auto it = doc.find("anyStateTransitions"); it != doc.end())
        r.Transitions(*it, c->anyStateTransitions);
    if (auto it = doc.find("defaultState"); it != doc.end()) {
        c->defaultState = it->is_string() ? c->FindState(it->get<std::string>()) : -1;
        if (c->defaultState < 0)
            r.Fail("unknown default state " + it->dump());
    }
    if (!r.ok)
        return nullptr;
    return c;
}

}  // namespace sd
