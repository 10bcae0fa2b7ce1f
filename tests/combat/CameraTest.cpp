// The combat camera's framing of its targets and its flight to the win camera.
#include <cmath>

#include "CombatFixture.h"
#include "combat/CamMover.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace sd::test {
namespace {

using combat::CameraScript;

// Every test gets its camera from Cam() and its targets from At(), both inside the lockstep world
// of the base fixture. FramingPosition() can be called directly and needs no frame, while easing
// and turning show only as frames of 0.02 s are stepped.
class CameraTest : public CombatTest {
protected:
    // A camera side-on from +x looking along -x, field of view 60.
    CameraScript* Cam() {
        GameObject* go = GameObject::Create("Main Camera");
        // Looking along -x makes z the direction across the view and x the depth, so the expected
        // x values below measure how far the camera stands back.
        go->transform()->SetPositionAndRotation({11, 2, 0}, math::LookRotation({-1, 0, 0}));
        go->AddComponent<Camera>()->fieldOfView = 60;
        return go->AddComponent<CameraScript>();
    }
    Transform* At(Vec3 p) {
        GameObject* go = GameObject::Create("Target");
        go->transform()->SetPosition(p);
        return go->transform();
    }
};

TEST_F(CameraTest, FramingBacksOffUntilTheFarthestPairFits) {
    // The field of view of 60 is narrowed by the view scale 0.8 to 48 degrees, and half of 180 -
    // 48 is 66, whose tangent is about 2.25. Two targets 10 apart thus put the camera about 22.5
    // back.
    const float k = std::tan((180 - 60 * 0.8f) * 0.5f * math::Deg2Rad);  // about 2.25
    struct Case {
        const char* what;
        std::vector<Vec3> targets;
        Vec3 expected;
    };
    // The pull-back is the pair's distance across the view times k, but at least 5: one unit apart
    // would give 2.25, so 5 is used. It is measured from the pair's midpoint, so targets at x = 1
    // and x = -3 have their middle at -1 and the camera at 4. With three targets, z = -2 and z = 4
    // are 6 apart and win over the one at z = 1.
    const std::vector<Case> cases = {
        {"one target", {{0, 0, 3}}, {5, 0, 3}},
        {"ten apart across the view", {{0, 0, -5}, {0, 0, 5}}, {10 * k, 0, 0}},
        {"one apart: the shortest pull-back", {{0, 0, 0}, {0, 0, 1}}, {5, 0, 0.5f}},
        {"lined up along the view: the first two from minDist", {{1, 0, 2}, {-3, 0, 2}}, {4, 0, 2}},
        {"no target", {}, {5, 0, 0}},
        {"three: the pair farthest across", {{0, 0, -2}, {0, 0, 4}, {2, 0, 1}}, {6 * k, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraScript* cam = Cam();
        // Targets of earlier cases stay in the scene without harm, because the framing reads the
        // camera's own list and not the scene.
        for (Vec3 p : c.targets) cam->Targets.emplace_back(At(p));
        const Vec3 got = cam->FramingPosition();
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-3f);
        Object::Destroy(cam->gameObject());
        Frames(1);
    }
}

TEST_F(CameraTest, GoneTargetsAreSkippedAndAnUnusableViewScaleFallsBackOnce) {
    CameraScript* cam = Cam();
    // If it still counted, this target would form the farthest pair with the one at z = -5, 45
    // apart, and push the camera to about 101 instead of 22.5. It sits in the middle of the list,
    // so the live targets on both sides of it must still be paired.
    Transform* gone = At({0, 0, 40});
    cam->Targets.emplace_back(At({0, 0, -5}));
    cam->Targets.emplace_back(gone);
    cam->Targets.emplace_back(At({0, 0, 5}));
    Object::Destroy(gone->gameObject());
    Frames(1);
    const float k = std::tan((180 - 60 * 0.8f) * 0.5f * math::Deg2Rad);
    EXPECT_NEAR(cam->FramingPosition().x, 10 * k, 1e-3f);
    // None of these gives a usable tangent with a field of view of 60: 0 leads to 90 degrees, -1
    // to 120 with a negative tangent, 3 to exactly 0, and 3.5 to -15.
    for (float scale : {0.0f, -1.0f, 3.0f, 3.5f}) {
        SCOPED_TRACE(scale);
        // Clearing here makes the count cover this camera alone. Two framing calls follow, so a
        // single warning shows that the fallback is not reported again.
        logs.Clear();
        CameraScript* c = Cam();
        c->Targets = cam->Targets;
        c->viewScale = scale;
        EXPECT_NEAR(c->FramingPosition().x, 10 * k, 1e-3f) << "framed as with 0.8";
        EXPECT_NEAR(c->FramingPosition().z, 0, 1e-3f);
        EXPECT_EQ(logs.CountLevel(log::Level::Warning), 1);
    }
}

TEST_F(CameraTest, ItEasesWithoutOvershootAndTurnsAtMostItsSpeed) {
    CameraScript* cam = Cam();
    Transform* target = At({0, 0, 0});
    cam->Targets.emplace_back(target);
    // Two seconds let the camera settle at z = 0, so the move that follows starts from rest.
    Frames(100);
    target->SetPosition({0, 0, 6});
    float last = cam->transform()->position().z;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        const float z = cam->transform()->position().z;
        // Going backwards or passing 6 would both be overshoot; the small margins take up float
        // rounding.
        ASSERT_GE(z, last - 1e-5f) << "frame " << i;
        ASSERT_LE(z, 6 + 1e-4f) << "frame " << i;
        last = z;
    }
    EXPECT_NEAR(last, 6, 0.01f);

    // A quarter turn at 45 degrees a second: no frame turns more than 0.9 degrees.
    Transform* pose = At({11, 2, 6});
    pose->SetRotation(math::LookRotation({0, 0, 1}));
    cam->SetToFakeCamera(pose);
    Quat before = cam->transform()->rotation();
    int frames = 0;
    // The limit of 200 frames, twice the expected 90 / 0.9 = 100, ends the loop even if the pose
    // is not reached.
    while (math::Angle(cam->transform()->rotation(), pose->rotation()) > 0.01f && frames < 200) {
        Frames(1);
        const Quat now = cam->transform()->rotation();
        ASSERT_LE(math::Angle(before, now), 45 * 0.02f + 0.01f);  // float angles carry ~1e-3
        before = now;
        ++frames;
    }
    EXPECT_NEAR(frames, 100, 2) << "90 degrees at 45 a second";

    // No smoothing time: it arrives at once, never at a non-number.
    cam->smoothTime = 0;
    pose->SetPosition({1, 2, 3});
    cam->SetToFakeCamera(pose);
    Frames(2);
    // A non-number in the position would fail this check too, since comparing it with the
    // tolerance is false.
    EXPECT_NEAR(glm::length(cam->transform()->position() - Vec3(1, 2, 3)), 0, 1e-3f);
}

TEST_F(CameraTest, TheFreeCameraFliesOnKeysAndTurnsWithTheRightButton) {
    Input::Reset();
    GameObject* go = GameObject::Create("Free");
    go->transform()->SetPositionAndRotation({0, 1, 0}, math::LookRotation({1, 0, 0}));
    auto* mover = go->AddComponent<combat::CamMover>();
    auto frame = [&](std::initializer_list<InputEvent> events) {
        // Events go in before BeginFrame(), which makes them this frame's input, and the world is
        // stepped last so that the mover reads them.
        for (const InputEvent& e : events) Input::Inject(e);
        Input::BeginFrame();
        Frames(1);
    };
    // An empty frame lets the new mover start before a key arrives.
    frame({});
    frame({KeyEvent{KeyCode::W, true}});
    EXPECT_NEAR(glm::length(go->transform()->position() - Vec3(4, 1, 0)), 0, 1e-4f)
        << "forward is the camera's own, 4 a frame";
    // W is released in the same frame in which E and Shift go down, so the rise stands alone: 4
    // times 5 is 20, on top of the starting height 1.
    frame({KeyEvent{KeyCode::W, false}, KeyEvent{KeyCode::E, true},
           KeyEvent{KeyCode::LeftShift, true}});
    EXPECT_NEAR(go->transform()->position().y, 21, 1e-3f) << "Shift: five times";
    // This puts the mouse at a known place, so that the next move is a plain 50 pixels.
    frame({KeyEvent{KeyCode::E, false}, KeyEvent{KeyCode::LeftShift, false},
           MouseMoveEvent{{100, 100}}});
    const Vec3 still = go->transform()->position();
    frame({MouseMoveEvent{{150, 100}}});
    EXPECT_EQ(go->transform()->position(), still);
    EXPECT_NEAR(mover->yaw, 0, 1e-6f) << "the mouse turns only with the right button held";
    frame({MouseButtonEvent{1, true, {150, 100}}, MouseMoveEvent{{200, 100}}});
    EXPECT_NEAR(mover->yaw, 5, 1e-4f);  // 50 pixels, 0.1 a pixel
    const Vec3 e = go->transform()->eulerAngles();
    // A yaw of 5 turns the camera by 20 degrees from its starting angle. Adding 360 and taking the
    // remainder brings both sides into the same range, so that -10 and 350 compare as equal.
    EXPECT_NEAR(std::fmod(e.y + 360, 360), std::fmod(mover->camStartRot.y + 20 + 360, 360), 1e-2f);
    Input::Reset();
}

TEST_F(CameraTest, AfterAFakeCameraTheTargetsNoLongerMoveIt) {
    CameraScript* cam = Cam();
    Transform* a = At({0, 0, -1});
    cam->Targets.emplace_back(a);
    Frames(100);
    EXPECT_NEAR(cam->transform()->position().z, -1, 0.05f);
    Transform* pose = At({3, 4, 5});
    pose->SetRotation(math::LookRotation({0, 0, 1}));
    cam->SetToFakeCamera(pose);
    // The target moves after the switch; a camera still following it would head for z = 8 instead
    // of 5.
    a->SetPosition({0, 0, 8});
    Frames(200);
    EXPECT_NEAR(glm::length(cam->transform()->position() - Vec3(3, 4, 5)), 0, 0.05f);
    EXPECT_GT(cam->transform()->forward().z, 0.99f);
}

TEST_F(CameraTest, TheFreeCameraFliesAlongItsOwnAxes) {
    GameObject* go = GameObject::Create("Free");
    go->transform()->SetRotation(math::Euler({0, -90, 0}));  // looking along -x
    go->AddComponent<combat::CamMover>();
    Frames(1);
    // Input is shared by the whole process, so it is reset here and at the end to keep a held key
    // from reaching another test.
    Input::Reset();
    Input::Inject(KeyEvent{.key = KeyCode::W, .down = true});
    Input::BeginFrame();
    Frames(1);
    EXPECT_NEAR(go->transform()->position().x, -4, 1e-4f) << "4 units a frame, forward";
    // W has not been released, so this frame adds 4 times 5 to the 4 already flown: -4 - 20 = -24.
    Input::Inject(KeyEvent{.key = KeyCode::LeftShift, .down = true});
    Input::BeginFrame();
    Frames(1);
    EXPECT_NEAR(go->transform()->position().x, -24, 1e-3f) << "five times with Shift";
    Input::Reset();
}

}  // namespace
}  // namespace sd::test
