// The fighters' animation on the baked rigs: the controller and its weapon overrides, every clip
// on every body, the attacks' ends and the reach of the saber swings.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "content/RigFixture.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorOverrideController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sd::test {
namespace {

// Steps baked fighters through their animator states frame by frame and checks what comes out:
// which states are reached, whether bones stay finite, when attacks end and where the blades pass.
// Make builds a rig with a chosen controller, StepUntil waits for a state, and the tests drive the
// rest by setting animator parameters. Attack ends are read from CountingAttackBehaviour's static
// counters, which outlive a fighter, so they have to be zeroed between measurements. The paths
// here are ordered, and some tests pick them by index: 0 single, 1 heavy, 2 dual.
const char* const kOverrides[] = {"anim/overrides/Single.json", "anim/overrides/Heavy.json",
                                  "anim/overrides/Dual.json"};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class FighterAnimTest : public RigTest {
protected:
    // Plain pointers into the world that own nothing, so they must not be used once the rig is
    // destroyed. All stay null when the rig could not be made.
    struct Fighter {
        GameObject* rig = nullptr;
        Animator* anim = nullptr;
        std::vector<Transform*> bones;
    };
    Fighter Make(const std::string& body, const std::string& controller = "") {
        Fighter f;
        f.rig = Rig(body);
        if (!f.rig)
            return f;
        f.anim = Find(f.rig, "Model")->GetComponent<Animator>();
        if (!controller.empty())
            f.anim->SetController(Assets::Load<RuntimeAnimatorController>(controller));
        Walk(Find(f.rig, "Hips"), [&](GameObject* o) { f.bones.push_back(o->transform()); });
        return f;
    }
    // Steps until the animator is in `state` or `frames` pass; true when it got there.
    bool StepUntil(const Fighter& f, const std::string& state, int frames = 100) {
        // The state is checked before each step, so a fighter already there costs no frame. After
        // the last step it is checked once more, so arriving on frame 100 of 100 still counts.
        for (int i = 0; i < frames; ++i) {
            if (f.anim->IsInState(state))
                return true;
            world->StepFrames(1);
        }
        return f.anim->IsInState(state);
    }
};

TEST_F(FighterAnimTest, TheControllerAndItsOverridesLoadWithEveryStateAndParameter) {
    auto controller = Assets::Load<AnimatorController>("anim/Fighter.controller.json");
    ASSERT_NE(controller, nullptr);
    std::vector<std::string> states = {"Idle", "RunForward", "RunBack"};
    for (const char* family : {"Jump_", "Attack_", "Win_", "Demo_"})
        for (int i = 0; i < 3; ++i) states.push_back(family + std::to_string(i));
    for (const std::string& s : states) EXPECT_GE(controller->FindState(s), 0) << s;
    for (const char* p :
         {"Move", "SideMove", "Jump", "Attack", "Rand", "Win", "Slow", "DemoAttack"})
        EXPECT_GE(controller->FindParameter(p), 0) << p;
    // States refer to their speed parameter by index, so finding this index in the five states
    // below shows that Slow drives their speed.
    const int slow = controller->FindParameter("Slow");
    for (const char* s : {"RunForward", "RunBack", "Attack_0", "Attack_1", "Attack_2"})
        EXPECT_EQ(
            controller->states[static_cast<std::size_t>(controller->FindState(s))].speedParameter,
            slow)
            << s;
    for (int i = 0; i < 3; ++i) {
        const auto& b = controller
                            ->states[static_cast<std::size_t>(
                                controller->FindState("Attack_" + std::to_string(i)))]
                            .behaviours;
        std::set<std::string> types;
        for (const Json& e : b) types.insert(e.value("type", ""));
        EXPECT_TRUE(types.count("AnimStateBehavior")) << i;
        EXPECT_TRUE(types.count("StateSound")) << i;
    }
    for (const char* path : kOverrides) {
        auto o = Assets::Load<AnimatorOverrideController>(path);
        ASSERT_NE(o, nullptr) << path;
        // Compares identity, not content: every override has to point at the one controller loaded
        // above.
        EXPECT_EQ(o->controller, controller) << path;
        for (const char* clip : {"Idle", "Attack_0", "Attack_1", "Attack_2", "Demo_0"})
            EXPECT_TRUE(o->overrides.count(clip)) << path << " " << clip;
    }
    // The heavy saber swings slower than the single one.
    auto single = Assets::Load<AnimatorOverrideController>(kOverrides[0]);
    auto heavy = Assets::Load<AnimatorOverrideController>(kOverrides[1]);
    // An attack of 0.5 s with the single saber has to take more than 0.6 s with the heavy one.
    for (const char* clip : {"Attack_0", "Attack_1", "Attack_2"})
        EXPECT_GT(heavy->overrides.at(clip)->length, single->overrides.at(clip)->length * 1.2f);
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

TEST_F(FighterAnimTest, ClipsAreSampledAt30HzOnTheCanonicalBonesWithClosedLoops) {
    std::set<std::string> canonical;
    {
        Fighter f = Make("Recruit");
        ASSERT_NE(f.rig, nullptr);
        Transform* model = Find(f.rig, "Model")->transform();
        for (Transform* b : f.bones) {
            // Hand slots and bones whose name ends in a digit are left out, because the clips are
            // expected to carry no curves for them. The cast keeps isdigit defined for negative
            // char values.
            const std::string& n = b->gameObject()->name;
            if (n.rfind("HandSlot", 0) == 0 || std::isdigit(static_cast<unsigned char>(n.back())))
                continue;
            std::string path = n;
            // Builds the path upwards from the bone to just below Model, the form the curve paths
            // use. It relies on Model being an ancestor of the bones.
            for (Transform* p = b->parent(); p != model; p = p->parent())
                path = p->gameObject()->name + "/" + path;
            canonical.insert(path);
        }
    }
    ASSERT_EQ(canonical.size(), 21u);
    std::vector<std::string> clips;
    // Paths are made relative to the baked root, with forward slashes on every platform, since
    // Assets::Load is given them in that form.
    for (const auto& e : std::filesystem::recursive_directory_iterator(kBaked / "anim/clips"))
        if (e.is_regular_file())
            clips.push_back(std::filesystem::relative(e.path(), kBaked).generic_string());
    EXPECT_GE(clips.size(), 36u);
    for (const std::string& path : clips) {
        auto clip = Assets::Load<AnimationClip>(path);
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_EQ(clip->curves.size(), 21u) << path;
        for (const BoneCurve& c : clip->curves) {
            EXPECT_TRUE(canonical.count(c.path)) << path << ": " << c.path;
            ASSERT_FALSE(c.rotation.empty());
            EXPECT_NEAR(c.rotation.back().time, clip->length, 1e-4f) << path;
            // Both ends have a key, hence the + 1: a 1 s clip has 30 intervals and 31 keys.
            // Rounding absorbs float error in the length.
            EXPECT_EQ(c.rotation.size(),
                      static_cast<std::size_t>(std::lround(clip->length * 30)) + 1)
                << path;
            if (clip->loop) {
                // A quaternion and its negative are the same rotation, so the sign of the dot
                // product is dropped; 1 means the last pose equals the first.
                const float dot =
                    std::abs(glm::dot(c.rotation.front().value, c.rotation.back().value));
                EXPECT_NEAR(dot, 1.0f, 1e-5f) << path << ": " << c.path << " jumps at the loop";
            }
        }
    }
}

TEST_F(FighterAnimTest, EveryStatePlaysFiniteOnEveryBody) {
    for (const std::string& body : BodyNames()) {
        for (const char* controller : {"anim/Fighter.controller.json", kOverrides[2]}) {
            Fighter f = Make(body, controller);
            ASSERT_NE(f.anim, nullptr);
            // A failed ASSERT_ leaves only this lambda, so the fighter's remaining states are
            // still played.
            auto check = [&](const std::string& what) {
                for (Transform* b : f.bones)
                    ASSERT_TRUE(Finite(b->position()))
                        << body << " " << what << " " << b->gameObject()->name;
            };
            world->StepFrames(10);
            check("Idle");
            f.anim->SetFloat("Move", 1.0f);
            EXPECT_TRUE(StepUntil(f, "RunForward")) << body;
            world->StepFrames(30);
            check("RunForward");
            // Move is still 1 here, so SideMove alone turns the run around.
            f.anim->SetInteger("SideMove", 1);
            EXPECT_TRUE(StepUntil(f, "RunBack")) << body;
            world->StepFrames(30);
            check("RunBack");
            f.anim->SetFloat("Move", 0.0f);
            f.anim->SetInteger("SideMove", 0);
            EXPECT_TRUE(StepUntil(f, "Idle")) << body;
            for (int i = 0; i < 3; ++i) {
                const std::string n = std::to_string(i);
                // Rand picks the variant for jump, attack and demo alike: 1 leads to Jump_1,
                // Attack_1 and Demo_1. Jump is cleared by hand after its 40 frames; the test never
                // clears Attack, yet Idle has to come back within 100 frames.
                f.anim->SetInteger("Rand", i);
                f.anim->SetBool("Jump", true);
                EXPECT_TRUE(StepUntil(f, "Jump_" + n)) << body;
                world->StepFrames(40);
                check("Jump_" + n);
                f.anim->SetBool("Jump", false);
                EXPECT_TRUE(StepUntil(f, "Idle")) << body;
                f.anim->SetBool("Attack", true);
                EXPECT_TRUE(StepUntil(f, "Attack_" + n)) << body;
                check("Attack_" + n);
                EXPECT_TRUE(StepUntil(f, "Idle")) << body << " attack " << n << " ends";
                f.anim->SetTrigger("DemoAttack");
                EXPECT_TRUE(StepUntil(f, "Demo_" + n)) << body;
                EXPECT_TRUE(StepUntil(f, "Idle")) << body;
            }
            f.anim->SetInteger("Rand", 2);
            f.anim->SetTrigger("Win");
            EXPECT_TRUE(StepUntil(f, "Win_2")) << body;
            world->StepFrames(120);
            check("Win_2");
            GameObject::Destroy(f.rig);
            world->StepFrames(1);
        }
    }
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

TEST_F(FighterAnimTest, AHundredRandomAttacksEachEndOnceAndNoneRestartsBeforeAttackClears) {
    // A fixed seed gives the same order of attacks on every run, so a failure can be repeated.
    std::mt19937 rng(18);
    for (const char* path : kOverrides) {
        Fighter f = Make("Swift", path);
        ASSERT_NE(f.anim, nullptr);
        world->StepFrames(2);
        // Zeroed for each override, as the loop below expects the counts to run from 1 to 100 for
        // this fighter alone.
        CountingAttackBehaviour::entered = CountingAttackBehaviour::left = 0;
        for (int n = 0; n < 100; ++n) {
            f.anim->SetInteger("Rand", static_cast<int>(rng() % 3));
            // The bots' "Slow" stretches some swings; the attack still ends by itself.
            f.anim->SetFloat("Slow", n % 5 == 0 ? 0.6f : 1.0f);
            f.anim->SetBool("Attack", true);
            int frames = 0;
            // Waits for the attack's exit: for n = 4 the count has to rise from 4 to 5. The limit
            // of 200 frames turns an attack that never ends into a failure.
            while (CountingAttackBehaviour::left < n + 1 && frames < 200) {
                world->StepFrames(1);
                ++frames;
            }
            ASSERT_EQ(CountingAttackBehaviour::left, n + 1) << path << " attack " << n;
            // A swing that started over before its exit was counted would put the entries ahead of
            // the exits.
            EXPECT_EQ(CountingAttackBehaviour::entered, n + 1) << path << " attack " << n;
        }
        GameObject::Destroy(f.rig);
        world->StepFrames(1);
    }
}

// The blade's point, 1 m up the saber from the hand slot, over one attack.
struct Sweep {
    std::vector<Vec3> points;  // every frame, both hands
    std::vector<float> times;
};

TEST_F(FighterAnimTest, SaberSwingsReachTheZoneAheadStillMovingAndLowSweepsStayLow) {
    // Turns frames into seconds for the speeds and the 0.2 s wait, so it has to equal the world's
    // frame length.
    constexpr float dt = 0.02f;
    for (const std::string& body : {std::string("Recruit"), std::string("Brawler")}) {
        for (const char* path : kOverrides) {
            for (int attack = 0; attack < 3; ++attack) {
                const std::string where = body + " " + path + " Attack_" + std::to_string(attack);
                Fighter f = Make(body, path);
                ASSERT_NE(f.anim, nullptr);
                GameObject* tips[2];
                int k = 0;
                for (const char* slot : {"HandSlot_R", "HandSlot_L"}) {
                    // The point rides on the hand slot as its child. Index 0 is the right hand and
                    // 1 the left, which the one-handed case below relies on.
                    tips[k] = GameObject::Create("BladePoint", Find(f.rig, slot)->transform());
                    tips[k++]->transform()->SetLocalPosition({0, 1.0f, 0});
                }
                world->StepFrames(5);
                f.anim->SetInteger("Rand", attack);
                f.anim->SetBool("Attack", true);
                ASSERT_TRUE(StepUntil(f, "Attack_" + std::to_string(attack))) << where;
                // Each hand's point, frame by frame, until the attack has ended.
                std::vector<Vec3> track[2];
                // Waits for the first exit, so the count must be 0 when the attack starts; it is
                // zeroed again below for the next round.
                while (CountingAttackBehaviour::left == 0 && track[0].size() < 200) {
                    world->StepFrames(1);
                    for (int h = 0; h < 2; ++h)
                        track[h].push_back(tips[h]->transform()->position());
                }
                ASSERT_EQ(CountingAttackBehaviour::left, 1) << where;
                CountingAttackBehaviour::left = CountingAttackBehaviour::entered = 0;
                // A single saber is in the right hand; two sabers swing from both.
                const int hands = std::string(path).find("Dual") != std::string::npos ? 2 : 1;
                int hand = 0;
                // Finds the hand that gets furthest along z, the direction ahead, over the whole
                // attack; the far negative start lets the first point win.
                float reach = -1e9f;
                for (int h = 0; h < hands; ++h)
                    for (const Vec3& p : track[h])
                        if (p.z > reach) {
                            reach = p.z;
                            hand = h;
                        }
                const auto& t = track[hand];
                EXPECT_GE(reach, 1.0f) << where << ": the point never gets 1 m ahead";
                EXPECT_LE(reach, 2.0f) << where;
                std::size_t in = 0;
                while (in < t.size() && t[in].z < 1.0f) ++in;
                ASSERT_LT(in, t.size());
                // 0.2 s after the point enters the zone (the saber's wait before it cuts) the
                // blade still sweeps.
                const std::size_t later = in + static_cast<std::size_t>(0.2f / dt);
                // 0.2 s is 10 frames, so a point that enters at index 12 is measured between 22
                // and 23, and both have to exist.
                ASSERT_LT(later + 1, t.size()) << where;
                const float speed = glm::length(t[later + 1] - t[later]) / dt;
                EXPECT_GT(speed, 1.0f) << where << ": the blade has stopped when the cut comes";
                // The low sweep's pass through the zone in front, where the opponent stands on
                // the fight line, runs under 0.8 m (the slow windup and return may pass higher).
                if (attack == 2) {
                    // Counts the points that met the conditions below, so the height check cannot
                    // pass merely because nothing was examined.
                    int passed = 0;
                    for (int h = 0; h < hands; ++h)
                        for (std::size_t i = 0; i + 1 < track[h].size(); ++i) {
                            const Vec3& p = track[h][i];
                            const float v = glm::length(track[h][i + 1] - p) / dt;
                            // Only fast points count: over 3 m/s is more than 6 cm from one frame
                            // to the next.
                            if (p.z >= 1.0f && std::abs(p.x) <= 0.6f && v > 3.0f) {
                                ++passed;
                                EXPECT_LT(p.y, 0.8f) << where << ": the low sweep passes too high";
                            }
                        }
                    EXPECT_GT(passed, 0) << where;
                }
                GameObject::Destroy(f.rig);
                world->StepFrames(1);
            }
        }
    }
}

}  // namespace
}  // namespace sd::test
