// What a run does with a script that cannot be played: a bad line stops it before the first
// frame (exit 2), a step that finds nothing to act on ends it (exit 3).

#include <gtest/gtest.h>

#include "e2e/GameRun.h"

namespace sd::e2e {
namespace {

TEST(InputScriptRunTest, ScriptsThatCannotBePlayedAndTheirExitCodes) {
    struct Case {
        std::string script;
        int exitCode;
        std::string says;
        bool firstFrame;  // whether the game got as far as its first scene
    };
    const std::vector<Case> cases = {
        {"{\"wait\": 2}\n{\"tap\": \"SettingsButton\", \"frames\": 2}\n", 2,
         R"(bad.jsonl line 2, "frames": not a field of "tap")", false},
        {"{\"wait\": 2}\nnot json\n", 2, "bad.jsonl line 2: not a JSON object", false},
        // The panel starts closed, so its toggles are not there to tap.
        {"{\"wait_for\": \"SettingsButton\"}\n{\"wait\": 1}\n{\"wait\": 1}\n"
         "{\"tap\": \"MusicOn\"}\n",
         3, "Input script line 4: no active object named MusicOn", true},
        {"{\"wait_for\": \"NoSuchThing\", \"frames\": 30}\n", 3,
         "Input script line 1: no active object named NoSuchThing after 30 frames", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FreshDir dir("script");
        const std::string file = dir.Write("bad.jsonl", c.script);
        GameRun r = RunGame(Headless(dir, 900) + " --input-script " + file);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Scene 'Intro' loaded") != std::string::npos, c.firstFrame)
            << r.output;
    }
    FreshDir dir("script");
    GameRun r = RunGame(Headless(dir, 10) + " --input-script " + dir.str() + "/none.jsonl");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("none.jsonl cannot be read"), std::string::npos) << r.output;
}

TEST(InputScriptRunTest, ShowFpsShowsTheOverlay) {
    FreshDir dir("fps");
    const std::string script = dir.Write(
        "fps.jsonl", "{\"wait_for\": \"FpsSecond\", \"frames\": 400}\n{\"quit\": true}\n");
    EXPECT_EQ(RunGame(Headless(dir, 600) + " --show-fps --input-script " + script).exitCode, 0);
    EXPECT_EQ(RunGame(Headless(dir, 600) + " --input-script " + script).exitCode, 3);
}

}  // namespace
}  // namespace sd::e2e
