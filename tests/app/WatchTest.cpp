// --watch: the text it takes, and the lines it writes as a followed value changes.

#include <gtest/gtest.h>

#include "app/Watch.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/camera/ComponentBaseConfiguration.h"
#include "toolkit/input/InputHubController.h"

namespace sd::app {
namespace {

TEST(WatchParse, ATextNamesAPathAComponentAndItsMembers) {
    std::string why;
    auto item = ParseWatch("Drone/Rig/Look:InputHubController.InputMode", why);
    ASSERT_TRUE(item) << why;
    EXPECT_EQ(item->path, "Drone/Rig/Look");
    EXPECT_EQ(item->component, "InputHubController");
    EXPECT_EQ(item->members, (std::vector<std::string>{"InputMode"}));
    // Each text breaks one rule, in this order: no colon, an empty path, no member, an empty
    // member, a path ending in a slash, an empty component, and an empty segment inside the path.
    for (const char* bad : {"Drone", ":Hub.Mode", "Drone:Hub", "Drone:Hub.", "Drone/:Hub.Mode",
                            "Drone:.Mode", "Drone//Rig:Hub.Mode"}) {
        EXPECT_FALSE(ParseWatch(bad, why)) << bad;
        EXPECT_NE(why.find("--watch must be"), std::string::npos);
    }
}

TEST(WatchRun, LinesComeWhenThePathResolvesAndAtEachChangeOfTheText) {
    RegisterCoreTypes();
    toolkit::RegisterToolkitTypes();
    World world(WorldSettings{.fixedFrameTime = 0.02f});
    world.Scenes().CreateScene("Test");
    std::string why;
    // The dereferences rely on all three texts parsing. The third names a member the component
    // does not have, which is to be reported as "none" once the object is found rather than stop
    // the other two.
    Watcher watch({*ParseWatch("Drone/Look:InputHubController.InputMode", why),
                   *ParseWatch("Drone:ComponentBaseConfiguration.ActiveMode", why),
                   *ParseWatch("Drone:ComponentBaseConfiguration.Nothing", why)});
    log::Capture log;
    watch.AfterFrame();
    EXPECT_EQ(log.Count("watch frame="), 0) << "nothing to follow yet";

    GameObject* drone = GameObject::Create("Drone");
    // The component added is a ComponentExampleConfiguration while the watch says
    // ComponentBaseConfiguration, so the lookup has to accept a base type's name.
    auto* config = drone->AddComponent<toolkit::ComponentExampleConfiguration>();
    config->ActiveMode = "Orbit";
    auto* hub =
        GameObject::Create("Look", drone->transform())->AddComponent<toolkit::InputHubController>();
    // This single step is what makes the frame number 1 in the line expected below.
    world.StepFrames(1);
    watch.AfterFrame();
    watch.AfterFrame();  // no change: no line
    EXPECT_EQ(log.Count("watch frame=1 Drone/Look:InputHubController.InputMode = None"), 1);
    EXPECT_EQ(log.Count("Drone:ComponentBaseConfiguration.ActiveMode = \"Orbit\""), 1);
    EXPECT_EQ(log.Count("Drone:ComponentBaseConfiguration.Nothing = none"), 1);

    hub->InputMode = toolkit::InputHubController::Mode::Touchscreen;
    drone->name = "Renamed";  // followed once found, whatever it is called later
    watch.AfterFrame();
    EXPECT_EQ(log.Count("InputHubController.InputMode = Touchscreen"), 1);

    // A fresh watcher resolves its paths by the names of now, hence "Renamed". Its second text
    // goes through a reference, from the transform to its parent and on to that one's field.
    Watcher moved({*ParseWatch("Renamed/Look:Transform.position", why),
                   *ParseWatch("Renamed/Look:Transform.parent.localPosition", why),
                   *ParseWatch("Renamed:Behaviour.enabled", why),
                   *ParseWatch("Renamed:GameObject.active", why)});
    // The child's local (1, 2.5, -3) under an unrotated parent at (10, 0, 0) gives the world
    // position (11, 2.5, -3).
    hub->transform()->SetLocalPosition({1, 2.5f, -3});
    drone->transform()->SetPosition({10, 0, 0});
    moved.AfterFrame();
    EXPECT_EQ(log.Count("Renamed/Look:Transform.position = (11.000, 2.500, -3.000)"), 1);
    EXPECT_EQ(log.Count("Renamed/Look:Transform.parent.localPosition = (10.000, 0.000, 0.000)"), 1);
    EXPECT_EQ(log.Count("Renamed:Behaviour.enabled = true"), 1);
    EXPECT_EQ(log.Count("Renamed:GameObject.active = true"), 1);

    // Only the parent is destroyed; the hub sits on its child Look and goes with it, which the
    // watch must notice.
    Object::Destroy(drone);
    world.StepFrames(1);
    watch.AfterFrame();
    EXPECT_EQ(log.Count("InputHubController.InputMode = destroyed"), 1);
}

}  // namespace
}  // namespace sd::app
