// The levels lint: each bad value of a level row is one line naming the row, the bot and the
// field; a good row scene puts each bot behind its own wall.
#include <gtest/gtest.h>

#include <string>

#include "LevelsStage.h"

namespace {

using Json = nlohmann::ordered_json;

// One level with one bot that has every field it needs. Each call parses it anew, so the changes
// of one case do not reach the next.
Json Doc() {
    return Json::parse(R"({"levelScene": {"objects": [{"name": "Level"}]}, "levels": [
      {"name": "TutorLevel", "arena": "Dojo", "bots": [{"template": 0, "weapons": [],
        "slowScale": 0.65, "moneyReward": 100, "choiceTimeMin": 1, "choiceTimeMax": 2,
        "attackDist": 0, "maxLongDist": 4, "chanceToFake": 0, "chanceToStop": 100,
        "chanceToChasing": 0, "changeToJump": 0}]}]})");
}

TEST(LevelsLintTest, EachBadValueIsOneLineNamingRowBotAndField) {
    // These are counts, so the valid indices are 0 to 4 for templates and 0 to 5 for weapons. The
    // weapon case below uses 6, the first index outside.
    const sd::bake::LevelLimits limits{.templates = 5, .weapons = 6};
    // The unchanged document must give no fault, or the single fault expected of each case could
    // not be put down to its change.
    EXPECT_TRUE(sd::bake::LintLevels(Doc(), limits).empty());
    struct Case {
        const char* field;
        Json value;
        const char* line;
    };
    // A lone template number is reported as template[0], as though it were a list of one.
    const Case cases[] = {
        {"chanceToStop", 140, "levels[0].bots[0].chanceToStop: 140 is outside 0..100"},
        {"chanceToFake", 2.5, "levels[0].bots[0].chanceToFake: 2.5 is not a whole number"},
        {"attackDist", -1, "levels[0].bots[0].attackDist: -1 is outside 0..20"},
        {"template", 7, "levels[0].bots[0].template[0]: 7 is outside the 5 bot templates"},
        {"weapons", Json::array({6}), "levels[0].bots[0].weapons[0]: 6 is outside the 6 weapons"},
        {"moneyReward", "lots", "levels[0].bots[0].moneyReward: \"lots\" is not a whole number"},
        {"speed", 3, "levels[0].bots[0].speed: not a bot field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Json doc = Doc();
        // Replaces the field if the bot has it and adds it otherwise, which is how the unknown
        // field "speed" gets in.
        doc["levels"][0]["bots"][0][c.field] = c.value;
        const auto faults = sd::bake::LintLevels(doc, limits);
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0], c.line);
    }
    Json doc = Doc();
    doc["levels"][0]["arena"] = "Moon";
    doc["levels"][0]["bots"][0].erase("chanceToChasing");
    // The bot already has a template, so this gives it both where exactly one is allowed.
    doc["levels"][0]["bots"][0]["pick"] = Json::array({1});
    const auto faults = sd::bake::LintLevels(doc, limits);
    // Several faults in one document are all reported, in a fixed order: the level's own first,
    // then the bot as a whole, then its single fields.
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0], "levels[0].arena: \"Moon\" is not one of the arenas");
    EXPECT_EQ(faults[1], "levels[0].bots[0]: needs one of template and pick");
    EXPECT_EQ(faults[2], "levels[0].bots[0].chanceToChasing: missing");
}

TEST(LevelsLintTest, ARowBecomesTheSharedSceneWithArenaWallsAndStandIns) {
    Json doc = Doc();
    // A second, identical bot shows that names and walls are numbered by position and not by
    // content.
    doc["levels"][0]["bots"].push_back(doc["levels"][0]["bots"][0]);
    const Json scene = sd::bake::LevelScene(doc, 0);
    const Json& objects = scene["objects"];
    ASSERT_GE(objects.size(), 1u);
    EXPECT_EQ(objects[0]["name"], "Level");
    int stand = 0, walls = 0;
    for (const Json& o : objects) {
        // Objects without a template give the empty default here and are not counted.
        if (o.value("template", "") == "templates/BotWall.json")
            ++walls;
        if (!o.contains("components"))
            continue;
        const Json& c = o["components"][0];
        if (c["type"] != "BotScript")
            continue;
        // Counted before the comparisons, so the numbering starts at 1: the first bot is Bot_1 and
        // refers to botWall_1.
        ++stand;
        EXPECT_EQ(o["name"], "Bot_" + std::to_string(stand));
        EXPECT_EQ(c["fields"]["randBotPrefab"], true);
        // The row's single template 0 arrives as a list of one to draw from, with the random
        // choice switched on.
        EXPECT_EQ(c["fields"]["randBots"], Json::array({0}));
        EXPECT_EQ(c["fields"]["botWall"]["ref"], "botWall_" + std::to_string(stand));
        EXPECT_EQ(c["fields"]["chanceToStop"], 100);
    }
    EXPECT_EQ(stand, 2);
    // Two bots need two walls, and the two ends add two more, which makes 4.
    EXPECT_EQ(walls, 4) << "a wall per bot and one at each end";
    int arenas = 0;
    for (const Json& o : objects)
        if (o.value("template", "") == "templates/arenas/Dojo.json")
            ++arenas;
    EXPECT_EQ(arenas, 1) << "the level stands in the arena its row names";
}

}  // namespace
