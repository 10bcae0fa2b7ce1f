// The view's helpers and modes: angle limits, the up axis from gravity, wall casts that snap
// in and ease out, kicks that decay, and the mode cycle with its announcements.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/camera/CameraViewConfiguration.h"
#include "toolkit/camera/CameraViewController.h"

namespace sd::test {
namespace {

using namespace toolkit;
using View = CameraViewController;

// Exercises the orbiting camera's angle helpers on bare quaternions, then a whole rig on a small
// avatar, frame by frame. In the rig tests the configuration component names the active mode, the
// view works from that mode's settings, and the outcome is read back from the view, the camera and
// the avatar. The collision component supplies the colliders that the wall cast must ignore. Pitch
// is zero for a level view and positive when it looks down, being the angle from up less 90. The
// view eases over time, so the number of frames stepped is part of the expected values.
float Pitch(const Quat& q) {
    return math::Angle(q * math::Forward, math::Up) - 90.0f;
}

TEST(ViewAngles, ALimitedPitchStopsAt70AndAFullTurnWraps) {
    Quat view = math::Identity;
    for (int i = 0; i < 10; ++i)
        View::UpdateViewAngles(view, {0, 10}, true, {-180, 180}, {-70, 70});
    EXPECT_NEAR(Pitch(view), 70.0f, 1e-3f);
    // The excess above the limit is not stored: 70 - 100 = -30. A view that remembered the 100
    // degrees asked for would end at 0 here.
    View::UpdateViewAngles(view, {0, -100}, true, {-180, 180}, {-70, 70});
    EXPECT_NEAR(Pitch(view), -30.0f, 1e-3f);

    // Without a limited up axis, or with both limits at a full turn, the view turns freely.
    Quat free = math::Identity;
    // At 100 degrees the view has passed straight down and Pitch would read 80, so the whole
    // rotation is compared instead.
    for (int i = 0; i < 10; ++i)
        View::UpdateViewAngles(free, {0, 10}, false, {-180, 180}, {-70, 70});
    EXPECT_NEAR(math::Angle(free, math::Euler({100, 0, 0})), 0.0f, 1e-2f);
    Quat wrap = math::Identity;
    // Five steps of 100 make 500, which is 360 + 140. Limits of -180 and 180 must wrap there; a
    // plain clamp would stop at 180.
    for (int i = 0; i < 5; ++i)
        View::UpdateViewAngles(wrap, {100, 0}, true, {-180, 180}, {-180, 180});
    EXPECT_NEAR(math::Angle(wrap, math::Euler({0, 500, 0})), 0.0f, 1e-2f);
    Quat yaw = math::Identity;
    // The same 500 degrees against a real yaw limit stop at 90.
    for (int i = 0; i < 5; ++i) View::UpdateViewAngles(yaw, {100, 0}, true, {-90, 90}, {-70, 70});
    EXPECT_NEAR(math::Angle(yaw, math::Euler({0, 90, 0})), 0.0f, 1e-2f);
}

TEST(ViewAngles, AZeroUpLeavesThePivotFrameAlone) {
    Quat r = math::Euler({0, 30, 0});
    // With full weight and a sideways forward the frame would turn to the right, but a zero up
    // cannot define a frame, so the 30 degree yaw has to survive.
    View::UpdateOriginRotation(r, math::Right, Vec3(0.0f), 1.0f);
    EXPECT_NEAR(math::Angle(r, math::Euler({0, 30, 0})), 0.0f, 1e-3f);
    View::UpdateOriginRotation(r, math::Up, math::Up, 1.0f);  // forward along up: any level one
    EXPECT_NEAR(std::abs((r * math::Forward).y), 0.0f, 1e-4f);
    // The level direction picked by the previous call is left open, so the half step toward right
    // is checked with a loose bound and not an exact angle.
    View::UpdateOriginRotation(r, math::Right, math::Up, 0.5f);
    EXPECT_GT((r * math::Forward).x, 0.1f);
}

// A drone with its own hull, a pivot, three modes and a camera rig below it. The order of the
// modes matters: Orbit comes first and is the one active when no test has chosen another, and
// Overview, outside the cycle, stands between the two modes that are in it.
class ViewTest : public ToolkitTest {
protected:
    AvatarOverallInput* avatar = nullptr;
    PlayerCameraController* rig = nullptr;
    CameraViewController* view = nullptr;
    CameraViewConfiguration* config = nullptr;
    Camera* camera = nullptr;
    void SetUp() override {
        ToolkitTest::SetUp();
        avatar = Avatar("Drone", {{"ViewDelta", InputType::Direction}});
        GameObject* body = avatar->gameObject();
        body->AddComponent<CameraCollisionController>();
        body->AddComponent<SphereCollider>()->radius = 0.5f;  // the drone's own hull
        GameObject* pivot = Make("Pivot", body->transform());
        config = body->AddComponent<CameraViewConfiguration>();
        config->Configurations.push_back(Entry("Orbit", pivot, true));
        config->Configurations.push_back(Entry("Overview", pivot, false));
        config->Configurations.push_back(Entry("Close", pivot, true));
        // The distances and the field of view expected below come from these values. A
        // DistanceLerp of 0.5 closes half the remaining gap each frame; a FOVLerp of 1 closes it
        // at once.
        config->Configurations[0].value.Distance = 5;
        config->Configurations[0].value.DistanceLerp = 0.5f;
        config->Configurations[0].value.FOV = 60;
        config->Configurations[0].value.FOVLerp = 1;
        GameObject* r = Make("Rig", body->transform());
        view = r->AddComponent<CameraViewController>();
        camera = Make("Camera", r->transform())->AddComponent<Camera>();
        rig = r->AddComponent<PlayerCameraController>();
    }
    static CameraViewConfiguration::Entry Entry(std::string key, GameObject* origin, bool cycle) {
        CameraViewConfiguration::Entry e;
        e.key = std::move(key);
        e.value.Origin = Ref<Transform>(origin->transform());
        e.value.IsInSelectionCycle = cycle;
        return e;
    }
    // This is the length of a world position, so it equals the distance to the pivot only while
    // the pivot sits at the world origin.
    float Behind() const { return glm::length(view->transform()->position()); }
};

TEST_F(ViewTest, TheCameraSnapsInFrontOfAWallAndEasesBackOutWhenItGoes) {
    Frames(2);
    // The distance goes from 0 to 2.5 to 3.75 in the two frames.
    EXPECT_NEAR(Behind(), 0.0f + 5 * 0.75f, 1e-3f) << "eased out by half per frame from 0";
    Frames(20);
    EXPECT_NEAR(Behind(), 5.0f, 1e-3f) << "its own hull does not block it";

    GameObject* wall = Make("Wall");
    wall->transform()->SetPosition({0, 0, -2.5f});
    wall->AddComponent<BoxCollider>()->size = {10, 10, 1};  // its face 2 units behind the pivot
    // One frame must do: easing by half from 5 would give 3.4, which is behind the wall. The
    // expected 1.8 lies 0.2 in front of the face.
    Frames(1);
    EXPECT_NEAR(Behind(), 1.8f, 1e-3f);
    EXPECT_TRUE(math::Equal(avatar->CameraPosition, view->transform()->position()));
    Object::Destroy(wall);
    // Two frames but one easing step, from 1.8 to 3.4: the destroyed wall still holds the camera
    // in the first of them. Two steps would give 4.2.
    Frames(2);
    EXPECT_NEAR(Behind(), 1.8f + (5 - 1.8f) * 0.5f, 1e-3f);
}

TEST_F(ViewTest, CastsSkipTheAvatarsPartsAndNeverGoBehindThePivot) {
    Frames(1);
    GameObject* wall = Make("Wall");
    wall->AddComponent<BoxCollider>()->size = {10, 10, 10};  // the pivot is inside it
    Frames(1);
    const auto colliders = avatar->GetComponent<CameraCollisionController>()->avatarColliders;
    // The cast starts inside the box, with no face ahead of it for 5 units. The answer must still
    // be 0 and not the free distance, or the camera would be placed inside the wall.
    EXPECT_EQ(View::GetRaycastDistance({0, 0, 0}, math::Back, 5, View::camRadius, colliders), 0.0f);
    Object::Destroy(wall);

    GameObject* part = Make("Part");
    part->transform()->SetPosition({0, 0, -2});
    part->AddComponent<SphereCollider>()->radius = 0.5f;
    Frames(1);
    const Vec3 origin{0, 0, 0};
    // The collider list is fetched anew on each call because the test changes what belongs to the
    // avatar between calls. A radius of 0 makes the cast a thin ray, so the sphere at 2 with
    // radius 0.5 is met at 1.5.
    auto now = [&] {
        return View::GetRaycastDistance(
            origin, math::Back, 5, 0,
            avatar->GetComponent<CameraCollisionController>()->avatarColliders);
    };
    EXPECT_NEAR(now(), 1.5f, 1e-3f);
    // No frame runs between the change of parent and the next cast, so the list has to follow
    // attaching and detaching at once.
    part->transform()->SetParent(avatar->transform());  // attached: the avatar's own now
    EXPECT_EQ(now(), 5.0f);
    part->transform()->SetParent(nullptr);
    EXPECT_NEAR(now(), 1.5f, 1e-3f);
    EXPECT_EQ(View::GetRaycastDistance(origin, math::Back, 0, 0, {}), 0.0f);
    part->layer = LayerMask::NameToLayer("CastTransparent");
    EXPECT_EQ(now(), 5.0f) << "glass does not stop the camera";
}

TEST_F(ViewTest, AKickWidensTheViewForAMoment) {
    Frames(3);
    ASSERT_NEAR(camera->fieldOfView, 60.0f, 1e-3f);
    view->FOVOffset = 10;
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        seen.push_back(view->FOVOffset);
    }
    // Each frame keeps 0.7 of the offset: 10, 7, 4.9, 3.43.
    EXPECT_NEAR(seen[0], 7.0f, 1e-4f);
    EXPECT_NEAR(seen[1], 4.9f, 1e-4f);
    EXPECT_NEAR(seen[2], 3.43f, 1e-4f);
}

TEST_F(ViewTest, ZeroGravityGivesNoUpAndTheViewTurnsFreely) {
    for (auto& e : config->Configurations)
        e.value.OriginUpSource = CameraConfiguration::UpAxisSource::NegativePhysicsGravity;
    Frames(1);
    config->SetActiveMode("Orbit");
    Physics::SetGravity({0, 0, 0});
    // Gravity changed a moment ago and no frame has run, so both getters must answer from the
    // current gravity and not from a value stored in the last frame.
    EXPECT_FALSE(view->hasAxisUp());
    EXPECT_EQ(view->originUp(), Vec3(0.0f));
    const Quat before = view->originRotation;
    // The input keeps its value until it is changed, so 30 degrees are added in each of the four
    // frames, 120 in all.
    avatar->FindInput("ViewDelta")->Direction = {0, 30};
    Frames(4);
    EXPECT_NEAR(math::Angle(view->originRotation, before), 0.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(view->viewAngles, math::Euler({120, 0, 0})), 0.0f, 1e-2f)
        << "past the pitch limit: no limits without an up axis";
}

TEST_F(ViewTest, AnIdleViewSwingsBehindTheAvatarAfterTheTimeout) {
    auto& orbit = config->Configurations[0].value;
    orbit.Autofollow = CameraConfiguration::AutofollowMode::ZeroRotation;
    // A weight of 1 completes the swing in a single step, so the last check depends on the timeout
    // alone.
    orbit.AutofollowLerp = 1;
    Frames(1);
    config->SetActiveMode("Orbit");
    avatar->FindInput("ViewDelta")->Direction = {30, 0};
    Frames(1);
    avatar->FindInput("ViewDelta")->Direction = {0.05f, 0.05f};  // 0.005: idle
    Frames(140);                                                 // 2.8 s
    EXPECT_GT(math::Angle(view->viewAngles, math::Identity), 20.0f);
    Frames(20);
    EXPECT_NEAR(math::Angle(view->viewAngles, math::Identity), 0.0f, 1e-2f);
}

TEST_F(ViewTest, TheCycleSkipsModesOutsideItAndEveryChangeIsAnnounced) {
    std::vector<std::string> announced;
    config->OnActiveModeSwitched.AddListener([&](std::string m) { announced.push_back(m); });
    Frames(1);
    EXPECT_EQ(config->ActiveMode, "Orbit");
    config->SelectInCycle(true);
    EXPECT_EQ(config->ActiveMode, "Close");
    config->SelectInCycle(true);
    EXPECT_EQ(config->ActiveMode, "Orbit");
    config->SelectInCycle(false);
    EXPECT_EQ(config->ActiveMode, "Close");
    // Naming a mode directly works for one outside the cycle too.
    config->SetActiveMode("Overview");
    config->SetActiveMode("Nowhere");
    EXPECT_EQ(config->ActiveMode, "Overview") << "an unknown key keeps the mode";
    // Close is here both the cycle mode used last and the next one after Overview in the list.
    config->ReturnToCycle();
    EXPECT_EQ(config->ActiveMode, "Close");
    // Writing the field directly bypasses the announcement, which is why "Gone" is missing from
    // the list below.
    config->ActiveMode = "Gone";
    config->SetActiveMode("");
    EXPECT_EQ(config->ActiveMode, "Orbit") << "nothing named: the first entry";
    EXPECT_EQ(announced,
              (std::vector<std::string>{"Close", "Orbit", "Close", "Overview", "Close", "Orbit"}))
        << "the first mode was announced before this listener came";
}

TEST_F(ViewTest, TheLookPointIsWhereTheViewMeetsTheWorld) {
    GameObject* wall = Make("Wall");
    // The wall is 1 thick and centred at 10.5, so its near face is at 10.
    wall->transform()->SetPosition({0, 0, 10.5f});
    wall->AddComponent<BoxCollider>()->size = {10, 10, 1};
    Frames(2);
    EXPECT_TRUE(math::Equal(avatar->LookPosition, Vec3(0, 0, 10)));
    EXPECT_NEAR(math::Angle(avatar->LookRotation, math::Identity), 0.0f, 1e-3f);
}

TEST_F(ViewTest, OnATurningParentThePivotFrameTurnsWithIt) {
    GameObject* table = Make("Turntable");
    avatar->transform()->SetParent(table->transform());
    for (auto& e : config->Configurations)
        e.value.OriginForwardSource = CameraConfiguration::ForwardAxisSource::TrackParentDelta;
    Frames(1);
    config->SetActiveMode("Orbit");
    Frames(1);
    const float start =
        math::SignedAngle(math::Forward, view->originRotation * math::Forward, math::Up);
    for (int i = 0; i < 9; ++i) {
        // The table turns in steps with a frame after each, so that the view can pick up every 10
        // degree change of its parent's rotation; nine of them make 90.
        table->transform()->Rotate({0, 10, 0});
        Frames(1);
    }
    const float turned =
        math::SignedAngle(math::Forward, view->originRotation * math::Forward, math::Up) - start;
    EXPECT_NEAR(turned, 90.0f, 0.5f) << "the table's turn carried into the view";

    // Moved to another parent, the view takes no turn from the jump between the two.
    GameObject* other = Make("Other");
    other->transform()->SetRotation(math::Euler({0, 45, 0}));
    avatar->transform()->SetParent(other->transform());
    // The old parent stands at 90 degrees and the new one at 45. Counted as a turn, that
    // difference would swing the view by -45, so the new parent's rotation has to become the
    // starting point instead.
    const Quat before = view->originRotation;
    Frames(1);
    EXPECT_NEAR(math::Angle(view->originRotation, before), 0.0f, 0.5f);
}

}  // namespace
}  // namespace sd::test
