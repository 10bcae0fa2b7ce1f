// The rig's binding to avatars: a re-parented rig swaps the layout and the player flag and
// carries a shared mode; under no avatar it lets go; plus the free-flying camera, the example
// configuration and the mode events.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/camera/CameraCollisionController.h"
#include "toolkit/camera/CameraMovementController.h"
#include "toolkit/camera/CameraTextureVisual.h"
#include "toolkit/camera/CameraViewConfiguration.h"
#include "toolkit/camera/CameraViewController.h"
#include "toolkit/camera/ComponentBaseConfiguration.h"

namespace sd::test {
namespace {

using namespace toolkit;

// Moves a camera rig between avatars by changing its parent and checks what follows: which avatar
// it controls, the layout built for it, the player flag, the view mode and the collision the view
// uses. The tests on RigTest share its Vehicle builder and player counters. The others use the
// plain toolkit world for single camera components: free flight, lookup by key, mode events and a
// camera that draws to a monitor. Results that depend on destruction or on a component's update
// are read after at least one frame.
class RigTest : public ToolkitTest {
protected:
    // The single object carries `name`, so a test can see from lastAvatarLayout or the mount's
    // child whose layout was built.
    std::shared_ptr<Template> LayoutTemplate(const std::string& name) {
        auto t = std::make_shared<Template>();
        t->data = Json::parse(R"({"objects": [{"name": ")" + name + R"("}]})");
        t->path = "test/" + name + ".json";
        return t;
    }
    // Builds an avatar with a layout named after it ("Drone" gives "DroneLayout"), camera
    // collision and one view entry per mode, each with the avatar itself as origin.
    AvatarOverallInput* Vehicle(const std::string& name, std::vector<std::string> modes) {
        AvatarOverallInput* a = Avatar(name, {{"ViewDelta", InputType::Direction}});
        a->AvatarLayoutPrefab = LayoutTemplate(name + "Layout");
        a->gameObject()->AddComponent<CameraCollisionController>();
        auto* config = a->gameObject()->AddComponent<CameraViewConfiguration>();
        for (auto& m : modes) {
            CameraViewConfiguration::Entry e;
            e.key = m;
            e.value.Origin = Ref<Transform>(a->transform());
            config->Configurations.push_back(e);
        }
        // Holds enters minus exits: 1 while the rig is there, 0 after it left. A missed exit would
        // leave 1 behind and a repeated enter would show as 2.
        players[name] = 0;
        // `name` is captured by value because the parameter is gone when the event fires; `this`
        // stays valid because the world is torn down before the fixture.
        a->OnPlayerEnter.AddListener([this, name] { ++players[name]; });
        a->OnPlayerExit.AddListener([this, name] { --players[name]; });
        return a;
    }
    std::map<std::string, int> players;
};

TEST_F(RigTest, AMovedRigSwapsTheLayoutAndThePlayerAndKeepsASharedMode) {
    AvatarOverallInput* drone = Vehicle("Drone", {"Orbit", "Close", "Cockpit"});
    AvatarOverallInput* rover = Vehicle("Rover", {"Orbit", "Cockpit"});
    GameObject* rigObject = Make("Rig");
    rigObject->AddComponent<CameraViewController>();
    GameObject* mount = Make("Canvas", rigObject->transform());
    auto* rig = rigObject->AddComponent<PlayerCameraController>();
    // Layouts are built under this separate child, so its child count is the number of layouts
    // alive.
    rig->AvatarLayoutParent = Ref<Transform>(mount->transform());
    EXPECT_FALSE(rig->ControllableAvatar);
    rigObject->transform()->SetParent(drone->transform());
    Frames(1);
    EXPECT_EQ(rig->ControllableAvatar.Get(), drone);
    EXPECT_TRUE(drone->HasPlayer());
    ASSERT_TRUE(rig->lastAvatarLayout);
    EXPECT_EQ(rig->lastAvatarLayout->name, "DroneLayout");
    EXPECT_EQ(mount->transform()->childCount(), 1);

    // Cockpit is chosen because both vehicles list it; Close exists on the drone alone and could
    // not be carried over to the rover.
    drone->GetComponent<CameraViewConfiguration>()->SetActiveMode("Cockpit");
    rigObject->transform()->SetParent(rover->transform());
    Frames(1);
    EXPECT_EQ(rig->ControllableAvatar.Get(), rover);
    // One comparison covers both sides of the move: the drone was entered and left, the rover
    // entered once.
    EXPECT_EQ(players, (std::map<std::string, int>{{"Drone", 0}, {"Rover", 1}}));
    EXPECT_EQ(rover->GetComponent<CameraViewConfiguration>()->ActiveMode, "Cockpit");
    ASSERT_EQ(mount->transform()->childCount(), 1) << "the drone's layout is gone";
    EXPECT_EQ(mount->transform()->GetChild(0)->gameObject()->name, "RoverLayout");
    // The view has to follow too, or it would go on using the collision of the avatar left behind.
    EXPECT_EQ(rigObject->GetComponent<CameraViewController>()->Collision->gameObject(),
              rover->gameObject());

    drone->GetComponent<CameraViewConfiguration>()->SetActiveMode("Close");
    EXPECT_EQ(drone->GetComponent<CameraViewConfiguration>()->ActiveMode, "Cockpit")
        << "without the rig below it the drone has no view to switch";
    rover->GetComponent<CameraViewConfiguration>()->SetActiveMode("Orbit");
    rigObject->transform()->SetParent(drone->transform());
    // Read without a frame in between, so the mode is handed over inside SetParent. The drone
    // still had Cockpit; the rover's Orbit replaces it.
    EXPECT_EQ(drone->GetComponent<CameraViewConfiguration>()->ActiveMode, "Orbit");
}

TEST_F(RigTest, UnderNoAvatarTheRigLetsGoAndAvatarsWithoutALayoutBuildNone) {
    AvatarOverallInput* drone = Vehicle("Drone", {"Orbit"});
    AvatarOverallInput* seat = Vehicle("Seat", {"Orbit"});
    // Leaves the second avatar without a layout, the case checked at the end of the test.
    seat->AvatarLayoutPrefab.reset();
    GameObject* rigObject = Make("Rig", drone->transform());
    auto* view = rigObject->AddComponent<CameraViewController>();
    auto* rig = rigObject->AddComponent<PlayerCameraController>();
    // The rig is its own layout parent here and has no other children, so a child count of 0 means
    // no layout is left.
    rig->AvatarLayoutParent = Ref<Transform>(rigObject->transform());
    Frames(1);
    ASSERT_TRUE(rig->lastAvatarLayout);

    rigObject->transform()->SetParent(nullptr);
    // Starts after the rig has been detached, so it records the two frames in which the rig and
    // view run with no avatar; they must do so without logging errors.
    log::Capture log;
    Frames(2);
    EXPECT_FALSE(rig->ControllableAvatar);
    EXPECT_FALSE(drone->HasPlayer());
    EXPECT_FALSE(rig->lastAvatarLayout);
    EXPECT_EQ(rigObject->transform()->childCount(), 0);
    EXPECT_FALSE(view->Collision) << "the view rests";
    EXPECT_EQ(log.CountLevel(log::Level::Error), 0);

    rigObject->transform()->SetParent(seat->transform());
    // The avatar gains its player although there is no layout to build, so the binding does not
    // depend on one.
    Frames(1);
    EXPECT_TRUE(seat->HasPlayer());
    EXPECT_FALSE(rig->lastAvatarLayout);
    EXPECT_EQ(rigObject->transform()->childCount(), 0);
}

TEST_F(ToolkitTest, TheFreeCameraFliesAFixedDistancePerFrame) {
    AvatarOverallInput* a = Avatar("Flyer", {{"CameraHorizontal", InputType::Direction},
                                             {"CameraRise", InputType::Button},
                                             {"CameraDescend", InputType::Button}});
    GameObject* cam = Make("Camera", a->transform());
    // The yaw turns forward to +x. The pitch of 45 is there to be ignored: in Global motion it
    // must not tilt the path.
    cam->transform()->SetRotation(math::Euler({45, 90, 0}));
    auto* mover = cam->AddComponent<CameraMovementController>();
    mover->Motion = CameraMovementController::MotionType::Global;
    a->FindInput("CameraHorizontal")->Direction = {0, 1};
    a->FindInput("CameraRise")->SetIsPressed(true);
    Frames(1);
    // Forward levelled to +x, plus up, clamped to length 1, times 0.1.
    const float s = 0.1f / std::sqrt(2.0f);
    // Each part is 0.1 / 1.414, about 0.0707. The avatar sits at the origin, so the camera's world
    // position is the distance flown in one frame.
    EXPECT_TRUE(math::Equal(cam->transform()->position(), Vec3(s, s, 0)));
    mover->ToggleMotionType();
    EXPECT_EQ(mover->Motion, CameraMovementController::MotionType::Local);
}

TEST_F(ToolkitTest, ExampleConfigurationsGiveZeroForAnUnknownKey) {
    auto* c = Make("Config")->AddComponent<ComponentExampleConfiguration>();
    c->Configurations.push_back({"Up", {0, 2, 0}});
    // A second entry under the same key: the lookup returns the first, {0, 2, 0}, and does not
    // reach this one.
    c->Configurations.push_back({"Up", {0, 3, 0}});
    EXPECT_EQ((*c)["Up"], Vec3(0, 2, 0));
    EXPECT_EQ((*c)["Down"], Vec3(0, 0, 0));
}

TEST_F(ToolkitTest, ModeEventsLogTheSwitchAndFireTheMatchingEntry) {
    GameObject* go = Make("Config");
    auto* config = go->AddComponent<ComponentExampleConfiguration>();
    GameObject* listener = Make("Events");
    auto* events = listener->AddComponent<ConfigurationEventController>();
    events->Configuration = Ref<ComponentBaseConfiguration>(config);
    events->ModeEvents.resize(2);
    events->ModeEvents[0].name = "Overview";
    // The same name twice on purpose, to show that a switch fires the first match only and leaves
    // the second entry's count at 0.
    events->ModeEvents[1].name = "Overview";
    int first = 0, second = 0;
    events->ModeEvents[0].Event.AddListener([&] { ++first; });
    events->ModeEvents[1].Event.AddListener([&] { ++second; });
    events->Awake();  // the configuration is set after the component was made
    log::Capture log;
    config->SetActiveMode("Overview");
    config->SetActiveMode("Overview");  // no change: no announcement
    // No entry has this name, so the switch is logged but fires no event, and `first` stays at 1.
    config->SetActiveMode("Orbit");
    EXPECT_EQ(log.Count("Active mode = Overview"), 1);
    EXPECT_EQ(log.Count("Active mode = Orbit"), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    Object::Destroy(listener);
    Frames(1);
    // The configuration lives on another object and outlasts the listener. If the destroyed
    // component had not unsubscribed, the next switch would call into it.
    EXPECT_EQ(config->OnActiveModeSwitched.ListenerCount(), 0u);
}

TEST_F(ToolkitTest, AMonitorShowsItsCamerasPictureOnItsOwnMaterial) {
    auto shared = std::make_shared<Material>();
    GameObject* a = Make("MonitorA");
    auto* screenA = a->AddComponent<MeshRenderer>();
    screenA->SetSharedMaterial(shared);
    GameObject* b = Make("MonitorB");
    // The second monitor is there to share the material: a picture written to the shared one would
    // appear on both screens.
    b->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
    GameObject* eye = Make("MonitorCamera");
    auto* camera = eye->AddComponent<Camera>();
    auto* visual = eye->AddComponent<CameraTextureVisual>();
    visual->TargetRenderer = Ref<Renderer>(screenA);
    // Two cases in one value: a width below 1 is raised to 1, and a height with a fraction loses
    // it, 300.5 to 300.
    visual->Resolution = {0.4f, 300.5f};
    // Must exist before the frame runs, since the warning is logged while the texture is made.
    log::Capture log;
    Frames(1);
    ASSERT_TRUE(visual->renderTexture);
    EXPECT_EQ(visual->renderTexture->width(), 1);
    EXPECT_EQ(visual->renderTexture->height(), 300);
    EXPECT_EQ(log.Count(log::Level::Warning, "resolution 0.4x300.5 is below 1; it becomes 1x300"),
              1);
    EXPECT_EQ(camera->targetTexture, visual->renderTexture);
    EXPECT_NE(screenA->sharedMaterial(), shared) << "the monitor got a copy of its own";
    EXPECT_EQ(screenA->sharedMaterial()->mainTexture, visual->renderTexture);
    // Asking for material() again returns the copy already in place; a new copy on each call would
    // lose the texture set on the first.
    EXPECT_EQ(screenA->material(), screenA->sharedMaterial()) << "made once";
    EXPECT_FALSE(shared->mainTexture) << "the other monitor keeps the plain material";
}

}  // namespace
}  // namespace sd::test
