// Numbered levels played by the scripted player from a store where the level tutorial is done
// and weapon 0 is equipped: the fight's log, the store and the analytics agree, a run
// repeats, and the last level reaches its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

// A store as a returning player who has finished the tutorial and holds the first saber.
void PrepareStore(const FreshDir& dir) {
    // FreshDir only clears the path and leaves no folder behind, so it is made here before the
    // store is opened in it.
    std::filesystem::create_directories(dir.path());
    // The opened result is local, so it is gone before PlayLevel starts the game process on the
    // same folder.
    PrefOpenResult opened = PrefStore::Open(dir.path(), {.productName = "saberduel"});
    ASSERT_TRUE(opened);
    ASSERT_TRUE((*opened.store)->SetInt("16", 1));
    ASSERT_TRUE((*opened.store)->SetInt("8", 0));
}

GameRun PlayLevel(const FreshDir& dir, const std::string& scene, int frames, int seed) {
    return RunGame(Headless(dir, frames) + " --autoplay --scene " + scene + " --seed " +
                   std::to_string(seed));
}

// What the game did, without wall-clock stamps or the machine's own lines.
std::vector<std::string> GameLines(const std::string& output) {
    // Group 1 takes the message from its keyword to the end of the line, so "[18:00:05.941] [info]
    // Start: 1" becomes "Start: 1". Lines of another level or with another opening are dropped,
    // which keeps them out of the comparison between runs.
    static const std::regex game(
        "\\] \\[info\\] ((Start|End|Bot |autoplay: strike|Fighter "
        "down|Saber cut).*)$");
    std::vector<std::string> out;
    std::smatch m;
    for (const std::string& line : Lines(output))
        if (std::regex_search(line, m, game))
            out.push_back(m[1]);
    return out;
}

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.starts_with(prefix) ? 1 : 0;
    return n;
}

// Walks the filtered log as a small state machine: a Start opens a play, bots wake and go down
// within it, an End closes it. The totals gathered on the way are then held against the store and
// the analytics file.
TEST(LevelRunTest, LevelOnePlaysOnAndTheStoreAndAnalyticsCountEveryPlay) {
    FreshDir dir("level-1");
    PrepareStore(dir);
    // 6000 frames of 0.016 s are 96 s of game time, which has to be enough for one play to end and
    // the next to start.
    const GameRun run = PlayLevel(dir, "Level_1", 6000, 7);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    const std::vector<std::string> lines = GameLines(run.output);
    ASSERT_FALSE(lines.empty()) << run.output;
    EXPECT_EQ(lines.front(), "Start: 1");

    static const std::regex end(R"(End: level_n\(\d+\) level_c\(\d+\) (Win|Lose) t\(\d+\) \d+%)");
    static const std::regex awake(R"(Bot awake: Bot_(\d+) at t=\d+\.\d\d)");
    int wins = 0, ends = 0;
    bool inPlay = false, sawStrike = false;
    int awakeInPlay = 0, downInPlay = 0;
    for (const std::string& l : lines) {
        std::smatch m;
        if (l.starts_with("Start: ")) {
            inPlay = true;
            // Both counts begin again with each play, so the bot numbers are expected to restart
            // at 1.
            awakeInPlay = downInPlay = 0;
        } else if (std::regex_match(l, m, awake)) {
            ASSERT_TRUE(inPlay) << l;
            // The first wakes at the start; each later one after the one before went down.
            EXPECT_EQ(awakeInPlay, downInPlay) << l;
            // With one bot woken and down the counts are 1 and 1, so the next to wake must be
            // Bot_2.
            EXPECT_EQ(m[1], std::to_string(awakeInPlay + 1)) << "bots come along the line";
            ++awakeInPlay;
        } else if (l.starts_with("Bot down: ")) {
            ++downInPlay;
        } else if (l.starts_with("End: ")) {
            EXPECT_TRUE(std::regex_match(l, m, end)) << l;
            ++ends;
            // When the line does not match, m[1] is empty, so the play still counts as ended but
            // not as won.
            wins += m[1] == "Win" ? 1 : 0;
            inPlay = false;
        } else if (l.starts_with("autoplay: strike at ")) {
            sawStrike = true;
        }
    }
    EXPECT_TRUE(sawStrike);
    ASSERT_GE(ends, 1);
    // The frame limit may stop the run in the middle of a play, so there may be more starts than
    // ends. The floor of 2 matters when only one play ended.
    EXPECT_GE(Count(lines, "Start: "), std::max(ends, 2)) << "the next play began";

    {
        PrefOpenResult opened = PrefStore::Open(dir.path(), {.productName = "saberduel"});
        ASSERT_TRUE(opened);
        // Key "2" grows with every ended play, won or lost, while key "1" starts at 1 and grows
        // only with wins: three ends with two wins leave 3 in both.
        EXPECT_EQ((*opened.store)->GetInt("2", -1), ends);      // LevelsPassed
        EXPECT_EQ((*opened.store)->GetInt("1", -1), 1 + wins);  // Level
    }
    const std::vector<std::string> events = Lines(ReadAll(dir.path() / "analytics.jsonl"));
    int starts = 0, finishes = 0;
    for (const std::string& e : events) {
        starts += e.find("\"event\":\"level_start\"") != std::string::npos ? 1 : 0;
        finishes += e.find("\"event\":\"level_finish\"") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(starts, Count(lines, "Start: "));
    EXPECT_EQ(finishes, ends);

    // The same seed plays the same fight; another seed another one.
    FreshDir again("level-1-again");
    // The first run changed its own store, so each further run gets a new folder prepared the same
    // way.
    PrepareStore(again);
    const GameRun rerun = PlayLevel(again, "Level_1", 6000, 7);
    ASSERT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_EQ(GameLines(rerun.output), lines);
    FreshDir other("level-1-other");
    PrepareStore(other);
    const GameRun otherRun = PlayLevel(other, "Level_1", 6000, 8);
    ASSERT_EQ(otherRun.exitCode, 0) << otherRun.output;
    EXPECT_NE(GameLines(otherRun.output), lines);
}

TEST(LevelRunTest, TheLastLevelReachesItsEnd) {
    FreshDir dir("level-30");
    PrepareStore(dir);
    const GameRun run = PlayLevel(dir, "Level_30", 15000, 7);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    // The prefix stops before the result, so a win and a loss both count as reaching the end.
    EXPECT_GE(Count(GameLines(run.output), "End: level_n(30)"), 1) << run.output;
}

TEST(LevelRunTest, SetPrefWritesBeforeTheRecordIsReadAndRefusesWhatIsNoPair) {
    FreshDir dir("set-pref");
    // Values from the command line are in the store the game plays from.
    const GameRun run = RunGame(Headless(dir, 30) +
                                " --scene Level_2 --free-camera --set-pref 9=777 "
                                "--set-pref 16=1 --set-pref 8=0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Start: 2"), std::string::npos) << run.output;
    // A second process reads the folder after the first has exited, so this shows that the values
    // were stored and not just held in memory.
    const std::string prefs = RunGame("--dump-prefs --data-dir " + dir.str()).output;
    EXPECT_NE(prefs.find("9 int 777"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("16 int 1"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("8 int 0"), std::string::npos) << prefs;

    // The first has no equals sign, the second has nothing before it.
    for (const char* bad : {"16", "=1"}) {
        SCOPED_TRACE(bad);
        const GameRun refused = RunGame("--headless --set-pref " + std::string(bad));
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(
            refused.output.find("--set-pref must be KEY=VALUE, got '" + std::string(bad) + "'"),
            std::string::npos)
            << refused.output;
    }
}

}  // namespace
}  // namespace sd::e2e
