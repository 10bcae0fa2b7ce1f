// The per-play report of a short autoplayed run at a lesser skill: one entry per finished
// play that agrees with the game's own lines, and level figures that follow from the plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

using Json = nlohmann::json;

TEST(ReportRunTest, EachPlayAndEachLevelAgreeWithTheFight) {
    FreshDir dir("report");
    std::filesystem::create_directories(dir.path());
    {
        PrefOpenResult opened = PrefStore::Open(dir.path(), {.productName = "saberduel"});
        ASSERT_TRUE(opened);
        ASSERT_TRUE((*opened.store)->SetInt("16", 1));
        ASSERT_TRUE((*opened.store)->SetInt("8", 0));
    }
    const std::filesystem::path report = dir.path() / "report.json";
    const GameRun run = RunGame(Headless(dir, 5000) +
                                " --autoplay --autoplay-skill 0.7 --scene Level_2 --seed 5 "
                                "--report " +
                                report.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;

    // The game's own account: each play's level and result, and the rewards of its kills.
    static const std::regex end("End: level_n\\((\\d+)\\) level_c\\(\\d+\\) (Win|Lose)");
    std::vector<std::pair<int, std::string>> ends;
    std::smatch m;
    for (const std::string& line : Lines(run.output))
        if (std::regex_search(line, m, end))
            ends.emplace_back(std::stoi(m[1]), m[2]);
    ASSERT_GE(ends.size(), 2u) << run.output;

    const Json r = Json::parse(ReadAll(report));
    const Json& plays = r["plays"];
    ASSERT_EQ(plays.size(), ends.size());
    for (std::size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE("play " + std::to_string(i));
        const Json& p = plays[i];
        EXPECT_EQ(p["level"].get<int>(), ends[i].first);
        EXPECT_EQ(p["result"].get<std::string>(), ends[i].second);
        EXPECT_EQ(p["weapon"].get<int>(), 0);
        // Levels 2 and 3 hold two bots, 4 to 9 three; a win is all of them down, a loss fewer.
        const int bots = ends[i].first <= 3 ? 2 : 3;
        EXPECT_EQ(p["bots"].get<int>(), bots);
        const int kills = p["kills"].get<int>();
        EXPECT_EQ(kills == bots, ends[i].second == "Win");
        EXPECT_GE(p["cutsGiven"].get<int>(), kills) << "every kill takes a cut";
        if (ends[i].second == "Lose") {
            EXPECT_GE(p["cutsTaken"].get<int>(), 1) << "the player fell to a cut";
        }
        EXPECT_GT(p["fight"].get<double>(), 0.0);
        EXPECT_EQ(p["money"].get<int>() > 0, kills > 0);
    }

    for (const auto& [level, row] : r["levels"].items()) {
        SCOPED_TRACE("level " + level);
        std::vector<double> lengths;
        int wins = 0;
        for (const Json& p : plays)
            if (std::to_string(p["level"].get<int>()) == level) {
                lengths.push_back(p["fight"].get<double>());
                wins += p["result"] == "Win" ? 1 : 0;
            }
        std::sort(lengths.begin(), lengths.end());
        const std::size_t n = lengths.size();
        ASSERT_GT(n, 0u);
        EXPECT_EQ(row["plays"].get<std::size_t>(), n);
        EXPECT_EQ(row["wins"].get<int>(), wins);
        EXPECT_NEAR(row["winRate"].get<double>(), static_cast<double>(wins) / n, 1e-3);
        const double median =
            n % 2 == 1 ? lengths[n / 2] : 0.5 * (lengths[n / 2 - 1] + lengths[n / 2]);
        EXPECT_NEAR(row["medianFight"].get<double>(), median, 2e-3);
    }
}

}  // namespace
}  // namespace sd::e2e
