// The whole game played by the scripted player: from a store already past the tutorials, from
// a first start, and twice over with one seed to show a run repeats.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

// What the log says the player and the game did with the money and the weapons.
struct Ledger {
    std::vector<int> bought;  // weapon IDs, in order
    int spent = 0;
    int paidOut = 0;
    int lastWeapon = -1;  // the last bought or equipped
    int lastColor = -1;   // the last dragged
    int numberedWins = 0;
    std::vector<std::string> results;  // "Win" or "Lose" per finished play
    int stops = 0;
    int topStops = 0;  // pay-outs at the wheel's top multiplier
};

Ledger Read(const std::string& log) {
    static const std::regex buy(R"(autoplay: buy weapon (\d+) \((\d+)\))");
    static const std::regex equip(R"(autoplay: equip weapon (\d+))");
    static const std::regex color(R"(autoplay: drag Color (\d+))");
    static const std::regex reward(R"(End screen: reward \d+ x\S+ = (\d+))");
    static const std::regex end(R"(End: level_n\((\d+)\) level_c\(\d+\) (Win|Lose))");
    Ledger l;
    for (const std::string& line : Lines(log)) {
        std::smatch m;
        if (std::regex_search(line, m, buy)) {
            l.bought.push_back(std::stoi(m[1]));
            l.spent += std::stoi(m[2]);
            l.lastWeapon = std::stoi(m[1]);
        } else if (std::regex_search(line, m, equip)) {
            l.lastWeapon = std::stoi(m[1]);
        } else if (std::regex_search(line, m, color)) {
            l.lastColor = std::stoi(m[1]);
        } else if (std::regex_search(line, m, reward)) {
            l.paidOut += std::stoi(m[1]);
            l.topStops += line.find(" x5 = ") != std::string::npos;
        } else if (std::regex_search(line, m, end)) {
            l.results.push_back(m[2]);
            if (m[2] == "Win" && std::stoi(m[1]) > 0)
                ++l.numberedWins;
        } else if (line.find("autoplay: stop wheel at ") != std::string::npos) {
            ++l.stops;
        }
    }
    return l;
}

// The analytics events of the run by name, each with its parameters, in order.
std::vector<std::pair<std::string, nlohmann::json>> Events(const FreshDir& dir) {
    std::vector<std::pair<std::string, nlohmann::json>> out;
    for (const std::string& line : Lines(ReadAll(dir.path() / "analytics.jsonl"))) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("event"))
            out.emplace_back(j["event"].get<std::string>(),
                             j.value("parameters", nlohmann::json()));
    }
    return out;
}

int Count(const std::vector<std::pair<std::string, nlohmann::json>>& events, const char* name) {
    int n = 0;
    for (const auto& e : events) n += e.first == name;
    return n;
}

void PastTheTutorials(const FreshDir& dir, int money) {
    std::filesystem::create_directories(dir.path());
    PrefOpenResult opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    ASSERT_TRUE((*opened.store)->SetInt("0", 1));
    ASSERT_TRUE((*opened.store)->SetInt("16", 1));
    ASSERT_TRUE((*opened.store)->SetInt("1", 1));
    ASSERT_TRUE((*opened.store)->SetInt("9", money));
}

const std::string kRun = "--headless --autoplay --fixed-dt 0.016";

TEST(WholeGameRunTest, FromTheHubThePlayerBuysDressesPlaysAndEveryCoinIsAccountedFor) {
    FreshDir dir("hubslice");
    PastTheTutorials(dir, 500);
    const GameRun r = RunGame(kRun + " --autoplay-plays 3 --seed 4 --data-dir " + dir.str());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Autoplay: done after 3 plays"), std::string::npos) << r.output;
    const Ledger l = Read(r.output);
    ASSERT_EQ(l.results.size(), 3u) << r.output;
    EXPECT_EQ(l.stops, 3);
    EXPECT_EQ(l.topStops, 3) << r.output;  // the finger lands before the needle leaves x5
    EXPECT_GE(l.numberedWins, 1) << r.output;
    ASSERT_FALSE(l.bought.empty()) << r.output;
    EXPECT_EQ(l.bought.front(), 0);  // the cheapest first

    PrefOpenResult opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    const PrefStore& store = **opened.store;
    for (int id = 0; id < 6; ++id) {
        const bool bought = std::find(l.bought.begin(), l.bought.end(), id) != l.bought.end();
        EXPECT_EQ(store.GetInt("A13-" + std::to_string(id), -99), bought ? 1 : 0) << id;
    }
    EXPECT_EQ(store.GetInt("8", -99), l.lastWeapon);
    EXPECT_EQ(store.GetInt("6", -99), l.lastColor);
    EXPECT_GE(l.lastColor, 0);  // a colour was dragged on, and stored
    EXPECT_EQ(store.GetInt("9", -99), 500 - l.spent + l.paidOut) << r.output;

    const auto events = Events(dir);
    EXPECT_EQ(Count(events, "level_start"), 3);
    EXPECT_EQ(Count(events, "level_finish"), 3);
}

// Stores the first run does not reach: weapons bought but a lower one equipped, and money
// for every weapon, the last three on the page's hidden second row.
TEST(WholeGameRunTest, TheHubEquipsTheBestBoughtWeaponAndScrollsToHiddenOnes) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> prefs;
        std::vector<int> bought;
        int equipped;
    };
    const std::vector<Case> cases = {
        {"equip", {{"9", 0}, {"A13-0", 1}, {"A13-4", 1}, {"8", 0}}, {}, 4},
        {"rich", {{"9", 9000}}, {0, 1, 2, 3, 4, 5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshDir dir(std::string("hubslice-") + c.name);
        PastTheTutorials(dir, 0);
        {
            PrefOpenResult opened = PrefStore::Open(dir.path());
            ASSERT_TRUE(opened);
            for (const auto& [key, value] : c.prefs)
                ASSERT_TRUE((*opened.store)->SetInt(key, value));
        }
        const int money = c.prefs.front().second;
        const GameRun r = RunGame(kRun + " --autoplay-plays 1 --seed 4 --data-dir " + dir.str());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Ledger l = Read(r.output);
        EXPECT_EQ(l.bought, c.bought) << r.output;
        EXPECT_EQ(l.lastWeapon, c.equipped) << r.output;
        PrefOpenResult opened = PrefStore::Open(dir.path());
        ASSERT_TRUE(opened);
        EXPECT_EQ((**opened.store).GetInt("8", -99), c.equipped);
        EXPECT_EQ((**opened.store).GetInt("9", -99), money - l.spent + l.paidOut);
    }
}

TEST(WholeGameRunTest, AFirstStartPlaysBothTutorialsThenTheLevelsAndKeepsItsBooks) {
    FreshDir dir("firststart");
    const GameRun r = RunGame(kRun + " --autoplay-plays 4 --seed 1 --data-dir " + dir.str());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::size_t intro = r.output.find("Start Intro");
    const std::size_t main = r.output.find("Load MainScene");
    const std::size_t hub = r.output.find("Scene 'HUB' loaded");
    ASSERT_NE(intro, std::string::npos) << r.output;
    EXPECT_LT(intro, main);
    EXPECT_LT(main, hub);

    const Ledger l = Read(r.output);
    ASSERT_EQ(l.results.size(), 4u) << r.output;
    PrefOpenResult opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    const PrefStore& store = **opened.store;
    EXPECT_EQ(store.GetInt("2", -99), 4);
    EXPECT_EQ(store.GetInt("1", -99), 1 + l.numberedWins);
    // The starting 50 is raised to the first weapon's price by the hub's tour and spent on it.
    EXPECT_EQ(store.GetInt("9", -99), l.paidOut - l.spent) << r.output;

    // Each play is told to both services, its result as the end line gave it.
    const auto events = Events(dir);
    std::vector<std::string> finishes;
    std::vector<int> counts;
    for (const auto& [name, p] : events)
        if (name == "level_finish") {
            finishes.push_back(p.value("result", ""));
            counts.push_back(p.value("level_count", -1));
        }
    EXPECT_EQ(finishes, l.results);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4}));
    for (const char* name : {"level_start", "LevelStarted", "LevelCompleted"})
        EXPECT_EQ(Count(events, name), 4) << name;
}

// The event log without the player's own lines, which a replay, played without it, lacks.
std::string WithoutPlayer(const std::string& events) {
    std::string out;
    for (const std::string& line : Lines(events))
        if (line.find("] autoplay: ") == std::string::npos)
            out += line + "\n";
    return out;
}

TEST(WholeGameRunTest, TheWholeGameRepeatsForOneSeedWithAnyWorkersAndFromItsRecord) {
    const std::string game = "--headless --fixed-dt 0.016 --autoplay-plays 2";
    FreshDir a("whole-a"), b("whole-b"), c("whole-c"), d("whole-d"), e("whole-e");
    const std::string record = a.str() + "-record.jsonl";
    const Trace first = Traced(a, game + " --autoplay --seed 3 --record " + record);
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output;
    ASSERT_NE(first.events.find("End screen: reward"), std::string::npos) << first.events;

    const Trace again = Traced(b, game + " --autoplay --seed 3");
    EXPECT_EQ(again.events, first.events) << FirstDifference(first.events, again.events);
    EXPECT_EQ(again.prefs, first.prefs);
    const Trace oneWorker = Traced(c, game + " --autoplay --seed 3 --workers 1");
    EXPECT_EQ(oneWorker.events, first.events) << FirstDifference(first.events, oneWorker.events);
    EXPECT_EQ(oneWorker.prefs, first.prefs);

    // The player acts only through touches: its record alone plays the same game.
    const Trace replayed = Traced(d, "--headless --fixed-dt 0.016 --seed 3 --replay " + record);
    ASSERT_EQ(replayed.run.exitCode, 0) << replayed.run.output;
    const std::string played = WithoutPlayer(first.events);
    EXPECT_EQ(WithoutPlayer(replayed.events), played)
        << FirstDifference(played, WithoutPlayer(replayed.events));
    EXPECT_EQ(replayed.prefs, first.prefs);

    const Trace other = Traced(e, game + " --autoplay --seed 4");
    EXPECT_NE(other.events, first.events);
    std::filesystem::remove(record);
}

}  // namespace
}  // namespace sd::e2e
