/*
 * Builds an animation graph from a JSON document, turning the names used in it into indices.
 * FromJson works in passes: parameters and their index first, then the bare names of the states,
 * then each state's body, and last the any-state transitions and the default state. The later
 * passes look names up through FindParameter and FindState, so the order matters. A Reader carries
 * what the passes share: the controller being filled, the place in the document for messages, and
 * a flag that Fail clears. FromJson checks that flag after the names and again at the end, and
 * returns null if it is down; value errors reported through the load context leave it alone.
 */
#include "platform/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/JsonRead.h"
#include "platform/core/Log.h"

namespace sd {
namespace {

// The spelling must match exactly, case included. On false, out keeps the value it had, so the
// caller has to act on the result.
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
    // The return expression assigns out first and then yields true through the comma operator; out
    // stays untouched when no name matches.
    for (auto& [name, mode] : modes)
        if (s == name)
            return out = mode, true;
    return false;
}

/// Reads the state names first so transitions may point forwards.
struct Reader {
    AnimatorController& c;
    // A view, not a copy: the text passed to the constructor must outlive the Reader, as it does
    // inside FromJson.
    std::string_view path;
    // Goes from true to false and is not set back, so a failure in an early pass still counts at
    // the last check.
    bool ok = true;
    /// Where in the graph the reader is ("states/Idle/transitions[1]"), for field lines.
    std::string place;
    LoadContext ctx;

    Reader(AnimatorController& controller, std::string_view file) : c(controller), path(file) {
        ctx.file = std::string(file);
        // The lambda reads place when it is called, so a message names the spot reached by then.
        // It captures this, so a Reader must not be copied or moved: the copy's context would
        // still point at the old object.
        ctx.objectPath = [this] { return place; };
    }

    /// A broken graph (a transition to no state, a condition on no parameter) cannot run:
    /// one line, and the controller is not loaded.
    void Fail(std::string_view what) {
        // Parsing often runs on after a failure and may fail again as a result; the first message,
        // nearest the cause, is the one logged.
        if (ok)
            log::Error("Animator controller '{}': {}", path, what);
        ok = false;
    }

    /// A name given as text; false (after a line) when it is something else.
    bool Name(const Json& j, const char* field, std::string& out) {
        ctx.field = field;
        bool read = ReadValue(j, out, ctx);
        // The context is shared by all later reads, so a field name left here would show up in
        // messages about other values.
        ctx.field.clear();
        return read;
    }

    // Anything but a string fails the load, an explicit null included, unlike Parameter, which
    // lets null pass.
    std::shared_ptr<AnimationClip> Clip(const Json& j) {
        if (!j.is_string()) {
            Fail("a clip must be given by its path");
            return nullptr;
        }
        // A missing clip is logged by the asset layer; the state then holds still.
        return Assets::Load<AnimationClip>(j.get<std::string>());
    }

    // Returns the parameter's index, or -1 if there is none to return. Null gives -1 without
    // failing, which lets the caller decide whether the parameter was required: Tree refuses it,
    // while a state's speedParameter may go without.
    int Parameter(const Json& j, AnimatorParameterType wanted, bool numeric) {
        if (!j.is_string()) {
            if (!j.is_null())
                Fail("a parameter must be given by its name, got " + std::string(j.type_name()));
            return -1;
        }
        int i = c.FindParameter(j.get<std::string>());
        if (i < 0) {
            Fail("unknown parameter '" + j.get<std::string>() + "'");
            return -1;
        }
        auto type = c.parameters[static_cast<std::size_t>(i)].type;
        // With numeric set, float and int are both accepted and wanted is not looked at; a bool or
        // trigger fails. The index is still returned after a type failure, which does no harm
        // since the controller is then discarded.
        if (numeric ? (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int)
                    : type != wanted)
            Fail("parameter '" + j.get<std::string>() + "' has the wrong type");
        return i;
    }

    bool Transition(const Json& j, AnimatorTransition& t) {
        // The order of the tests matters: indexing a const JSON object requires the key to exist,
        // so contains must come before j["to"].
        if (!j.is_object() || !j.contains("to") || !j["to"].is_string()) {
            Fail("a transition needs a \"to\" state");
            return false;
        }
        // The target is kept as a position in the states list, so states must not be reordered or
        // removed once transitions are read.
        t.to = c.FindState(j["to"].get<std::string>());
        if (t.to < 0) {
            Fail("transition to unknown state '" + j["to"].get<std::string>() + "'");
            return false;
        }
        ReadMember(j, "hasExitTime", t.hasExitTime, ctx);
        ReadMember(j, "exitTime", t.exitTime, ctx);
        ReadMember(j, "duration", t.duration, ctx);
        // A negative duration becomes an instant change: -0.5 is stored as 0.
        t.duration = std::max(0.0f, t.duration);
        ReadMember(j, "canTransitionToSelf", t.canTransitionToSelf, ctx);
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
                // A condition without a mode is read as "if".
                std::string mode = "if";
                if (auto m = cj.find("mode"); m != cj.end() && !Name(*m, "mode", mode))
                    continue;  // the line is written; the condition is left out
                if (!ParseMode(mode, cond.mode)) {
                    Fail("unknown condition mode '" + mode + "'");
                    return false;
                }
                cond.parameter = c.FindParameter(
                    cj["parameter"].is_string() ? cj["parameter"].get<std::string>() : "");
                if (cond.parameter < 0) {
                    Fail("condition on unknown parameter " +
                         (cj["parameter"].is_string()
                              ? "'" + cj["parameter"].get<std::string>() + "'"
                              : std::string("(not a name)")));
                    return false;
                }
                ReadMember(cj, "threshold", cond.threshold, ctx);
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
        // Kept so that each entry's place is built from the owner's and not from the previous
        // entry's: "states/Idle/transitions[0]" is followed by "states/Idle/transitions[1]". It is
        // put back after the loop for whatever the state reads next.
        std::string owner = place;
        for (std::size_t i = 0; i < list.size(); ++i) {
            place = owner + "/transitions[" + std::to_string(i) + "]";
            AnimatorTransition t;
            if (Transition(list[i], t))
                out.push_back(std::move(t));
        }
        place = owner;
    }

    void Tree(const Json& j, AnimatorState& s) {
        if (!j.is_object()) {
            Fail("a blend tree must be an object");
            return;
        }
        auto tree = std::make_unique<BlendTree>();
        std::string type = "1D";
        ReadMember(j, "type", type, ctx);
        tree->dimensions = type == "2D" ? 2 : 1;
        // Static because the lambda below returns a reference to it for a missing key; a null
        // value then flows into Parameter and the children checks like one written in the file.
        static const Json none;
        auto member = [&](const char* key) -> const Json& {
            auto it = j.find(key);
            return it == j.end() ? none : *it;
        };
        if (tree->dimensions == 1) {
            tree->parameterX = Parameter(member("parameter"), AnimatorParameterType::Float, true);
        } else {
            tree->parameterX = Parameter(member("parameterX"), AnimatorParameterType::Float, true);
            tree->parameterY = Parameter(member("parameterY"), AnimatorParameterType::Float, true);
        }
        // When a parameter was given but wrong, Parameter has already logged the precise reason
        // and this message is dropped. It is seen when the parameter is missing or null.
        if (tree->parameterX < 0 || (tree->dimensions == 2 && tree->parameterY < 0))
            Fail("a blend tree needs its parameters");
        const Json& children = member("children");
        if (!children.is_null() && !children.is_array())
            Fail("a blend tree's \"children\" must be a list");
        std::string owner = place;
        // The array test is part of the loop condition because Fail does not leave the function:
        // an object here has a size too, but cannot be indexed by number. Missing children simply
        // give a tree with none.
        for (std::size_t i = 0; children.is_array() && i < children.size(); ++i) {
            const Json& cj = children[i];
            place = owner + "/blendTree/children[" + std::to_string(i) + "]";
            BlendChild child;
            if (!cj.is_object() || !cj.contains("clip")) {
                Fail("a blend tree child needs a clip");
                continue;
            }
            child.clip = Clip(cj["clip"]);
            ReadMember(cj, "threshold", child.threshold, ctx);
            ReadMember(cj, "speed", child.speed, ctx);
            ReadMember(cj, "position", child.position, ctx);
            tree->children.push_back(std::move(child));
        }
        place = owner;
        // Puts children in rising threshold order whatever the file's order: 1, 0, 0.5 becomes 0,
        // 0.5, 1. The sort is stable, so children with equal thresholds stay in file order.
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

// Searches in file order, so the first of several states with the same name is the one found; -1
// when there is none.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& doc,
                                                                 std::string_view path) {
    SD_ASSERT_MAIN_THREAD();
    auto c = std::make_shared<AnimatorController>();
    Reader r(*c, path);
    if (!doc.is_object()) {
        r.Fail("expected a JSON object");
        return nullptr;
    }
    static const Json emptyList = Json::array();
    auto list = [&](const char* key) -> const Json& {
        auto it = doc.find(key);
        if (it == doc.end())
            return emptyList;
        // A wrong type is recorded as a failure but still yields an empty list, so the loops below
        // need no check of their own.
        if (!it->is_array()) {
            r.Fail(std::string("\"") + key + "\" must be a list");
            return emptyList;
        }
        return *it;
    };
    for (const Json& pj : list("parameters")) {
        AnimatorParameter p;
        if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string()) {
            r.Fail("a parameter needs a name");
            break;
        }
        p.name = pj["name"].get<std::string>();
        r.place = "parameters/" + p.name;
        std::string type = "float";
        ReadMember(pj, "type", type, r.ctx);
        if (!ParseType(type, p.type))
            r.Fail("parameter '" + p.name + "' has an unknown type");
        // The starting value as the parameter's own kind: an int parameter's default is
        // later taken as a whole number, so it must be one.
        if (auto d = pj.find("default"); d != pj.end()) {
            // ReadValue is handed the bare value without its key, so the field name for messages
            // is set by hand.
            r.ctx.field = "default";
            if (p.type == AnimatorParameterType::Float) {
                ReadValue(*d, p.defaultValue, r.ctx);
            } else if (p.type == AnimatorParameterType::Int) {
                // Values are kept as floats: whole numbers beyond 2^24 would not come back.
                constexpr int kExact = 1 << 24;
                if (int whole = 0; ReadValue(*d, whole, r.ctx)) {
                    if (whole < -kExact || whole > kExact)
                        r.ctx.Error("an int parameter starts within -16777216..16777216");
                    else
                        p.defaultValue = static_cast<float>(whole);
                }
            } else if (bool on = false; ReadValue(*d, on, r.ctx)) {
                // Bools and triggers both come here and take true or false, stored as 1 or 0 in
                // the float that all kinds share.
                p.defaultValue = on ? 1.0f : 0.0f;
            }
            r.ctx.field.clear();
        }
        r.place.clear();
        if (c->parameterIndex_.count(p.name))
            r.Fail("parameter '" + p.name + "' is declared twice");
        // The size before the push is the position the parameter is about to take: the third one
        // gets 2. This must also come before the move below, which empties p.name.
        c->parameterIndex_[p.name] = static_cast<int>(c->parameters.size());
        c->parameters.push_back(std::move(p));
    }
    const Json& states = list("states");
    if (states.empty())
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
    // Past this point every entry is an object with a name, and c->states[i] matches states[i] one
    // to one, which the next loop relies on.
    if (!r.ok)
        return nullptr;
    for (std::size_t i = 0; i < c->states.size(); ++i) {
        const Json& sj = states[i];
        AnimatorState& s = c->states[i];
        r.place = "states/" + s.name;
        if (auto it = sj.find("clip"); it != sj.end())
            s.clip = r.Clip(*it);
        if (auto it = sj.find("blendTree"); it != sj.end())
            r.Tree(*it, s);
        ReadMember(sj, "speed", s.speed, r.ctx);
        if (auto it = sj.find("speedParameter"); it != sj.end())
            s.speedParameter = r.Parameter(*it, AnimatorParameterType::Float, true);
        if (auto it = sj.find("transitions"); it != sj.end())
            r.Transitions(*it, s.transitions);
        auto behaviours = sj.find("behaviours");
        if (behaviours != sj.end() && !behaviours->is_array())
            r.Fail("\"behaviours\" must be a list");
        // The end test has to come first, since the iterator may not be dereferenced when the key
        // is absent.
        for (std::size_t b = 0;
             behaviours != sj.end() && behaviours->is_array() && b < behaviours->size(); ++b) {
            const Json& bj = (*behaviours)[b];
            if (!bj.is_object() || !bj.contains("type") || !bj["type"].is_string()) {
                r.Fail("a behaviour needs a \"type\" name");
                continue;
            }
            // The whole JSON object is copied as it stands. Only the presence of a textual type is
            // checked, so a type name nobody knows is not noticed here.
            s.behaviours.push_back(bj);
        }
    }
    r.place.clear();
    if (auto it = doc.find("anyStateTransitions"); it != doc.end()) {
        r.place = "anyState";
        r.Transitions(*it, c->anyStateTransitions);
        r.place.clear();
    }
    if (auto it = doc.find("defaultState"); it != doc.end()) {
        // A default state that is not text takes the same path as an unknown name; dump can print
        // either in the message. Without the key, the controller keeps its initial defaultState.
        c->defaultState = it->is_string() ? c->FindState(it->get<std::string>()) : -1;
        if (c->defaultState < 0)
            r.Fail("unknown default state " + it->dump());
    }
    // Catches failures from the state bodies, the any-state transitions and the default state; the
    // half-filled controller is released on return.
    if (!r.ok)
        return nullptr;
    return c;
}

}  // namespace sd
