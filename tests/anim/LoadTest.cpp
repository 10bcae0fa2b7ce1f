// Clip and controller files with wrong-typed fields: one line each, the field keeps its
// default and the rest of the file loads.

#include "AnimFixture.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"

namespace sd::test {
namespace {

// One broken piece for a clip file, placed in either top or curve; the other is empty and left out
// of the text. mustName is a part of the log line that the piece must cause.
struct ClipCase {
    const char* top;    // fields beside "curves"
    const char* curve;  // a curve before the good one
    const char* mustName;
};

TEST_F(AnimTest, AClipFieldThatDoesNotFitIsOneLineAndTheRestOfTheClipLoads) {
    // 1e39 is valid JSON but beyond the largest float, about 3.4e38, so it fails as not finite.
    // Four zeros have the right shape but no direction, so they cannot be made into a rotation. A
    // curve without a readable path is named by its place, curves[0].
    const ClipCase cases[] = {
        {R"("name": 5)", "", "clips/c.anim.json: field 'name': expected text"},
        {R"("loop": 5)", "", "clips/c.anim.json: field 'loop': expected true or false"},
        {R"("length": "long")", "", "field 'length': expected a number"},
        {R"("length": -1)", "", "field 'length': a clip cannot be shorter than 0 seconds"},
        {"", R"({"path": "Arm", "position": [[0, 0, 0, 1e39]]})",
         "object 'Arm', field 'position': key 0 must be [time, x, y, z] of finite numbers"},
        {"", R"({"path": "Arm", "rotation": [[0, 0, 0, 0, 0]]})",
         "object 'Arm', field 'rotation': key 0 is a rotation of zero length"},
        {"", R"({"path": "Arm", "scale": 3})",
         "object 'Arm', field 'scale': expected a list of keys"},
        {"", R"({"path": 5})", "object 'curves[0]', field 'path': expected text"},
        {"", "7", "object 'curves[0]': a curve must be an object"},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(std::string(c.top) + c.curve);
        // The cases reuse one path, so a cached clip from the case before would hide the new file.
        Assets::ClearCache();
        std::string text = "{";
        if (*c.top)
            text += std::string(c.top) + ", ";
        text += R"("curves": [)";
        if (*c.curve)
            text += std::string(c.curve) + ", ";
        // The good curve comes last, so the optional pieces before it can each bring their own
        // comma. Its last key, at 2 seconds, gives the length checked below.
        text += R"({"path": "Hips", "position": [[0, 0, 0, 0], [2, 0, 1, 0]]}]})";
        Write("clips/c.anim.json", text);
        log::Capture cap;
        auto clip = Assets::Load<AnimationClip>("clips/c.anim.json");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains(c.mustName)) << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
        // With "name" missing or refused, the clip is named after its file: clips/c.anim.json
        // gives "c".
        EXPECT_EQ(clip->name, "c");
        EXPECT_FALSE(clip->loop);
        // With "length" missing or refused, the length is the time of the last key, so "long" and
        // -1 both end up as 2.
        EXPECT_EQ(clip->length, 2.0f);
        ASSERT_FALSE(clip->curves.empty());
        // Looks at the last curve and not at the number of curves, so the check does not depend on
        // whether the broken one was kept.
        EXPECT_EQ(clip->curves.back().path, "Hips");
    }
}

// Used by two tests: one where the controller still loads and one where it is refused. The state
// text goes inside the braces of "Idle", after the fields already there, so it has no braces of
// its own.
struct ControllerCase {
    const char* state;  // the fields of the state "Idle"
    const char* mustName;
};

TEST_F(AnimTest, AControllerFieldThatDoesNotFitIsOneLineAndTheGraphStillLoads) {
    // Each value here has the wrong type but sits in an entry whose shape is right, so the entry
    // stays and the field falls back to its default. Most cases add a valid field beside the wrong
    // one.
    const ControllerCase cases[] = {
        {R"("speed": "fast")", "fighter.controller.json: object 'states/Idle', field 'speed'"},
        {R"("transitions": [{"to": "Run", "duration": "long", "hasExitTime": true,
            "exitTime": 0.5}])",
         "object 'states/Idle/transitions[0]', field 'duration': expected a number"},
        {R"("transitions": [{"to": "Run", "hasExitTime": 5, "exitTime": 0.5}])",
         "field 'hasExitTime': expected true or false"},
        {R"("transitions": [{"to": "Run", "exitTime": [], "hasExitTime": true}])",
         "field 'exitTime': expected a number, got a list"},
        {R"("transitions": [{"to": "Run", "canTransitionToSelf": 1, "hasExitTime": true}])",
         "field 'canTransitionToSelf'"},
        {R"("transitions": [{"to": "Run", "conditions": [{"parameter": "Move", "mode": 5}]},
                            {"to": "Run", "hasExitTime": true}])",
         "field 'mode': expected text"},
        {R"("transitions": [{"to": "Run", "hasExitTime": true,
            "conditions": [{"parameter": "Move", "mode": "greater", "threshold": "x"}]}])",
         "field 'threshold'"},
        {R"("blendTree": {"parameter": "Move", "children": [{"clip": "clips/idle.anim.json",
            "position": [1, "x"], "threshold": true}]})",
         "object 'states/Idle/blendTree/children[0]', field "},
    };
    for (const ControllerCase& c : cases) {
        SCOPED_TRACE(c.state);
        Assets::ClearCache();
        Write("clips/idle.anim.json", R"({"curves": []})");
        Write("fighter.controller.json", std::string(R"({"type": "AnimatorController",
            "parameters": [{"name": "Move", "type": "float", "default": 0}],
            "states": [{"name": "Idle", "clip": "clips/idle.anim.json", )") +
                                             c.state + R"(},
                       {"name": "Run", "speed": 2}]})");
        log::Capture cap;
        auto controller = Assets::Load<AnimatorController>("fighter.controller.json");
        ASSERT_NE(controller, nullptr);
        // The blend tree case has two wrong fields on one child: a line for each.
        EXPECT_GE(cap.CountLevel(log::Level::Error), 1);
        EXPECT_LE(cap.CountLevel(log::Level::Error), 2);
        EXPECT_TRUE(cap.Contains(c.mustName)) << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
        ASSERT_EQ(controller->states.size(), 2u);
        // Run comes after the broken state, so its speed of 2 shows that reading went on past the
        // error.
        EXPECT_EQ(controller->states[1].speed, 2.0f);
        // 1 is the default speed, both when "fast" was refused and when the case gives no speed at
        // all.
        EXPECT_EQ(controller->states[0].speed, 1.0f);
        // No case gives a valid duration or canTransitionToSelf, so each transition must hold the
        // defaults 0 and false. A case without transitions skips the loop.
        for (const AnimatorTransition& t : controller->states[0].transitions) {
            EXPECT_EQ(t.duration, 0.0f);
            EXPECT_FALSE(t.canTransitionToSelf);
        }
    }
}

TEST_F(AnimTest, AParameterDefaultMustBeOfTheParametersKind) {
    // 1e30 has no fraction but does not fit an int, so it gets the same message as 1.5. 2147483647
    // does fit an int and is still refused, by a separate range check with its own message.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "Combo", "type": "int", "default": 1.5})", "expected a whole number"},
        {R"({"name": "Combo", "type": "int", "default": 1e30})", "expected a whole number"},
        {R"({"name": "Combo", "type": "int", "default": 2147483647})",
         "an int parameter starts within"},
        {R"({"name": "Combo", "type": "bool", "default": 5})", "expected true or false"},
        {R"({"name": "Combo", "type": "float", "default": "x"})", "expected a number"},
    };
    for (auto [parameter, mustName] : cases) {
        SCOPED_TRACE(parameter);
        Assets::ClearCache();
        Write("p.controller.json",
              std::string(R"({"type": "AnimatorController", "parameters": [)") + parameter +
                  R"(], "states": [{"name": "Idle"}]})");
        log::Capture cap;
        auto controller = Assets::Load<AnimatorController>("p.controller.json");
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains("p.controller.json: object 'parameters/Combo', field 'default'"));
        EXPECT_TRUE(cap.Contains(mustName));
        // The parameter itself is kept and starts at 0, so conditions can still refer to it.
        EXPECT_EQ(controller->parameters.at(0).defaultValue, 0.0f);
    }
}

TEST_F(AnimTest, ControllerEntriesThatCannotBeReadRefuseTheControllerWithOneLine) {
    // Here the shape of an entry is wrong, or a name the graph needs cannot be read. There is no
    // default to fall back on, so the whole controller is refused, unlike the wrong-typed fields
    // above.
    const ControllerCase cases[] = {
        {R"("behaviours": [{"type": 5}])", "a behaviour needs a \"type\" name"},
        {R"("behaviours": 5)", "\"behaviours\" must be a list"},
        {R"("speedParameter": 5)", "a parameter must be given by its name"},
        {R"("blendTree": 5)", "a blend tree must be an object"},
        {R"("transitions": [{"to": 5}])", "a transition needs a \"to\" state"},
    };
    for (const ControllerCase& c : cases) {
        SCOPED_TRACE(c.state);
        Assets::ClearCache();
        // "Move" is declared without a type, which logs nothing of its own: the count below allows
        // only the one error from the case.
        Write("broken.controller.json", std::string(R"({"type": "AnimatorController",
            "parameters": [{"name": "Move"}], "states": [{"name": "Idle", )") +
                                            c.state + "}]}");
        log::Capture cap;
        // Null and not a partly built controller, so a caller cannot play a graph with pieces
        // missing.
        EXPECT_EQ(Assets::Load<AnimatorController>("broken.controller.json"), nullptr);
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains(c.mustName)) << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
    }
}

}  // namespace
}  // namespace sd::test
