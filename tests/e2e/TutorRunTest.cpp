// A first start played by the scripted player: the hub's tour, followed hand step by hand
// step, ends in the purchase of the first weapon and the tutorial level's first prompt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

TEST(TutorRunTest, AFirstStartFollowsTheHandThroughTheHubTourIntoTheTutorial) {
    FreshDir dir("tutor");
    const GameRun r = RunGame(Headless(dir, 2500) + " --autoplay --seed 3");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = ReadAll(dir.path() / "saberduel.log");

    // The seven steps in order (a step entered again may repeat), each after its action.
    std::vector<std::string> steps;
    int drags = 0, taps = 0;
    for (const std::string& line : Lines(log)) {
        if (const auto at = line.find("TutorHub: "); at != std::string::npos) {
            const std::string step = line.substr(at + 10);
            if (steps.empty() || steps.back() != step)
                steps.push_back(step);
        }
        drags += line.find("autoplay: tutor SetBody drag") != std::string::npos ||
                 line.find("autoplay: tutor SetColor drag") != std::string::npos;
        taps += line.find("autoplay: tutor BuyWeapons tap BuyBtn") != std::string::npos;
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"SetBody", "OpenColors", "SetColor", "OpenWeapons",
                                               "BuyWeapons", "ClickPlay", "End"}))
        << log;
    EXPECT_GE(drags, 2) << log;
    EXPECT_GE(taps, 1) << log;
    EXPECT_NE(log.find("Start: 0"), std::string::npos) << log;
    EXPECT_NE(log.find("TutorLevel: Move"), std::string::npos) << log;

    PrefOpenResult opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    const PrefStore& store = **opened.store;
    EXPECT_EQ(store.GetInt("0", -1), 1);      // the tour is done
    EXPECT_EQ(store.GetInt("A13-0", -1), 1);  // the first weapon bought
    EXPECT_EQ(store.GetInt("9", -1), 0);      // with the money the tour topped up
    EXPECT_EQ(store.GetInt("16", -1), 0);     // the level tutorial has begun, not ended
}

}  // namespace
}  // namespace sd::e2e
