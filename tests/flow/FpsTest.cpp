/*
 * Runs a frame rate overlay in a world of fixed frames and checks the texts and counters it leaves
 * behind. Stepped frames last exactly 1/32 s, so the expected figures follow from counting frames.
 * The tests load the overlay from scene text with or without its details, then step the world or,
 * for odd frame times, call Update() by hand.
 */
#include <gtest/gtest.h>

#include "flow/FPS.h"
#include "flow/GameScript.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"

namespace sd::flow {
namespace {

// Frames of exactly 1/32 s, so a second is 32 frames and every rate is 32.
class FpsTest : public ::testing::Test {
protected:
    FpsTest() : world(WorldSettings{.fixedFrameTime = 0.03125f, .fixedDeltaTime = 0.03125f}) {
        RegisterCoreTypes();
        RegisterUiTypes();
        RegisterFlowTypes();
    }
    FPS* Load(bool showDetail) {
        // Each "ref" is matched to the "id" of a child below, so one load wires up the overlay and
        // its texts.
        Scene* s = world.Scenes().LoadSceneFromText(
            std::string(
                R"({"objects": [{"name": "FpsOverlay", "components": [{"type": "FPS", "fields": {
                "showDetail": )") +
            (showDetail ? "true" : "false") + R"(, "everySecondText": {"ref": "s"},
                "everyFrameText": {"ref": "f"}, "detailsText": {"ref": "d"}}}],
             "children": [
                {"id": "s", "name": "FpsSecond", "components": [{"type": "Text"}]},
                {"id": "f", "name": "FpsFrame", "components": [{"type": "Text"}]},
                {"id": "d", "name": "FpsDetails", "components": [{"type": "Text"}]}]}]})");
        return s ? s->GetRootGameObjects().at(0)->GetComponent<FPS>() : nullptr;
    }
    // Frames in which a report came (it sets the frame count back to 0).
    int ReportsIn(FPS* fps, int frameCount) {
        // Steps one frame at a time, because the zero is visible only straight after the frame
        // that reported.
        int reports = 0;
        for (int i = 0; i < frameCount; ++i) {
            world.StepFrames(1);
            reports += fps->frames == 0 ? 1 : 0;
        }
        return reports;
    }
    World world;
};

TEST_F(FpsTest, ASteadyRateShowsTheCountPerSecondAndTheFrameRates) {
    FPS* fps = Load(true);
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(ReportsIn(fps, 64), 2);
    EXPECT_EQ(fps->everySecondText->text, "32");
    EXPECT_EQ(fps->everyFrameText->text, "32");
    EXPECT_EQ(fps->detailsText->text, "32 32");
    // Frame 64 ended with a report, which also clears the range; -1 means no rate since then.
    EXPECT_EQ(fps->minDelta, -1);
}

TEST_F(FpsTest, WithoutDetailOnlyTheCountPerSecondShows) {
    FPS* fps = Load(false);
    ASSERT_NE(fps, nullptr);
    EXPECT_FALSE(fps->everyFrameText->gameObject()->activeSelf());
    EXPECT_FALSE(fps->detailsText->gameObject()->activeSelf());
    // Goes one frame past the report. If rates were gathered without details, minDelta would hold
    // 32 here and not -1.
    ReportsIn(fps, 33);
    EXPECT_EQ(fps->everySecondText->text, "32");
    EXPECT_EQ(fps->everyFrameText->text, "");
    EXPECT_EQ(fps->minDelta, -1);
}

TEST_F(FpsTest, AFrameWithoutARateStillCounts) {
    FPS* fps = Load(true);
    ASSERT_NE(fps, nullptr);
    world.StepFrames(1);  // one rate of 32 is in
    // Zero has no rate, 1e-12 s gives a rate too large for an int, and -0.01 s gives a negative
    // one. None may touch the range.
    for (float seconds : {0.0f, 1e-12f, -0.01f}) {
        // Set by hand, as the world's own frames all last 1/32 s.
        Time::unscaledDeltaTime = seconds;
        const int before = fps->frames;
        fps->Update();
        EXPECT_EQ(fps->frames, before + 1) << seconds;
        EXPECT_EQ(fps->minDelta, 32) << seconds;
        EXPECT_EQ(fps->maxDelta, 32) << seconds;
    }
}

TEST_F(FpsTest, EnablingAgainWithinThePeriodKeepsOneTimer) {
    FPS* fps = Load(true);
    ASSERT_NE(fps, nullptr);
    world.StepFrames(16);  // half a second
    fps->SetEnabled(false);
    fps->SetEnabled(true);
    // Three reports fit whether the period restarts or carries on. A second timer running beside
    // the first would make it six.
    EXPECT_EQ(ReportsIn(fps, 96), 3);  // the next three seconds
}

}  // namespace
}  // namespace sd::flow
