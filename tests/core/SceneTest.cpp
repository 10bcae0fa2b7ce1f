/*
 * Drives the scene manager through loading, replacing and unloading scenes written to a temporary
 * content folder. LoadScene and UnloadSceneAsync only file a request, and the following world step
 * carries it out, so each test steps before it looks at the outcome. The fixture turns every
 * sceneLoaded event into a short string, while the Recorder in each scene notes its callbacks in
 * the shared Calls list.
 */
#include "CoreFixture.h"
#include "platform/core/Log.h"

namespace sd::test {
namespace {

class SceneManagerTest : public CoreTest {
protected:
    // The files and the asset root are in place before the build list is read. "Missing" is listed
    // on purpose without a scene file, so that a test can tell an unlisted scene from one whose
    // file is absent.
    SceneManagerTest() {
        content.Write(
            "scenes/Main.json",
            R"({"objects": [{"name": "MainThing", "components": [{"type": "Recorder"}]}]})");
        content.Write(
            "scenes/Hub.json",
            R"({"objects": [{"name": "HubThing", "components": [{"type": "Recorder"}]}]})");
        content.Write("build.json", R"({"scenes": ["Main", "Hub", "Missing"]})");
        Assets::SetRoots({content.dir});
        EXPECT_TRUE(world.Scenes().LoadBuildList(content.dir / "build.json"));
        // Entries read name, "+" for an additive load, then the frame: "Hub+@2" is Hub added in
        // frame 2.
        world.Scenes().sceneLoaded.AddListener([this](Scene* s, LoadSceneMode m) {
            loaded.push_back(s->name + (m == LoadSceneMode::Additive ? "+" : "") + "@" +
                             std::to_string(Time::frameCount));
        });
    }
    TempContent content;
    std::vector<std::string> loaded;
};

TEST_F(SceneManagerTest, AdditiveLoadCompletesInALaterFrameAndIsReported) {
    EXPECT_EQ(world.Scenes().sceneCountInBuildSettings(), 3);
    world.Step();  // frame 1
    auto op = world.Scenes().LoadScene("Hub", LoadSceneMode::Additive);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(GameObject::Find("HubThing"), nullptr);
    world.Step();  // frame 2
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Hub+@2"}));
    EXPECT_NE(GameObject::Find("HubThing"), nullptr);
    EXPECT_EQ(world.Scenes().sceneCount(), 2);  // the test scene and the hub, in load order
    EXPECT_EQ(world.Scenes().GetSceneAt(1)->name, "Hub");
}

TEST_F(SceneManagerTest, SingleLoadReplacesAndUnloadDestroys) {
    world.Scenes().LoadScene("Main", LoadSceneMode::Single);
    world.Step();
    // The Single load also removes the scene the fixture started with, which leaves one.
    ASSERT_EQ(world.Scenes().sceneCount(), 1);
    EXPECT_EQ(world.Scenes().GetActiveScene()->name, "Main");
    world.Scenes().LoadScene("Hub", LoadSceneMode::Additive);
    world.Step();
    Scene* hub = world.Scenes().GetSceneByName("Hub");
    // The Ref turns false once the scene is destroyed; the raw pointer cannot tell and must not be
    // followed after that step.
    Ref<Scene> hubRef(hub);
    Calls().clear();
    world.Scenes().UnloadSceneAsync(hub);
    EXPECT_TRUE(hubRef);
    world.Step();
    EXPECT_FALSE(hubRef);
    ASSERT_GE(Calls().size(), 2u);
    // Only the last two entries count, since other callbacks may be recorded earlier in the same
    // step. The size check above keeps end() - 2 inside the list.
    EXPECT_EQ(std::vector<std::string>(Calls().end() - 2, Calls().end()),
              (std::vector<std::string>{"HubThing:OnDisable", "HubThing:OnDestroy"}));
    EXPECT_EQ(world.Scenes().sceneCount(), 1);
}

TEST_F(SceneManagerTest, MissingSceneIsAClearErrorNotACrash) {
    log::Capture cap;
    auto op1 = world.Scenes().LoadScene("Nowhere", LoadSceneMode::Additive);
    auto op2 = world.Scenes().LoadScene("Missing", LoadSceneMode::Additive);  // listed, no file
    world.StepFrames(2);
    EXPECT_TRUE(op1->failed);
    EXPECT_TRUE(op2->failed);
    EXPECT_TRUE(cap.Contains("Scene 'Nowhere' is not in the build list"));
    EXPECT_TRUE(cap.Contains("Scene 'Missing': file scenes/Missing.json not found"));
    // A failed load still finishes its operation, with failed set, but raises no sceneLoaded
    // event.
    EXPECT_TRUE(loaded.empty());
}

}  // namespace
}  // namespace sd::test
