/*
 * Turns each row of content/levels.json into a scene file. Run reads the document, counts the bot
 * templates and weapons a row may index, and has LintLevels check it all; only a document without
 * faults goes on to LevelScene, which builds the scenes Run writes. LevelScene reads most fields
 * unchecked, so it depends on that order. Both share kTuning: the lint takes the required bot
 * fields and their bounds from it, and LevelScene copies the same fields into the scene, so an
 * entry added there is at once demanded and passed on.
 */
#include "LevelsStage.h"

#include <cmath>
#include <set>

namespace sd::bake {
namespace {

using Json = nlohmann::ordered_json;

// Where things stand on the fight line: the player at 0, the first bot this far ahead, each
// next one this much farther; a bot's wall stands between it and the player.
constexpr float kFirstBot = 5.0f;
constexpr float kBotSpacing = 5.0f;
constexpr float kWallBeforeBot = 1.5f;
constexpr float kWallTop = 2.6f;  // the wall template's height: it sinks from here
constexpr float kBackWall = -4.0f;
constexpr float kEndWallPastLastBot = 3.0f;
// The eighth bot stands at 5 + 7 * 5 = 40 and the end wall at 43.
constexpr int kMaxBots = 8;  // the arenas' floors hold this many along the line

// LevelScene builds the arena's template path from these names, so each must match a file name in
// templates/arenas.
const char* const kArenas[] = {"Dojo", "Temple", "Station", "NeonCity", "IceCave"};
constexpr int kMusicTracks = 3;

// Both bounds are allowed values. With `whole` set the JSON number must be written as an integer,
// so 70.0 is refused where 70 passes.
struct Range {
    const char* key;
    double min, max;
    bool whole;
};
const Range kTuning[] = {
    {"slowScale", 0.1, 2.0, false},    {"moneyReward", 0, 100000, true},
    {"choiceTimeMin", 0, 60, false},   {"choiceTimeMax", 0, 60, false},
    {"attackDist", 0, 20, false},      {"maxLongDist", 0, 40, false},
    {"chanceToFake", 0, 100, true},    {"chanceToStop", 0, 100, true},
    {"chanceToChasing", 0, 100, true}, {"changeToJump", 0, 100, true},
};

// Prints a bound for a fault line. A whole double would dump as "100.0", so it is turned into an
// integer first; the 1e9 limit keeps that cast in range.
std::string Number(double v) {
    Json j = v;
    if (std::floor(v) == v && std::abs(v) < 1e9)
        j = static_cast<long long>(v);
    return j.dump();
}

// Checks a list of indices into something with `count` entries, numbered from 0: with 3 templates,
// 0 to 2 pass. Faults are appended and the remaining entries still checked, but a value that is
// not a list ends the check, as there is nothing to walk.
void CheckIndices(const Json& list, const std::string& at, int count, const char* what,
                  bool mayBeEmpty, std::vector<std::string>& faults) {
    if (!list.is_array()) {
        faults.push_back(at + ": not a list");
        return;
    }
    if (list.empty() && !mayBeEmpty)
        faults.push_back(at + ": empty");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& v = list[i];
        const std::string here = at + "[" + std::to_string(i) + "]";
        if (!v.is_number_integer())
            faults.push_back(here + ": not a whole number");
        else if (v.get<long long>() < 0 || v.get<long long>() >= count)
            faults.push_back(here + ": " + v.dump() + " is outside the " + std::to_string(count) +
                             " " + what);
    }
}

Json Vec(float x, float y, float z) {
    return Json::array({x, y, z});
}

}  // namespace

// Takes the first MainScript that carries a list. A document that failed to parse is not an object
// and so counts as 0.
int BotTemplateCount(const Json& mainScene) {
    // Reading a missing key through a const Json is not allowed, hence a contains before each
    // lookup here and in the lint.
    if (!mainScene.is_object() || !mainScene.contains("objects") ||
        !mainScene["objects"].is_array())
        return 0;
    for (const Json& o : mainScene["objects"]) {
        if (!o.is_object() || !o.contains("components") || !o["components"].is_array())
            continue;
        for (const Json& c : o["components"])
            if (c.is_object() && c.value("type", "") == "MainScript" && c.contains("fields") &&
                c["fields"].is_object() && c["fields"].contains("BotsPrefabs") &&
                c["fields"]["BotsPrefabs"].is_array())
                return static_cast<int>(c["fields"]["BotsPrefabs"].size());
    }
    return 0;
}

std::vector<std::string> LintLevels(const Json& doc, const LevelLimits& limits) {
    // Faults are gathered rather than stopping at the first. A check returns or continues early
    // only where the later ones would read a value of the wrong shape.
    std::vector<std::string> faults;
    if (!doc.is_object()) {
        faults.push_back("not a JSON object");
        return faults;
    }
    if (!doc.contains("levels") || !doc["levels"].is_array()) {
        faults.push_back("levels: missing or not a list");
        return faults;
    }
    if (doc.contains("levelScene")) {
        const Json& shared = doc["levelScene"];
        if (!shared.is_object())
            faults.push_back("levelScene: not an object");
        else if (shared.contains("objects") && !shared["objects"].is_array())
            faults.push_back("levelScene.objects: not a list");
    }
    std::set<std::string> arenas(std::begin(kArenas), std::end(kArenas));
    const Json& levels = doc["levels"];
    for (std::size_t n = 0; n < levels.size(); ++n) {
        const std::string where = "levels[" + std::to_string(n) + "]";
        const Json& level = levels[n];
        if (!level.is_object()) {
            faults.push_back(where + ": not an object");
            continue;
        }
        // The name is optional, and checked on each row although Run uses only that of row 0.
        if (level.contains("name") &&
            (!level["name"].is_string() || level["name"].get<std::string>().empty()))
            faults.push_back(where + ".name: not a scene name");
        if (!level.contains("arena") || !level["arena"].is_string() ||
            !arenas.contains(level["arena"].get<std::string>()))
            faults.push_back(
                where + ".arena: " + (level.contains("arena") ? level["arena"].dump() : "missing") +
                " is not one of the arenas");
        // Optional too: LevelScene picks a track from the row number when it is absent. The
        // integer test comes first so that get<int> is not tried on a string.
        if (level.contains("music") &&
            !(level["music"].is_number_integer() && level["music"].get<int>() >= 1 &&
              level["music"].get<int>() <= kMusicTracks))
            faults.push_back(where + ".music: " + level["music"].dump() + " is outside 1.." +
                             std::to_string(kMusicTracks));
        if (level.contains("objects") && !level["objects"].is_array())
            faults.push_back(where + ".objects: not a list");
        if (!level.contains("bots") || !level["bots"].is_array() || level["bots"].empty() ||
            level["bots"].size() > kMaxBots) {
            faults.push_back(where + ".bots: not a list of 1 to " + std::to_string(kMaxBots) +
                             " bots");
            // The row's other faults are already recorded; the loop below needs a list.
            continue;
        }
        const Json& bots = level["bots"];
        for (std::size_t b = 0; b < bots.size(); ++b) {
            const std::string at = where + ".bots[" + std::to_string(b) + "]";
            const Json& bot = bots[b];
            if (!bot.is_object()) {
                faults.push_back(at + ": not an object");
                continue;
            }
            // Equal answers mean both keys or neither. A single template is wrapped in a list to
            // share CheckIndices, so its fault reads ".template[0]: ...".
            if (bot.contains("template") == bot.contains("pick"))
                faults.push_back(at + ": needs one of template and pick");
            else if (bot.contains("template"))
                CheckIndices(Json::array({bot["template"]}), at + ".template", limits.templates,
                             "bot templates", false, faults);
            else
                CheckIndices(bot["pick"], at + ".pick", limits.templates, "bot templates", false,
                             faults);
            // The key must be there, but its list may be empty, unlike `pick`.
            if (!bot.contains("weapons"))
                faults.push_back(at + ".weapons: missing");
            else
                CheckIndices(bot["weapons"], at + ".weapons", limits.weapons, "weapons", true,
                             faults);
            for (const Range& r : kTuning) {
                const std::string here = at + "." + r.key;
                if (!bot.contains(r.key)) {
                    faults.push_back(here + ": missing");
                    continue;
                }
                const Json& v = bot[r.key];
                if (!v.is_number() || (r.whole && !v.is_number_integer())) {
                    faults.push_back(here + ": " + v.dump() + " is not a " +
                                     (r.whole ? "whole number" : "number"));
                    continue;
                }
                const double d = v.get<double>();
                // For a chance of 140 this gives "140 is outside 0..100".
                if (!(d >= r.min && d <= r.max))
                    faults.push_back(here + ": " + v.dump() + " is outside " + Number(r.min) +
                                     ".." + Number(r.max));
            }
            // Catches misspelt keys: a mistyped tuning field is reported here as unknown and above
            // as missing.
            for (const auto& [key, value] : bot.items()) {
                bool known = key == "template" || key == "pick" || key == "weapons";
                for (const Range& r : kTuning) known = known || key == r.key;
                if (!known)
                    faults.push_back(at + "." + key + ": not a bot field");
            }
        }
    }
    return faults;
}

Json LevelScene(const Json& doc, std::size_t row) {
    // A copy, so the objects added for one row do not turn up in the next row's scene.
    Json scene = doc.value("levelScene", Json::object());
    if (!scene.contains("objects"))
        scene["objects"] = Json::array();
    // This reference points into `scene`, so add no further keys to `scene` while it is in use: an
    // ordered object may move its values when it grows.
    Json& objects = scene["objects"];
    const Json& level = doc["levels"][row];
    objects.push_back(
        {{"name", "Arena"},
         {"template", "templates/arenas/" + level["arena"].get<std::string>() + ".json"}});
    // Without a choice the tracks rotate: rows 0, 1, 2, 3 get 1, 2, 3, 1.
    const int track = level.value("music", static_cast<int>(row % kMusicTracks) + 1);
    objects.push_back(
        {{"name", "Music"},
         {"components", Json::array({{{"type", "AudioSource"},
                                      {"fields",
                                       {{"clip", "music/fight_" + std::to_string(track) + ".ogg"},
                                        {"playOnAwake", true},
                                        {"loop", true},
                                        {"mixer", "audio/GameMixer.json"},
                                        {"outputGroup", "Music"}}}}})}});
    objects.push_back({{"name", "BackWall"},
                       {"template", "templates/BotWall.json"},
                       {"transform", {{"position", Vec(0, kWallTop, kBackWall)}}}});
    const Json& bots = level["bots"];
    // Bots stand at 5, 10, 15 and so on, their walls at 3.5, 8.5, 13.5.
    float z = kFirstBot;
    for (std::size_t b = 0; b < bots.size(); ++b, z += kBotSpacing) {
        const Json& bot = bots[b];
        const std::string number = std::to_string(b + 1);
        // The wall's id and the bot's `botWall` reference below use this same string, which ties
        // the two together.
        const std::string wall = "botWall_" + number;
        objects.push_back({{"id", wall},
                           {"name", "BotWall_" + number},
                           {"template", "templates/BotWall.json"},
                           {"transform", {{"position", Vec(0, kWallTop, z - kWallBeforeBot)}}}});
        Json fields = Json::object();
        fields["randBotPrefab"] = true;
        // A lone template becomes a list of one, so randBots has the same form either way.
        fields["randBots"] =
            bot.contains("template") ? Json::array({bot["template"]}) : bot["pick"];
        fields["botWall"] = {{"ref", wall}};
        fields["randWeapons"] = bot["weapons"];
        // Relies on the lint having found each key present.
        for (const Range& r : kTuning) fields[r.key] = bot[r.key];
        // A stand-in only: at its creation it becomes a copy of a template, which takes its
        // name, its wall and this tuning.
        objects.push_back(
            {{"name", "Bot_" + number},
             {"transform", {{"position", Vec(0, 0, z)}, {"rotation", Vec(0, 180, 0)}}},
             {"components", Json::array({{{"type", "BotScript"}, {"fields", fields}}})}});
    }
    // The loop leaves z one spacing past the last bot. With three bots z is 20, so the wall stands
    // at 20 - 5 + 3 = 18, 3 beyond the bot at 15.
    objects.push_back(
        {{"name", "EndWall"},
         {"template", "templates/BotWall.json"},
         {"transform", {{"position", Vec(0, kWallTop, z - kBotSpacing + kEndWallPastLastBot)}}}});
    // The row's own objects go last, after the shared and generated ones.
    if (level.contains("objects"))
        for (const Json& o : level["objects"]) objects.push_back(o);
    return scene;
}

// The main scene and the weapons catalogue count as inputs because the lengths of their lists
// decide which indices pass.
std::vector<StageInput> LevelsStage::Inputs(const BakeContext& context) const {
    return {{"content/levels.json", context.content / "levels.json"},
            {"content/scenes/MainScene.json", context.content / "scenes/MainScene.json"},
            {"content/catalogue/Weapons.json", context.content / "catalogue/Weapons.json"}};
}

Result<std::string> LevelsStage::Run(const BakeContext& context, StageOutput& out) {
    const std::filesystem::path in = context.content / "levels.json";
    const std::string file = in.string();
    Result<std::string> text = ReadFile(in);
    if (!text)
        return Fail(file + ": cannot be read");
    // With exceptions off, bad JSON comes back as a discarded value to test for.
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded())
        return Fail(file + ": not a JSON object");

    // The bot templates a row may name are the main scene's list; its weapons the catalogue's.
    LevelLimits limits;
    const std::string mainFile = (context.content / "scenes/MainScene.json").string();
    Result<std::string> mainText = ReadFile(context.content / "scenes/MainScene.json");
    if (!mainText)
        return Fail(mainFile + ": cannot be read");
    // An unreadable parse or a scene without the list leaves 0 templates, and then any index a bot
    // names is a fault.
    limits.templates = BotTemplateCount(Json::parse(*mainText, nullptr, false));
    const std::string weaponsFile = (context.content / "catalogue/Weapons.json").string();
    Result<std::string> weaponsText = ReadFile(context.content / "catalogue/Weapons.json");
    if (!weaponsText)
        return Fail(weaponsFile + ": cannot be read");
    const Json weapons = Json::parse(*weaponsText, nullptr, false);
    // Without the list the limit stays 0, and only bots with an empty weapons list pass.
    if (weapons.is_object() && weapons.contains("fields") && weapons["fields"].is_object() &&
        weapons["fields"].contains("WeaponsData") && weapons["fields"]["WeaponsData"].is_array())
        limits.weapons = static_cast<int>(weapons["fields"]["WeaponsData"].size());

    // Linting comes before the first write, so a faulty row anywhere stops the stage with no scene
    // written. Only the first fault is reported.
    const std::vector<std::string> faults = LintLevels(doc, limits);
    if (!faults.empty())
        return Fail(file + ": " + faults.front());
    const Json& levels = doc["levels"];
    for (std::size_t row = 0; row < levels.size(); ++row) {
        // Row 0 takes its own name, or TutorLevel without one; row 3 becomes Level_3 whatever its
        // name says.
        const std::string name = row == 0 ? levels[row].value("name", std::string("TutorLevel"))
                                          : "Level_" + std::to_string(row);
        if (Result<> written = out.Write("scenes/" + name + ".json", LevelScene(doc, row).dump(1));
            !written)
            return Fail(written.error());
    }
    return std::to_string(levels.size()) + (levels.size() == 1 ? " scene" : " scenes");
}

}  // namespace sd::bake
