/*
 * Plays small controller and clip files on a three-level figure and checks which state the
 * animator is in and where the arm stands. Each clip puts the arm at its own fixed x, so a single
 * float tells which clip, or which mix of clips, is playing. The tests set parameters, step the
 * world and only then look, since transitions are taken while frames run. The fixture writes the
 * shared files before each test, and CountingBehaviour reports the enters and exits of the swing
 * through one static record.
 */
#include "AnimFixture.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/SpringBone.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"

namespace sd::test {
namespace {

/// Counts what the attack state tells it, and which figure it found, as the game's
/// attack-end behaviour does (the parent of the animator's object).
struct Counts {
    int enters = 0;
    int exits = 0;
    std::string figure;
};
// One record shared by all instances of CountingBehaviour, because the controller file names the
// behaviour by type and a test holds no pointer to it. The fixture's constructor clears it, so
// counts do not leak from one test to the next.
Counts& Seen() {
    static Counts c;
    return c;
}

class CountingBehaviour : public StateBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { ++Seen().enters; }
    void OnStateExit(Animator& animator, const AnimatorStateInfo&) override {
        ++Seen().exits;
        // Needs the animator's object to have a parent. MakeFigure puts Model under Fighter, so
        // the name found is "Fighter".
        Seen().figure = animator.transform()->parent()->gameObject()->name;
    }
};

// Idle goes to Swing on the trigger or on the bool. Swing goes back only when both hold: its clip
// has played through once (exitTime 1) and Attack is false. No transition leads to Run, so a test
// enters it with Play.
const char* kFighter = R"({
  "type": "AnimatorController",
  "parameters": [{"name": "Attack", "type": "bool"}, {"name": "Go", "type": "trigger"},
                 {"name": "Move", "type": "float"}, {"name": "Rand", "type": "int", "default": 2}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "clips/idle.anim.json",
     "transitions": [{"to": "Swing", "conditions": [{"parameter": "Go", "mode": "if"}]},
                     {"to": "Swing", "conditions": [{"parameter": "Attack", "mode": "if"}]}]},
    {"name": "Swing", "clip": "clips/swing.anim.json", "behaviours": [{"type": "CountingBehaviour"}],
     "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.1,
                      "conditions": [{"parameter": "Attack", "mode": "ifNot"}]}]},
    {"name": "Run", "blendTree": {"type": "1D", "parameter": "Move", "children": [
        {"clip": "clips/idle.anim.json", "threshold": 0}, {"clip": "clips/far.anim.json", "threshold": 1}]}}
  ]
})";

class AnimatorTest : public AnimTest {
protected:
    AnimatorTest() {
        // Registered before a controller is loaded, since the Swing state asks for this type by
        // its name.
        TypeRegistry::Get().Add<CountingBehaviour, StateBehaviour>("CountingBehaviour");
        Seen() = {};
        // The arm stands at x = 0 when idle, 1 in the swing, 2 in the twin-saber swing.
        Write(
            "clips/idle.anim.json",
            R"({"length": 1, "loop": true, "curves": [{"path": "Arm", "position": [[0, 0, 0, 0]]}]})");
        Write("clips/swing.anim.json",
              R"({"length": 0.2, "curves": [{"path": "Arm", "position": [[0, 1, 0, 0]]}]})");
        Write(
            "clips/far.anim.json",
            R"({"length": 1, "loop": true, "curves": [{"path": "Arm", "position": [[0, 2, 0, 0]]}]})");
        Write("clips/twin_swing.anim.json",
              R"({"length": 0.2, "curves": [{"path": "Arm", "position": [[0, 2, 0, 0]]}]})");
        Write("fighter.controller.json", kFighter);
        // The override key "swing" is the file name of the clip it replaces,
        // clips/swing.anim.json. States, transitions and parameters come from the fighter
        // controller.
        Write("twin.controller.json",
              R"({"type": "AnimatorOverrideController", "controller": "fighter.controller.json",
                                          "overrides": {"swing": "clips/twin_swing.anim.json"}})");
    }

    /// Fighter / Model (animator) / Arm.
    Animator* MakeFigure(const std::string& controllerPath) {
        GameObject* fighter = GameObject::Create("Fighter");
        GameObject* model = GameObject::Create("Model", fighter->transform());
        // Overwritten by each call: a test that makes two figures must save the first arm before
        // it makes the second.
        arm = GameObject::Create("Arm", model->transform())->transform();
        auto* anim = model->AddComponent<Animator>();
        // An empty path leaves the animator without a controller.
        if (!controllerPath.empty())
            anim->controller = Assets::Load<RuntimeAnimatorController>(controllerPath);
        return anim;
    }
    float ArmX() const { return arm->localPosition().x; }

    // Null until MakeFigure or the test itself sets it, so ArmX must not be called before that.
    Transform* arm = nullptr;
};

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
    Animator* anim = MakeFigure("fighter.controller.json");
    world.StepFrames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetTrigger("Go");
    world.StepFrames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Swing");
    // The transition into Swing gives no duration, so the arm takes the full swing pose in the
    // same frame instead of blending from 0.
    EXPECT_FLOAT_EQ(ArmX(), 1.0f);
    // The swing ends by exit time; a trigger still set would send it straight back.
    world.StepFrames(30);
    // With 50 frames to the second, 30 frames are 0.6 s: enough for the 0.2 s swing and the fade
    // after it. A single enter shows that the trigger did not fire again on the way.
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);
    EXPECT_EQ(Seen().enters, 1);
    // A reset trigger fires nothing.
    anim->SetTrigger("Go");
    // Reset before a frame has run, so the animator never gets to act on the trigger.
    anim->ResetTrigger("Go");
    world.StepFrames(5);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, BoolHoldsTheAttackAndLeavingItTellsTheBehaviourOnce) {
    Animator* anim = MakeFigure("fighter.controller.json");
    anim->SetBool("Attack", true);
    world.StepFrames(50);  // a second: far past the swing's exit time
    EXPECT_EQ(anim->CurrentStateName(), "Swing");
    EXPECT_EQ(Seen().enters, 1);
    // The clip ended after 0.2 s, but the exit transition also wants Attack to be false, so the
    // state is held without leaving and entering again.
    EXPECT_EQ(Seen().exits, 0);

    anim->SetBool("Attack", false);
    world.StepFrames(2);  // the cross-fade out has begun; the state is not left yet
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_EQ(Seen().exits, 0);
    float midFade = ArmX();
    // Strictly between the swing's 1 and the idle's 0, which shows that both poses are being
    // mixed.
    EXPECT_GT(midFade, 0.0f);
    EXPECT_LT(midFade, 1.0f);

    world.StepFrames(20);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    // The exit is told once the fade is over, not when it starts; the check above still saw 0
    // exits during the fade.
    EXPECT_EQ(Seen().exits, 1);
    EXPECT_EQ(Seen().figure, "Fighter");
    EXPECT_FALSE(anim->GetBool("Attack"));
    EXPECT_EQ(anim->GetInteger("Rand"), 2);  // the declared default
}

TEST_F(AnimatorTest, OverrideControllerPlaysItsOwnClipInTheSameState) {
    Animator* base = MakeFigure("fighter.controller.json");
    // Saved here because the next MakeFigure points arm at the twin's arm.
    Transform* baseArm = arm;
    Animator* twin = MakeFigure("twin.controller.json");
    base->SetBool("Attack", true);
    twin->SetBool("Attack", true);
    world.StepFrames(2);
    EXPECT_EQ(base->CurrentStateName(), "Swing");
    EXPECT_EQ(twin->CurrentStateName(), "Swing");
    EXPECT_FLOAT_EQ(baseArm->localPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(ArmX(), 2.0f);

    // Equipping another weapon mid-attack still ends the attack, and keeps the parameters.
    base->SetController(Assets::Load<RuntimeAnimatorController>("twin.controller.json"));
    // Checked before another frame runs: SetController itself must tell the behaviour that the
    // swing is over. The twin is still in its own Swing, so the one exit is the base figure's.
    EXPECT_EQ(Seen().exits, 1);
    EXPECT_TRUE(base->GetBool("Attack"));
    // Attack is still true, so the base figure enters Swing again, now with the twin clip that
    // puts the arm at 2.
    world.StepFrames(2);
    EXPECT_EQ(base->CurrentStateName(), "Swing");
    EXPECT_FLOAT_EQ(baseArm->localPosition().x, 2.0f);
}

TEST_F(AnimatorTest, BlendTreeMixesItsChildrenByTheParameter) {
    Animator* anim = MakeFigure("fighter.controller.json");
    // Nothing in the graph leads to Run, so it is entered directly.
    anim->Play("Run");
    struct Case {
        float move;
        float armX;
    };
    // The children stand at thresholds 0 and 1 with the arm at 0 and 2, so Move = 0.25 gives 0.75
    // * 0 + 0.25 * 2 = 0.5. Values outside the thresholds, -1 and 3, hold the nearest child's pose
    // and do not extrapolate.
    for (Case c : {Case{-1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{0.25f, 0.5f}, Case{0.5f, 1.0f},
                   Case{1.0f, 2.0f}, Case{3.0f, 2.0f}}) {
        anim->SetFloat("Move", c.move);
        world.StepFrames(1);
        EXPECT_NEAR(ArmX(), c.armX, 1e-5f) << "Move = " << c.move;
    }
}

TEST_F(AnimatorTest, TwoDimensionalBlendTreeFavoursTheNearestChild) {
    // Children at the corners (0,0) -> x 0, (1,0) -> x 2, (0,1) -> x 2, (1,1) -> x 2.
    Write("aim.controller.json", R"({"type": "AnimatorController",
        "parameters": [{"name": "X", "type": "float"}, {"name": "Y", "type": "float"}],
        "states": [{"name": "Aim", "blendTree": {"type": "2D", "parameterX": "X", "parameterY": "Y", "children": [
            {"clip": "clips/idle.anim.json", "position": [0, 0]}, {"clip": "clips/far.anim.json", "position": [1, 0]},
            {"clip": "clips/far.anim.json", "position": [0, 1]}, {"clip": "clips/far.anim.json", "position": [1, 1]}]}}]})");
    Animator* anim = MakeFigure("aim.controller.json");
    struct Case {
        float x, y, armX;
    };
    // At the centre every child is as near: three of four pull to 2.
    for (Case c : {Case{0.0f, 0.0f, 0.0f}, Case{1.0f, 0.0f, 2.0f}, Case{0.5f, 0.5f, 1.5f}}) {
        anim->SetFloat("X", c.x);
        anim->SetFloat("Y", c.y);
        world.StepFrames(1);
        EXPECT_NEAR(ArmX(), c.armX, 1e-4f) << c.x << ", " << c.y;
    }
    anim->SetFloat("X", 0.1f);
    anim->SetFloat("Y", 0.0f);
    world.StepFrames(1);
    // The arm stands at 2 * (1 - w), where w is the weight of the child at (0,0). Below 1
    // therefore means that this child has more than half the weight, and above 0 that the others
    // still count.
    EXPECT_GT(ArmX(), 0.0f);
    EXPECT_LT(ArmX(), 1.0f);  // mostly the child under the point
}

TEST_F(AnimatorTest, DampedFloatApproachesItsTargetAndSettles) {
    Animator* anim = MakeFigure("fighter.controller.json");
    // The target is 1, the damp time 0.1 s and the step 0.02 s. One step is a fifth of the damp
    // time, so the value must have moved but not yet be halfway.
    anim->SetFloat("Move", 1.0f, 0.1f, 0.02f);
    float first = anim->GetFloat("Move");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.5f);
    float last = first;
    // Sixty more steps are 1.2 s, twelve damp times, which leaves the value within 0.001 of the
    // target. The small tolerances in the loop allow for float rounding.
    for (int i = 0; i < 60; ++i) {
        anim->SetFloat("Move", 1.0f, 0.1f, 0.02f);
        float v = anim->GetFloat("Move");
        EXPECT_GE(v, last - 1e-6f);
        EXPECT_LE(v, 1.0f + 1e-4f);  // critically damped: no overshoot
        last = v;
    }
    EXPECT_NEAR(last, 1.0f, 1e-3f);
    // A zero damp time is the plain setter.
    anim->SetFloat("Move", 0.3f, 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(anim->GetFloat("Move"), 0.3f);
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterWarnsOncePerName) {
    Animator* anim = MakeFigure("fighter.controller.json");
    // Opened after the figure is made, so the counts below are about the parameter calls and the
    // frames after them.
    log::Capture cap;
    anim->SetFloat("Slow", 0.85f);
    anim->SetFloat("Slow", 0.5f);
    // Reading an unknown parameter gives 0, and together with the two sets it still makes one
    // warning for that name.
    EXPECT_FLOAT_EQ(anim->GetFloat("Slow"), 0.0f);
    anim->SetTrigger("DemoAttack");
    anim->SetTrigger("DemoAttack");
    anim->SetFloat("Attack", 1.0f);  // a bool, not a float
    world.StepFrames(2);
    EXPECT_EQ(cap.Count(log::Level::Warning, "'Slow'"), 1);
    EXPECT_EQ(cap.Count(log::Level::Warning, "'DemoAttack'"), 1);
    EXPECT_EQ(cap.Count(log::Level::Warning, "'Attack'"), 1);
    // The mistyped SetFloat is refused and not converted, so the bool keeps its default of false.
    EXPECT_FALSE(anim->GetBool("Attack"));
    EXPECT_FALSE(anim->HasParameter("Slow"));
    EXPECT_TRUE(anim->HasParameter("Move"));
}

TEST_F(AnimatorTest, BrokenControllerFilesAreLoggedWithTheirPathAndTheFigureStaysStill) {
    // Three ways to fail: text that is not JSON, a condition on an undeclared parameter, and a
    // file that does not exist. Each must give a null controller and one error that names the
    // path.
    Write("broken.controller.json", "{not json");
    Write("badparam.controller.json", R"({"type": "AnimatorController", "states": [{"name": "A",
        "transitions": [{"to": "A", "conditions": [{"parameter": "Nope"}]}]}]})");
    for (const char* path :
         {"broken.controller.json", "badparam.controller.json", "nowhere.controller.json"}) {
        log::Capture cap;
        Animator* anim = MakeFigure(path);
        EXPECT_EQ(anim->controller, nullptr) << path;
        EXPECT_EQ(cap.Count(log::Level::Error, path), 1) << path;
        // No clip puts the arm at 5, so a pose written by mistake would show.
        arm->SetLocalPosition(Vec3(5.0f, 0.0f, 0.0f));
        // Setting a parameter and stepping must also work on an animator that has no controller.
        anim->SetBool("Attack", true);
        world.StepFrames(3);
        EXPECT_FLOAT_EQ(ArmX(), 5.0f) << path;
        EXPECT_EQ(anim->CurrentStateName(), "") << path;
    }
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPose) {
    Animator* anim = MakeFigure("fighter.controller.json");
    world.StepFrames(1);
    anim->SetEnabled(false);
    // The parameter is stored while the animator is disabled, but no transition is taken until it
    // is enabled again; then one frame is enough.
    anim->SetBool("Attack", true);
    world.StepFrames(5);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);
    anim->SetEnabled(true);
    world.StepFrames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Swing");
}

TEST_F(AnimatorTest, BoneCutAwayFromTheFigureIsLeftAloneUntilItComesBack) {
    // The clip moves the hand, below the arm; cutting the arm off takes the hand with it.
    Write(
        "clips/hand.anim.json",
        R"({"length": 1, "loop": true, "curves": [{"path": "Arm/Hand", "position": [[0, 3, 0, 0]]}]})");
    Write("hand.controller.json", R"({"type": "AnimatorController", "defaultState": "Hold",
        "states": [{"name": "Hold", "clip": "clips/hand.anim.json"}]})");
    Animator* anim = MakeFigure("hand.controller.json");
    Transform* model = anim->transform();
    Transform* hand = GameObject::Create("Hand", arm)->transform();
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(hand->localPosition().x, 3.0f);

    arm->SetParent(nullptr);
    // 9 differs from the clip's 3, so the test can tell a hand left alone from one that is still
    // animated.
    hand->SetLocalPosition({9, 0, 0});
    world.StepFrames(2);
    EXPECT_FLOAT_EQ(hand->localPosition().x, 9.0f) << "the cut-off hand keeps its own pose";

    arm->SetParent(model, false);
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(hand->localPosition().x, 3.0f) << "put back, it is animated again";

    // Destroying a bone that the playing clip moves must leave the animator running in its state.
    Object::Destroy(hand->gameObject());
    world.StepFrames(2);
    EXPECT_EQ(anim->CurrentStateName(), "Hold");
}

TEST_F(AnimatorTest, AClipNamingAMissingBoneWarnsUnlessTheBoneWasCutAway) {
    // Holding moves the arm; reaching, first played later, moves the hand below it.
    Write(
        "clips/reach.anim.json",
        R"({"length": 1, "loop": true, "curves": [{"path": "Arm/Hand", "position": [[0, 3, 0, 0]]}]})");
    Write("reach.controller.json", R"({"type": "AnimatorController", "defaultState": "Hold",
        "parameters": [{"name": "Go", "type": "trigger"}],
        "states": [{"name": "Hold", "clip": "clips/idle.anim.json",
                    "transitions": [{"to": "Reach", "conditions": [{"parameter": "Go", "mode": "if"}]}]},
                   {"name": "Reach", "clip": "clips/reach.anim.json"}]})");
    struct Case {
        const char* name;
        bool handAtStart;
        int warnings;
    };
    // Both cases play a clip for Arm/Hand when no such bone is there. The warning depends on
    // whether the figure had the hand when it was built: if it did, the absence is a cut and not a
    // fault in the content.
    const Case cases[] = {{"a figure built without the hand: a content fault", false, 1},
                          {"the arm cut away before the reach is first played", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* anim = MakeFigure("reach.controller.json");
        if (c.handAtStart)
            GameObject::Create("Hand", arm);
        world.StepFrames(1);
        // Opened before the arm is destroyed, so a warning caused by the cut itself would be
        // counted too.
        log::Capture cap;
        if (c.handAtStart) {
            Object::Destroy(arm->gameObject());
            world.StepFrames(1);
        }
        anim->SetTrigger("Go");
        world.StepFrames(2);
        EXPECT_EQ(anim->CurrentStateName(), "Reach");
        EXPECT_EQ(cap.Count(log::Level::Warning, "no bone for clip curve"), c.warnings);
        // Reached through the animator because arm may already be destroyed here. Removing the
        // whole figure keeps it out of the next case.
        Object::Destroy(anim->transform()->parent()->gameObject());
        world.StepFrames(1);
    }
}

TEST_F(AnimatorTest, FigureReadFromSceneDataAnimatesAndKnowsItsSpringSettings) {
    // The spring's references to objects 3 and 4 come before those objects in the text, so they
    // can be resolved only once the children have been read.
    world.Scenes().LoadSceneFromText(R"({"objects": [
        {"id": 1, "name": "Fighter", "components": [
            {"type": "SpringBone", "fields": {"roots": [{"ref": 3}], "exclusions": [{"ref": 4}],
                                              "stiffness": 0.2, "gravity": [0, -9.8, 0]}}],
         "children": [{"id": 2, "name": "Model",
                       "components": [{"type": "Animator", "fields": {"controller": "twin.controller.json"}}],
                       "children": [{"id": 3, "name": "Arm", "children": [{"id": 4, "name": "Hand"}]}]}]}]})");
    auto* anim = GameObject::Find("Model")->GetComponent<Animator>();
    auto* spring = GameObject::Find("Fighter")->GetComponent<SpringBone>();
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(spring, nullptr);
    ASSERT_NE(anim->controller, nullptr);
    // MakeFigure is not used here, so arm is set by hand for ArmX.
    arm = GameObject::Find("Arm")->transform();
    EXPECT_EQ(spring->roots.at(0).Get(), arm);
    EXPECT_EQ(spring->exclusions.at(0).Get(), GameObject::Find("Hand")->transform());
    EXPECT_FLOAT_EQ(spring->stiffness, 0.2f);
    anim->SetBool("Attack", true);
    world.StepFrames(2);
    // The twin clip's 2, not the fighter's 1, shows that the controller named in the scene is the
    // override.
    EXPECT_FLOAT_EQ(ArmX(), 2.0f);
}

}  // namespace
}  // namespace sd::test
