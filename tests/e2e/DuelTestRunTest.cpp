// The duel test scene played from its script: the player walks to the dummy and strikes, the
// saber cuts it on a plane facing up, and a second run with the same seed says the same.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

// A log line without its time ("[19:26:31.534] ").
std::string WithoutTime(const std::string& line) {
    return line.size() > 15 && line[0] == '[' && line[13] == ']' ? line.substr(15) : line;
}

// What the game said, timestamps aside; the machine's own lines (thread count, sound device)
// are left out.
std::vector<std::string> GameLines(const std::string& output) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(output)) {
        if (line.find("Workers:") != std::string::npos ||
            line.find("Audio on") != std::string::npos)
            continue;
        out.push_back(WithoutTime(line));
    }
    return out;
}

GameRun PlayDuel(const FreshDir& dir) {
    return RunGame("--headless --scene DuelTest --input-script " + std::string(SD_SOURCE_DIR) +
                   "/tests/e2e/data/walk_and_strike.jsonl --seed 5 --frames 900 --fixed-dt 0.016 "
                   "--data-dir " +
                   dir.str());
}

TEST(DuelTestRunTest, TheStrikeCutsTheDummyAndRepeats) {
    FreshDir first("duel-1"), second("duel-2");
    const GameRun a = PlayDuel(first);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    for (const std::string& line : Lines(a.output))
        EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
    const std::regex cut(
        R"(Saber cut: Dummy normal \((-?\d+\.\d{3}), (-?\d+\.\d{3}), (-?\d+\.\d{3})\) )"
        R"(point \((-?\d+\.\d{2}), (-?\d+\.\d{2}), (-?\d+\.\d{2})\))");
    int cuts = 0;
    for (const std::string& line : Lines(a.output)) {
        std::smatch m;
        if (!std::regex_search(line, m, cut))
            continue;
        ++cuts;
        EXPECT_GE(std::stof(m[2]), 0.0f) << "the plane never faces down: " << line;
    }
    EXPECT_GT(cuts, 0) << a.output;
    EXPECT_NE(a.output.find("Begin to try slice!"), std::string::npos);
    EXPECT_NE(a.output.find("Slice finished!"), std::string::npos);
    {
        // The player was armed for the duel, the save record still equips nothing.
        PrefOpenResult opened = PrefStore::Open(first.path());
        ASSERT_TRUE(opened);
        EXPECT_EQ((*opened.store)->GetInt("6", -99), -1);  // colour slot
        EXPECT_EQ((*opened.store)->GetInt("8", -99), -1);  // weapon slot
    }

    const GameRun b = PlayDuel(second);
    ASSERT_EQ(b.exitCode, 0) << b.output;
    EXPECT_EQ(GameLines(a.output), GameLines(b.output));
}

}  // namespace
}  // namespace sd::e2e
