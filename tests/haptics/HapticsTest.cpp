#include "platform/haptics/Haptics.h"

#include "platform/core/Log.h"
#include "platform/haptics/RecordingBackend.h"
#include "platform/haptics/SdlGamepadBackend.h"

#include <gtest/gtest.h>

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

    EXPECT_EQ(recorder->Pulses(),
              (Pulses{HapticPulse::LightImpact, HapticPulse::Warning, HapticPulse::LightImpact}));
}

TEST(Haptics, ProcessServiceSwapsBackEnds) {
    Haptics& haptics = Haptics::Instance();
    haptics.LightImpact();  // the null back end: nothing happens, nothing breaks
    auto recorder = std::make_shared<RecordingBackend>();
    haptics.SetBackend(recorder);
    haptics.Warning();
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
    EXPECT_LE(cap.CountLevel(log::Level::Warning), 1);
}

}  // namespace
}  // namespace sd
