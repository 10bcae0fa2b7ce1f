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

#include "platform/prefs/PrefStore.h"

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult RunGame(const std::string& args) {
    std::string cmd = std::string(SD_GAME_BINARY) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::filesystem::path FreshDir(const char* tag) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("sd-app-") + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AppRunTest, HeadlessRunExitsCleanlyAndWritesItsLog) {
    auto dir = FreshDir("run");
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
    const std::string args = "--headless --frames 300 --fixed-dt 0.016 --data-dir " + dir.string();
    RunResult r = RunGame(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string log = ReadAll(dir / "saberduel.log");
    for (const char* line :
         {"Load MainScene", "Scene 'MainScene' loaded", "Scene 'HUB' loaded beside the others"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    const std::map<std::string, int> defaults = {{"0", 0},  {"1", 0},  {"2", 0},  {"6", -1},
                                                 {"7", 0},  {"8", -1}, {"9", 50}, {"10", 1},
                                                 {"11", 1}, {"12", 1}, {"16", 0}};
    {
        sd::PrefOpenResult opened = sd::PrefStore::Open(dir);
        ASSERT_TRUE(opened);
        std::vector<std::string> keys = opened.store->Keys();
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), defaults.size());
        for (auto& [key, value] : defaults) EXPECT_EQ(opened.store->GetInt(key, -99), value) << key;
        ASSERT_TRUE(opened.store->SetInt("9", 777));  // money earned in the first run
    }
    r = RunGame(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    sd::PrefOpenResult opened = sd::PrefStore::Open(dir);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.store->GetInt("9", -99), 777);  // stored values win over defaults
    EXPECT_EQ(opened.store->Keys().size(), defaults.size());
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
    EXPECT_NE(log.find("Stopped after 150 frames"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    std::filesystem::remove_all(dir);
}

TEST(AppRunTest, BadOptionsGiveOneLineAndExitCodeTwo) {
    for (const char* args : {"--bogus", "--frames -3", "--window 12", "--log-level loud"}) {
        SCOPED_TRACE(args);
        RunResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace
