// `--scene NAME` with a scene of the build list: the flow's first content scene is NAME in
// place of the hub, a numbered level is started as the flow starts it (the save record names
// it), and the hub itself loads once.
#include <gtest/gtest.h>

#include <string>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SceneStartTest, ABuildListSceneReplacesTheHubAsTheFirstContentScene) {
    struct Case {
        const char* scene;
        const char* loaded;
        int hubLoads;
    };
    for (const Case& c :
         {Case{"TutorLevel", "Scene 'TutorLevel' loaded", 0},
          Case{"Level_2", "Scene 'Level_2' loaded", 0}, Case{"HUB", "Scene 'HUB' loaded", 1},
          Case{"MainScene", "Scene 'HUB' loaded", 1}}) {
        SCOPED_TRACE(c.scene);
        FreshDir dir(std::string("scene-") + c.scene);
        const GameRun run = RunGame(Headless(dir, 20) + " --scene " + c.scene);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Count(run.output, c.loaded), 1) << run.output;
        EXPECT_EQ(Count(run.output, "Scene 'HUB' loaded"), c.hubLoads) << run.output;
        EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
        if (std::string(c.scene) == "Level_2") {
            PrefOpenResult opened = PrefStore::Open(dir.path());
            ASSERT_TRUE(opened);
            EXPECT_EQ((*opened.store)->GetInt("1", -99), 2) << "the level played is stored";
        }
    }
}

}  // namespace
}  // namespace sd::e2e
