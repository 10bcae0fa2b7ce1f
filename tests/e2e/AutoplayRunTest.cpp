// --autoplay as a whole run: the cut test played by the scripted player, seeded runs that
// repeat (event log, store, record and replay, any worker count), the watchdog, and the
// command line's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

std::vector<std::string> ErrorLines(const std::string& output) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(output))
        if (line.find("[error]") != std::string::npos ||
            line.find("[critical]") != std::string::npos)
            out.push_back(line);
    return out;
}

std::string CutTest(const FreshDir& dir, int frames, int seed) {
    return Headless(dir, frames) + " --scene CutTest --autoplay --seed " + std::to_string(seed);
}

TEST(AutoplayRunTest, TheCutTestIsPlayedStrokeAfterStrokeAndEachCutIsReportedInFull) {
    FreshDir dir("autoplay-cut");
    const GameRun run = RunGame(CutTest(dir, 3000, 1));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ErrorLines(run.output), std::vector<std::string>{});
    const std::vector<std::string> messages = Messages(run.output);

    // Each request that crossed a bone: its "Cut <k> of" lines, then one "Slice finished!",
    // all before the next request.
    int requests = 0, cuts = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i] != "Begin to try slice!")
            continue;
        ++requests;
        int reports = 0, finishes = 0;
        bool late = false;
        for (std::size_t j = i + 1; j < messages.size() && messages[j] != "Begin to try slice!";
             ++j) {
            if (messages[j].starts_with("Cut ") &&
                messages[j].find(" timing:") == std::string::npos) {
                ++reports;
                late |= finishes > 0;
            }
            finishes += messages[j] == "Slice finished!";
        }
        SCOPED_TRACE("request " + std::to_string(requests));
        EXPECT_EQ(finishes, reports > 0 ? 1 : 0);
        EXPECT_FALSE(late);
        cuts += reports > 0;
    }
    // 3000 frames: a stroke every 75 from frame 60, some of them misses; deaths bring fresh
    // fighters through the button.
    EXPECT_GE(requests, 30);
    EXPECT_GE(cuts, 20);
    EXPECT_LT(cuts, requests);
    auto count = [&](const std::string& prefix) {
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.starts_with(prefix); });
    };
    EXPECT_GE(count("CutTest: fighter 3 ready"), 1);
    // 39 strokes are due; the last may still be under the finger when the run ends.
    EXPECT_GE(count("CutTest stroke "), 36);
    EXPECT_EQ(count("Autoplay: 0 plays, 0 wins, highest level 0, 48.0 game s, "), 1);
}

// What a seeded run leaves to compare: its event log and its store.
TEST(AutoplayRunTest, ASeededRunRepeatsWithAnyWorkerCountAndFromItsRecord) {
    const std::string cut = "--headless --fixed-dt 0.016 --frames 1500 --scene CutTest --seed 4";
    FreshDir a("det-a"), b("det-b"), c("det-c"), d("det-d"), e("det-e");
    const Trace first = Traced(a, cut + " --autoplay --record " + a.str() + "-record.jsonl");
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output;
    ASSERT_NE(first.events.find("Slice finished!"), std::string::npos) << first.events;
    EXPECT_EQ(first.events.find("Autoplay: "), std::string::npos);  // the player is no event

    const Trace again = Traced(b, cut + " --autoplay");
    EXPECT_EQ(again.events, first.events) << FirstDifference(first.events, again.events);
    EXPECT_EQ(again.prefs, first.prefs);
    const Trace oneWorker = Traced(c, cut + " --autoplay --workers 1");
    EXPECT_EQ(oneWorker.events, first.events) << FirstDifference(first.events, oneWorker.events);

    // The record alone, without the player, plays the same game.
    const Trace replayed = Traced(d, cut + " --replay " + a.str() + "-record.jsonl");
    ASSERT_EQ(replayed.run.exitCode, 0) << replayed.run.output;
    EXPECT_EQ(replayed.events, first.events) << FirstDifference(first.events, replayed.events);
    EXPECT_EQ(replayed.prefs, first.prefs);

    const Trace other = Traced(e,
                               "--headless --fixed-dt 0.016 --frames 1500 --scene CutTest "
                               "--seed 5 --autoplay");
    EXPECT_NE(other.events, first.events);
    std::filesystem::remove(a.str() + "-record.jsonl");
}

TEST(AutoplayRunTest, TheMainFlowRepeatsIntoTheHubAndItsStoreIsTheSame) {
    const std::string flow = "--headless --fixed-dt 0.016 --frames 500 --seed 2 --autoplay";
    FreshDir a("flow-a"), b("flow-b");
    const Trace first = Traced(a, flow);
    const Trace again = Traced(b, flow + " --workers 0");
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output;
    EXPECT_NE(first.events.find("Scene 'HUB' loaded"), std::string::npos) << first.events;
    EXPECT_EQ(again.events, first.events) << FirstDifference(first.events, again.events);
    EXPECT_EQ(again.prefs, first.prefs);
    // A fresh store, sorted by key, after the hub's tour: done, and its money (the tour's
    // top-up to the first weapon's price) spent on that weapon.
    EXPECT_NE(first.prefs.find("0 int 1\n"), std::string::npos) << first.prefs;
    EXPECT_NE(first.prefs.find("9 int 0\n"), std::string::npos) << first.prefs;
    std::vector<std::string> keys;
    for (const std::string& line : Lines(first.prefs))
        keys.push_back(line.substr(0, line.find(' ')));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_GE(keys.size(), 11u);
}

// A numbered level from a store past the tutorials, its bots awake beside a player who stands
// still (no slice plays the fight yet): the run repeats with one worker or many.
TEST(AutoplayRunTest, ALevelWithItsBotsRepeatsWithAnyWorkerCount) {
    const std::string level =
        "--headless --fixed-dt 0.016 --frames 2500 --seed 6 --autoplay --play";
    FreshDir a("level-a"), b("level-b");
    for (const FreshDir* dir : {&a, &b}) {
        std::filesystem::create_directories(dir->path());
        PrefOpenResult opened = PrefStore::Open(dir->path());
        ASSERT_TRUE(opened);
        for (const char* key : {"0", "16", "1"}) ASSERT_TRUE((*opened.store)->SetInt(key, 1));
    }
    const Trace first = Traced(a, level);
    const Trace again = Traced(b, level + " --workers 1");
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output;
    EXPECT_NE(first.events.find("Scene 'Level_1' loaded"), std::string::npos) << first.events;
    EXPECT_EQ(again.events, first.events) << FirstDifference(first.events, again.events);
    EXPECT_EQ(again.prefs, first.prefs);
}

TEST(AutoplayRunTest, AReplayRefusesAnotherSeedStepOrContent) {
    FreshDir dir("replay-refuse");
    const std::string record = dir.str() + "-record.jsonl";
    ASSERT_EQ(RunGame(CutTest(dir, 200, 1) + " --record " + record).exitCode, 0);
    const std::string text = ReadAll(record);
    const std::string base = "--headless --scene CutTest --frames 200 --data-dir " + dir.str();
    struct Case {
        std::string args, says;
    };
    const std::vector<Case> cases = {
        {base + " --fixed-dt 0.016 --seed 2 --replay " + record, "recorded with --seed 1"},
        {base + " --fixed-dt 0.02 --seed 1 --replay " + record, "recorded with --fixed-dt"},
        {base + " --seed 1 --replay " + record, "recorded with --fixed-dt"},
        {base + " --fixed-dt 0.016 --replay " + record, "--replay needs the --seed"},
    };
    for (const Case& c : cases) {
        const GameRun r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_EQ(ErrorLines(r.output).size(), 1u) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // Other content: the header's hash no longer matches.
    std::string tampered = text;
    const std::size_t at = tampered.find("\"content\":\"") + 11;
    tampered[at] = tampered[at] == '0' ? '1' : '0';
    const std::string other = dir.Write("other.jsonl", tampered);
    const GameRun r = RunGame(base + " --fixed-dt 0.016 --seed 1 --replay " + other);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("recorded with other content"), std::string::npos) << r.output;
    std::filesystem::remove(record);
}

// No slice plays the renderer's test scene, so nothing ever moves there.
TEST(AutoplayRunTest, AScreenWithoutASliceIsStuckAfterThreeHundredGameSeconds) {
    FreshDir dir("stuck");
    const GameRun r = RunGame(Headless(dir, 20000) + " --scene RenderTest --autoplay --seed 1");
    EXPECT_EQ(r.exitCode, 3) << r.output;
    const std::vector<std::string> errors = ErrorLines(r.output);
    ASSERT_EQ(errors.size(), 1u) << r.output;
    EXPECT_EQ(Message(errors[0]),
              "Autoplay: stuck in RenderTest for 300 s of game time: no slice plays this screen");
}

TEST(AutoplayRunTest, BadPlayerOptionsAndAStoreThatWillNotOpenExitWithTwo) {
    FreshDir dir("options");
    for (const std::string args :
         {"--autoplay-plays 0", "--autoplay-plays -3", "--autoplay-plays x", "--autoplay-skill 1.5",
          "--autoplay-skill -0.1", "--autoplay-skill nan", "--autoplay-skill ''",
          "--event-log ''"}) {
        const GameRun r = RunGame("--headless --autoplay " + args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(Lines(r.output).size(), 1u) << args << "\n" << r.output;
    }
    std::filesystem::create_directories(dir.path() / "prefs.sqlite3");  // a folder, not a store
    const GameRun r = RunGame("--dump-prefs --data-dir " + dir.str());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--dump-prefs: the store in"), std::string::npos) << r.output;
}

// Each store write is traced before it starts and after it lands, in one line each. The run
// lasts past the four-second intro into the hub, where the first writes are made.
TEST(AutoplayRunTest, TracedWritesPairUpAndEndInWhatTheStoreHolds) {
    FreshDir dir("trace");
    const std::string trace = dir.str() + "-trace.txt";
    ASSERT_EQ(RunGame(Headless(dir, 400) + " --trace-prefs " + trace).exitCode, 0);
    const std::vector<std::string> lines = Lines(ReadAll(trace));
    std::filesystem::remove(trace);
    ASSERT_GE(lines.size(), 22u);
    std::map<std::string, std::string> last;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::smatch b;
        ASSERT_TRUE(
            std::regex_match(lines[i], b, std::regex(R"(B (\d+) (\S+) (int|float|string) (.*))")))
            << lines[i];
        EXPECT_EQ(lines[i + 1], "D " + b[1].str());
        last[b[2]] = b[2].str() + " " + b[3].str() + " " + b[4].str();
    }
    for (const std::string& line : Lines(RunGame("--dump-prefs --data-dir " + dir.str()).output))
        EXPECT_EQ(last[line.substr(0, line.find(' '))], line);
}

// Play tapped twice before the load screen's bar fills loads the level once: one content
// scene stands beside the main scene.
TEST(AutoplayRunTest, PlayTappedTwiceLoadsTheLevelOnce) {
    FreshDir dir("twice");
    {
        std::filesystem::create_directories(dir.path());
        PrefOpenResult opened = PrefStore::Open(dir.path());
        ASSERT_TRUE(opened);
        for (const char* key : {"0", "16", "1"}) ASSERT_TRUE((*opened.store)->SetInt(key, 1));
    }
    const std::string script = dir.Write("twice.jsonl", R"({"wait_for": "PlayBtn"}
{"wait": 2}
{"tap": "PlayBtn"}
{"tap": "PlayBtn"}
{"wait": 150}
{"quit": true}
)");
    const GameRun r = RunGame(Headless(dir, 3000) + " --input-script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ErrorLines(r.output), std::vector<std::string>{});
    const std::vector<std::string> messages = Messages(r.output);
    auto loads = [&](const std::string& scene) {
        return std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.starts_with("Scene '" + scene + "' loaded");
        });
    };
    EXPECT_EQ(loads("Level_1"), 1) << r.output;
    EXPECT_EQ(loads("HUB"), 1);
    EXPECT_EQ(loads("TutorLevel"), 0);
}

}  // namespace
}  // namespace sd::e2e
