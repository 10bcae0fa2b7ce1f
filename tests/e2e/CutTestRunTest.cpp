// The cut test scene played from its demo script: every stroke that crosses a bone is cut and
// reported in full before the next, a leg cut kills, the pieces of the dead fighter cut on,
// fresh fighters come on R and the button, and a rerun cuts the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "e2e/GameRun.h"

namespace sd::e2e {
namespace {

// The lines that say what was cut and where, in order.
std::vector<std::string> CutLines(const std::vector<std::string>& messages) {
    std::vector<std::string> out;
    for (const std::string& m : messages)
        if (m.starts_with("Cut ") || m.starts_with("CutTest stroke "))
            out.push_back(m);
    return out;
}

GameRun PlayDemo(const FreshDir& dir) {
    return RunGame(Headless(dir, 800) + " --scene CutTest --seed 1 --input-script " +
                   std::string(SD_CONTENT_DIR) + "/demos/CutTest.jsonl");
}

TEST(CutTestRunTest, TheDemoCutsEveryStrokeThatCrossesABoneAndRepeats) {
    FreshDir dir("cuttest");
    const GameRun run = PlayDemo(dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> messages = Messages(run.output);
    for (const std::string& line : Lines(run.output)) {
        EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
        EXPECT_EQ(line.find("[critical]"), std::string::npos) << line;
    }

    // Each request: its report lines, then one "Slice finished!" when it crossed a bone, none
    // when it missed; kept and moved make up the new mesh.
    const std::regex report(
        R"(Cut (\d+) of Fighter: target 0, kept (\d+) vertices (\d+) triangles, moved (\d+) )"
        R"(vertices (\d+) triangles, mesh (\d+) vertices (\d+) triangles, .*)");
    int requests = 0, finished = 0, cuts = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i] != "Begin to try slice!")
            continue;
        ++requests;
        int reports = 0, finishes = 0;
        bool finishedBeforeReport = false;
        for (std::size_t j = i + 1; j < messages.size() && messages[j] != "Begin to try slice!";
             ++j) {
            std::smatch m;
            if (std::regex_match(messages[j], m, report)) {
                ++reports;
                finishedBeforeReport |= finishes > 0;
                EXPECT_EQ(std::stoi(m[2]) + std::stoi(m[4]), std::stoi(m[6])) << messages[j];
                EXPECT_EQ(std::stoi(m[3]) + std::stoi(m[5]), std::stoi(m[7])) << messages[j];
            } else if (messages[j].starts_with("Cut ") &&
                       messages[j].find(" timing:") == std::string::npos) {
                ++reports;
                finishedBeforeReport |= finishes > 0;
            }
            if (messages[j] == "Slice finished!")
                ++finishes;
        }
        SCOPED_TRACE("request " + std::to_string(requests));
        EXPECT_EQ(finishes, reports > 0 ? 1 : 0);
        EXPECT_FALSE(finishedBeforeReport);
        finished += finishes;
        cuts += reports > 0 ? 1 : 0;
    }
    EXPECT_EQ(requests, 6);
    EXPECT_GE(finished, 5);

    // The scene's own lines.
    const std::regex stroke(
        R"(CutTest stroke \d+: normal \(-?\d+\.\d{3}, -?\d+\.\d{3}, -?\d+\.\d{3}\), )"
        R"(point \(-?\d+\.\d{3}, -?\d+\.\d{3}, -?\d+\.\d{3}\))");
    int strokes = 0;
    for (const std::string& m : messages)
        if (m.starts_with("CutTest stroke ")) {
            ++strokes;
            EXPECT_TRUE(std::regex_match(m, stroke)) << m;
        }
    EXPECT_EQ(strokes, 6);
    auto has = [&](const std::string& text) {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
    EXPECT_TRUE(has("CutTest: fighter 1 ready, 10000 triangles, 25 bones"));
    EXPECT_TRUE(has("CutTest: fighter 2 ready, 10000 triangles, 25 bones"));  // R
    EXPECT_TRUE(has("CutTest: fighter 3 ready, 10000 triangles, 25 bones"));  // the button
    // Two arms, then the legs: the third cut kills.
    EXPECT_TRUE(has("CutTest: fighter 1 died after 3 cuts")) << run.output;
    EXPECT_TRUE(has("CutTest summary: 6 strokes, " + std::to_string(finished) +
                    " cuts applied, 3 fighters, 1 deaths"))
        << run.output;

    FreshDir again("cuttest-again");
    const GameRun rerun = PlayDemo(again);
    ASSERT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_EQ(CutLines(Messages(rerun.output)), CutLines(messages));
}

}  // namespace
}  // namespace sd::e2e
