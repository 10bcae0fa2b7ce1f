// The hub's settings panel played by an input script: the toggles store the settings, and
// the next run starts with them applied on the mixer.

#include <gtest/gtest.h>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

TEST(SettingsPanelTest, MusicAndVibrationOffAreStoredAndTheNextRunStartsSilent) {
    FreshDir dir("settings");
    const std::string script = dir.Write("settings.jsonl", R"({"wait_for": "SettingsButton"}
{"tap": "SettingsButton"}
{"wait_for": "MusicOn"}
{"tap": "MusicOn"}
{"tap": "VibroOn"}
{"quit": true}
)");
    GameRun r = RunGame(Headless(dir, 900) + " --input-script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = ReadAll(dir.path() / "saberduel.log");
    for (const char* line : {"Input script line 2: tap SettingsButton at 45,45",
                             "Input script line 4: tap MusicOn at ", "Input script line 6: quit"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The panel's sounds come from the baked sound bank.
    EXPECT_EQ(log.find("No audio clips in AudioHelper"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found in the content folders"), std::string::npos) << log;
    {
        PrefOpenResult opened = PrefStore::Open(dir.path());
        ASSERT_TRUE(opened);
        EXPECT_EQ((*opened.store)->GetInt("10", -99), 0);  // music
        EXPECT_EQ((*opened.store)->GetInt("11", -99), 1);  // other sounds
        EXPECT_EQ((*opened.store)->GetInt("12", -99), 0);  // vibration
    }

    // The saved "off" is applied at start-up on the designed level, never the other way.
    r = RunGame(Headless(dir, 300) + " --log-level debug");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string next = ReadAll(dir.path() / "saberduel.log").substr(log.size());
    EXPECT_NE(next.find("Mixer GameMixer: Music = -80 dB"), std::string::npos) << next;
    EXPECT_EQ(next.find("Music = -6 dB"), std::string::npos) << next;
}

TEST(SettingsPanelTest, TurningMusicBackOnRestoresTheDesignedLevel) {
    FreshDir dir("music-on");
    const std::string script = dir.Write("on-off-on.jsonl", R"({"wait_for": "SettingsButton"}
{"tap": "SettingsButton"}
{"wait_for": "MusicOn"}
{"tap": "MusicOn"}
{"wait_for": "MusicOff"}
{"tap": "MusicOff"}
{"tap": "SettingsButton"}
{"wait": 2}
{"quit": true}
)");
    GameRun r = RunGame(Headless(dir, 900) + " --log-level debug --input-script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = ReadAll(dir.path() / "saberduel.log");
    const std::size_t off = log.find("Input script line 4");
    ASSERT_NE(off, std::string::npos) << log;
    const std::size_t silent = log.find("Mixer GameMixer: Music = -80 dB", off);
    ASSERT_NE(silent, std::string::npos) << log;
    EXPECT_NE(log.find("Mixer GameMixer: Music = -6 dB", silent), std::string::npos) << log;
    PrefOpenResult opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    EXPECT_EQ((*opened.store)->GetInt("10", -99), 1);
}

}  // namespace
}  // namespace sd::e2e
