// Runs the real game binary headless and reads what it leaves in its data folder.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace {

using RunResult = sd::e2e::GameRun;
using sd::e2e::RunGame;

// The tag keeps the tests of one process apart and the process id keeps parallel runs apart.
// Leftovers under the same name are deleted, but the folder itself is not created: that is left to
// the game or to the test.
std::filesystem::path FreshDir(const char* tag) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("sd-app-") + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// A file that cannot be opened gives an empty string, not an error. A search for a line then fails
// as it should, but a check that some text is absent would pass, so pair such a check with one for
// a line that must be there.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AppRunTest, HeadlessRunExitsCleanlyAndWritesItsLog) {
    auto dir = FreshDir("run");
    // The fixed step makes the run cover the same game time on every machine: 120 frames of 0.016
    // s are 1.92 s.
    RunResult r =
        RunGame("--headless --frames 120 --fixed-dt 0.016 --seed 5 --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::string log = ReadAll(dir / "saberduel.log");
    EXPECT_NE(log.find("Seed: 5"), std::string::npos) << log;
    EXPECT_NE(log.find("Stopped after 120 frames"), std::string::npos) << log;
    std::filesystem::remove_all(dir);
}

TEST(AppRunTest, FirstRunGoesFromTheIntroToTheHubAndStoresTheDefaults) {
    auto dir = FreshDir("flow");
    // Used unchanged for both runs, so the second one differs only in finding the first one's data
    // folder.
    const std::string args = "--headless --frames 300 --fixed-dt 0.016 --data-dir " + dir.string();
    RunResult r = RunGame(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string log = ReadAll(dir / "saberduel.log");
    // Checks that each line is present, not the order in which they come.
    for (const char* line :
         {"Load MainScene", "Scene 'MainScene' loaded", "Scene 'HUB' loaded beside the others"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // The hub's tour tops the money up to the first weapon's price (Azure, 200).
    const std::map<std::string, int> defaults = {{"0", 0},  {"1", 0},  {"2", 0},   {"6", -1},
                                                 {"7", 0},  {"8", -1}, {"9", 200}, {"10", 1},
                                                 {"11", 1}, {"12", 1}, {"16", 0}};
    // Declared outside the block because it is compared again after the second run.
    std::size_t firstRunKeys = 0;
    {
        // The inner block ends this store's life before the game is started again on the same
        // folder.
        sd::PrefOpenResult opened = sd::PrefStore::Open(dir);
        ASSERT_TRUE(opened);
        std::vector<std::string> keys = (*opened.store)->Keys();
        firstRunKeys = keys.size();
        // The item arrays' elements ("A<n>-<i>") appear when the hub first loads.
        std::set<std::string> scalars;
        for (const std::string& k : keys)
            if (!k.starts_with("A"))
                scalars.insert(k);
        // Together with the loop below this makes the match exact: the loop finds a missing or
        // wrong key, the count finds an additional one.
        EXPECT_EQ(scalars.size(), defaults.size());
        // The fallback -99 is no expected value, so a missing key cannot pass for a stored 0 or
        // -1.
        for (auto& [key, value] : defaults)
            EXPECT_EQ((*opened.store)->GetInt(key, -99), value) << key;
        EXPECT_EQ((*opened.store)->GetInt("A3-0", -99), 0);  // weapon 0 in weapon slot 0
        EXPECT_EQ((*opened.store)->GetInt("A4-1", -99), -1);
        // 777 differs from the 200 of the first run, so a second run that wrote its defaults again
        // would show.
        ASSERT_TRUE((*opened.store)->SetInt("9", 777));  // money earned in the first run
    }
    r = RunGame(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    sd::PrefOpenResult opened = sd::PrefStore::Open(dir);
    ASSERT_TRUE(opened);
    EXPECT_EQ((*opened.store)->GetInt("9", -99), 777);  // stored values win over defaults
    // An equal count means the second run added no keys and lost none.
    EXPECT_EQ((*opened.store)->Keys().size(), firstRunKeys);
    std::filesystem::remove_all(dir);
}

TEST(AppRunTest, ATestSceneWithFallingBodiesRunsAndShutsDownCleanly) {
    // Physics, rendering (the null device) and sound components live until the scenes go at
    // exit; the services they talk to must still be there then.
    auto dir = FreshDir("physics");
    RunResult r = RunGame(
        "--headless --scene PhysicsDrop --frames 150 --fixed-dt 0.02 --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::string log = ReadAll(dir / "saberduel.log");
    // Also proves that the log was read at all, without which the absence of errors below would
    // mean nothing.
    EXPECT_NE(log.find("Stopped after 150 frames"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    std::filesystem::remove_all(dir);
}

// Every command line either runs or stops with one line saying what is wrong: 2 for a bad
// option, 3 for a screenshot that could not be written.
TEST(AppRunTest, CommandLinesAndTheirExitCodes) {
    struct Case {
        std::string args;  // "{dir}" becomes a fresh data folder
        int exitCode;
        std::string says;  // a line the run prints
        bool startsTheGame;
    };
    // Ends in a space so that a case can append its own options. Three frames are enough, as these
    // cases look only at the start, the exit code and the output.
    const std::string run = "--headless --frames 3 --fixed-dt 0.02 --data-dir {dir} ";
    const std::vector<Case> cases = {
        {"--bogus", 2, "--bogus", false},
        {"--frames -3", 2, "--frames must be a whole number ≥ 0, got '-3'", false},
        {"--frames abc", 2, "--frames must be a whole number ≥ 0, got 'abc'", false},
        {"--frames 99999999999", 2, "--frames must be at most 2147483647", false},
        {"--window 12", 2, "--window must be WxH", false},
        {"--log-level loud", 2, "--log-level", false},
        {"--fixed-dt nan", 2, "--fixed-dt must be a finite number of seconds > 0, got 'nan'",
         false},
        {"--fixed-dt inf", 2, "--fixed-dt must be a finite", false},
        {"--fixed-dt 1e300", 2, "--fixed-dt must be a finite", false},
        {"--fixed-dt -0.5", 2, "--fixed-dt must be a finite", false},
        {"--seed -1", 2, "--seed must be a whole number ≥ 0, got '-1'", false},
        {"--seed 18446744073709551616", 2, "--seed must be at most 18446744073709551615", false},
        {"--data-dir ''", 2, "--data-dir must name a folder, got ''", false},
        {"--frames 10 --at-frame 11 --screenshot x.png", 2, "--at-frame must be at most --frames",
         false},
        {"--screenshot shot.jpg", 2, "--screenshot must name a file ending in .png", false},
        {"--workers -1", 2, "--workers must be a whole number from 0 to 256, got '-1'", false},
        {"--content-dir /no/such/folder", 2, "--content-dir must name a folder", false},
        {"--input-script ''", 2, "--input-script must name a file, got ''", false},
        {run + "--scene NoSuchScene", 2,
         "Scene 'NoSuchScene' cannot be started; the scenes are: ", true},
        {run + "--scene ../build", 2, "Scene '../build' cannot be started", true},
        // A folder that cannot be made, even by root: its parent is a file.
        {run + "--screenshot {dir}/saberduel.log/shot.png", 3, "shot.png", true},
        {run + "--seed 18446744073709551615 --workers 0", 0, "Workers: 0", true},
        {run + "--workers 3", 0, "Workers: 3", true},
    };
    // Emptied once, then shared by all the cases, so a later run finds what earlier ones left
    // there.
    auto dir = FreshDir("options");
    for (const Case& c : cases) {
        std::string args = c.args;
        // Replaces every occurrence, since the screenshot case has one in the data folder and one
        // in its path. 5 is the length of "{dir}"; the loop ends because the folder's path does
        // not contain that text itself.
        for (auto at = args.find("{dir}"); at != std::string::npos; at = args.find("{dir}"))
            args.replace(at, 5, dir.string());
        SCOPED_TRACE(args);
        RunResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // A substring match, so a case may give just the telling part of a message.
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // A refused option must print its message and nothing more, which makes exactly one
        // newline. Once the game has started it may print other lines too, so those cases are not
        // counted.
        if (!c.startsTheGame) {
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(AppRunTest, AContentFolderOfTheUsersOwnIsReadInPlaceOfTheShippedOne) {
    auto dir = FreshDir("mod");
    const auto content = dir / "content";
    std::filesystem::create_directories(dir);
    // Works on a full copy of the content, so the added scene never touches the source tree.
    std::filesystem::copy(std::string(SD_SOURCE_DIR) + "/content", content,
                          std::filesystem::copy_options::recursive);
    // The new scene is a plain copy of a known one under another name. Only the name tells the two
    // content folders apart, so the exit code shows which of them was read.
    std::filesystem::copy_file(content / "scenes" / "PhysicsDrop.json",
                               content / "scenes" / "ModArena.json");
    // The data folder lies beside the content copy, not inside it.
    const std::string args = "--headless --frames 5 --fixed-dt 0.02 --scene ModArena --data-dir " +
                             (dir / "data").string();

    // The control run: the same arguments without the content folder must be refused, which shows
    // that ModArena is not among the shipped scenes. Otherwise the second run would prove nothing.
    RunResult shipped = RunGame(args);
    EXPECT_EQ(shipped.exitCode, 2) << shipped.output;
    RunResult modded = RunGame(args + " --content-dir " + content.string());
    EXPECT_EQ(modded.exitCode, 0) << modded.output;
    EXPECT_EQ(modded.output.find("[error]"), std::string::npos) << modded.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
