/*
 * Checks vibration by putting a recording back end under Haptics and comparing what arrives there
 * with what was asked for. Short pulses pass through an on/off switch, while the Vibrator handed
 * out by GetSystemService reaches the back end even when that switch is off. VibrationPattern is
 * tested by itself: it is started with a list of spans and then advanced by hand, so its timing
 * needs neither a device nor a real clock.
 */
#include "platform/haptics/Haptics.h"

#include "platform/core/Log.h"
#include "platform/haptics/RecordingBackend.h"
#include "platform/haptics/SdlGamepadBackend.h"
#include "platform/haptics/VibrationPattern.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sd {
namespace {

using Pulses = std::vector<HapticPulse>;

TEST(Haptics, TheSwitchGatesEveryPulse) {
    auto recorder = std::make_shared<RecordingBackend>();
    Haptics haptics(recorder);
    EXPECT_TRUE(haptics.IsEnabled());  // vibration is on until the saved setting says otherwise

    haptics.LightImpact();
    haptics.Warning();
    haptics.SetEnabled(false);
    EXPECT_FALSE(haptics.IsEnabled());
    haptics.LightImpact();  // dropped, not held back for later
    haptics.Warning();
    haptics.SetEnabled(true);
    haptics.LightImpact();

    // Five pulses are asked for and three arrive: the two sent while the switch was off are
    // missing, and turning it on again does not replay them.
    EXPECT_EQ(recorder->Pulses(),
              (Pulses{HapticPulse::LightImpact, HapticPulse::Warning, HapticPulse::LightImpact}));
}

TEST(Haptics, ProcessServiceSwapsBackEnds) {
    Haptics& haptics = Haptics::Instance();
    haptics.LightImpact();  // the null back end: nothing happens, nothing breaks
    auto recorder = std::make_shared<RecordingBackend>();
    haptics.SetBackend(recorder);
    haptics.Warning();
    // The instance is shared by the whole process, so the recorder is taken out again. The warning
    // that follows must not reach it, which leaves one recorded pulse.
    haptics.SetBackend(nullptr);
    haptics.Warning();
    EXPECT_EQ(recorder->Pulses(), (Pulses{HapticPulse::Warning}));
}

TEST(SdlGamepadBackend, NoGamepadIsQuiet) {
    log::Capture cap;
    {
        Haptics haptics(std::make_shared<SdlGamepadBackend>());
        haptics.LightImpact();
        haptics.Warning();
    }
    // Whether this machine has a pad or not, a pulse never errors; without SDL support the
    // one warning says why vibration plays nowhere.
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 0);
    // Two pulses are sent, so a limit of one also shows that the warning is not repeated for each
    // pulse.
    EXPECT_LE(cap.CountLevel(log::Level::Warning), 1);
}

TEST(Haptics, TheVibratorIsGotOnceAndTheSwitchDoesNotGateIt) {
    auto recorder = std::make_shared<RecordingBackend>();
    Haptics haptics(recorder);
    log::Capture log;
    // The level is saved and put back at the end because it outlives this test. Debug lets the
    // vibrate line checked below be logged.
    const log::Level was = log::GetLevel();
    log::SetLevel(log::Level::Debug);
    EXPECT_EQ(haptics.GetSystemService("camera"), nullptr);
    Vibrator* vibrator = haptics.GetSystemService("vibrator");
    ASSERT_NE(vibrator, nullptr);
    // Asking again gives the same pointer, and the recorded calls hold a single getSystemService
    // entry.
    EXPECT_EQ(haptics.GetSystemService("vibrator"), vibrator);
    haptics.SetEnabled(false);
    vibrator->Vibrate(16);
    vibrator->Vibrate(0);  // nothing to feel
    // Spans alternate off and on, starting with off: no wait, 40 ms on, 30 ms off, 40 ms on. A
    // repeat index of -1 plays them once.
    const std::array<std::int64_t, 4> pattern{0, 40, 30, 40};
    vibrator->Vibrate(pattern, -1);
    // Four spans have indexes 0 to 3, so 4 is just past the end. The refusal logs the one error
    // counted below and nothing reaches the recorder.
    vibrator->Vibrate(pattern, 4);  // no such index: refused
    vibrator->Cancel();
    EXPECT_EQ(recorder->Calls(),
              (std::vector<std::string>{"getSystemService vibrator", "vibrate 16",
                                        "vibrate [0,40,30,40] -1", "cancel"}));
    EXPECT_TRUE(log.Contains("haptics: vibrate 16"));
    EXPECT_EQ(log.CountLevel(log::Level::Error), 1);
    log::SetLevel(was);
}

}  // namespace
}  // namespace sd

namespace sd {
namespace {

// A gamepad takes one rumble at a time: the pattern's "on" spans come due on the frame clock.
TEST(VibrationPattern, OnSpansComeDueOnTheFrameClockAndRepeatFromTheirIndex) {
    struct Step {
        // Time passed to Advance for this step, added to what earlier steps have used up.
        double ms;
        // Length of the "on" span that came due in this step, or empty when none did.
        std::optional<std::int64_t> rumble;
    };
    struct Case {
        const char* name;
        std::vector<std::int64_t> spans;
        std::int32_t repeat;
        std::vector<Step> steps;
        bool playingAfter;
    };
    // In the first case the second "on" starts at 0 + 40 + 30 = 70 ms; the 16 ms steps reach 64
    // and then 80, so the sixth step reports it. In the second, the first "on" starts at 10 ms and
    // the repeat comes round at 10 + 20 + 30 = 60 ms, seen by the step that reaches 64. A loop
    // whose spans are all zero would never use up time, so it must end.
    const Case cases[] = {
        {"once: off 0, on 40, off 30, on 40",
         {0, 40, 30, 40},
         -1,
         {{0, 40}, {16, {}}, {16, {}}, {16, {}}, {16, {}}, {16, 40}, {16, {}}, {16, {}}},
         false},
        {"repeating from the second off",
         {10, 20, 30},
         1,
         {{0, {}}, {16, 20}, {16, {}}, {16, {}}, {16, 20}},
         true},
        {"a loop of nothing plays once", {5, 0, 0}, 1, {{0, {}}, {16, {}}}, false},
        {"a repeat index outside the spans plays once", {0, 30}, 7, {{0, 30}, {40, {}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VibrationPattern p;
        p.Start(c.spans, c.repeat);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(p.Advance(c.steps[i].ms), c.steps[i].rumble) << "step " << i;
        EXPECT_EQ(p.Playing(), c.playingAfter);
    }
}

}  // namespace
}  // namespace sd
