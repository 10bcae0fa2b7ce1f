// The toolkit demo played from its script: the drone's view starts in Orbit and follows the
// scripted modes, the look input passes through every device in turn, Buzz buzzes one
// frame, and nothing warns.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/GameRun.h"

namespace sd::e2e {
namespace {

std::string After(const std::string& line, const std::string& mark) {
    const std::size_t at = line.find(mark);
    return at == std::string::npos ? std::string() : line.substr(at + mark.size());
}

TEST(ToolkitInputRunTest, TheDemoScriptFliesEveryDeviceAndModeWithoutAWarning) {
    // The drone hums: on a machine without a sound card the audio layer would say so.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    FreshDir dir("toolkit");
    const std::string look =
        "Drone/RigMount/PlayerRig/Canvas/Layout/DroneLayout/Look:InputHubController.InputMode";
    const std::string mode = "Drone:CameraViewConfiguration.ActiveMode";
    GameRun r =
        RunGame("--headless --scene ToolkitInput --input-script " + std::string(SD_CONTENT_DIR) +
                "/demos/ToolkitInput.jsonl --fixed-dt 0.02 --frames 1100 --data-dir " + dir.str() +
                " --log-level debug --watch \"" + look + "\" --watch \"" + mode +
                "\" --watch \"Turntable/Rover:AvatarOverallInput.hasPlayer\"");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> modes, devices;
    int buzzes = 0;
    for (const std::string& line : Lines(r.output)) {
        EXPECT_EQ(line.find("[warning]"), std::string::npos) << line;
        EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
        if (std::string m = After(line, "] Active mode = "); !m.empty())
            modes.push_back(m);
        if (std::string d = After(line, look + " = "); !d.empty())
            devices.push_back(d);
        buzzes += line.find("haptics: vibrate 20") != std::string::npos;
    }
    // The last Orbit is the rover's: the swap carries the drone's mode over to it.
    EXPECT_EQ(modes, (std::vector<std::string>{"Orbit", "Close", "Cockpit", "Orbit", "Overview",
                                               "Orbit", "Overview", "Orbit", "Orbit"}));
    // The drone's layout goes when the rig swaps to the rover.
    EXPECT_EQ(devices, (std::vector<std::string>{"None", "Keyboard", "Mouse", "Touchscreen",
                                                 "Gamepad", "destroyed"}));
    EXPECT_EQ(buzzes, 1);
    int swaps = 0;
    for (const std::string& line : Lines(r.output))
        swaps += line.find("Turntable/Rover:AvatarOverallInput.hasPlayer = ") != std::string::npos;
    EXPECT_EQ(swaps, 3) << "false, then true on the swap, false again on the swap back";
}

}  // namespace
}  // namespace sd::e2e
