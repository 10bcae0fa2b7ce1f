#include "LevelsStage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>

namespace sd::bake {

namespace {

std::vector<std::filesystem::path> ArenaFiles(const std::filesystem::path& content) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(content / "templates" / "arenas", ec))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<StageInput> LevelsStage::Inputs(const BakeContext& context) const {
    std::vector<StageInput> inputs{{"content/levels.json", context.content / "levels.json"}};
    for (const auto& f : ArenaFiles(context.content))
        inputs.push_back({"content/templates/arenas/" + f.filename().string(), f});
    return inputs;
}

Result<std::string> LevelsStage::Run(const BakeContext& context, StageOutput& out) {
    using Json = nlohmann::ordered_json;
    const std::filesystem::path in = context.content / "levels.json";
    const std::string file = in.string();
    Result<std::string> text = ReadFile(in);
    if (!text)
        return Fail(file + ": cannot be read");
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Fail(file + ": not a JSON object");
    if (!doc.contains("levels") || !doc["levels"].is_array())
        return Fail(file + ": levels: missing or not a list");
    Json shared = doc.value("levelScene", Json::object());
    if (!shared.is_object())
        return Fail(file + ": levelScene: not an object");
    if (!shared.contains("objects"))
        shared["objects"] = Json::array();
    if (!shared["objects"].is_array())
        return Fail(file + ": levelScene.objects: not a list");
    // The arena templates a level names, each read once.
    std::map<std::string, Json> arenas;
    auto arenaOf = [&](const Json& name, const std::string& where) -> Result<Json> {
        if (!name.is_string() || name.get<std::string>().empty())
            return Fail(where + ": not an arena name");
        const std::string n = name.get<std::string>();
        for (char c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                return Fail(where + ": not an arena name");
        if (auto it = arenas.find(n); it != arenas.end())
            return it->second;
        const std::filesystem::path f = context.content / "templates" / "arenas" / (n + ".json");
        Result<std::string> t = ReadFile(f);
        if (!t)
            return Fail(where + ": no arena \"" + n + "\" (" + f.string() + ")");
        Json a = Json::parse(*t, nullptr, false);
        if (a.is_discarded() || !a.is_object() || !a.contains("objects") ||
            !a["objects"].is_array() || a["objects"].size() != 1)
            return Fail(f.string() + ": objects: not one root object");
        arenas[n] = a["objects"][0];
        return a["objects"][0];
    };
    const Json defaultArena = doc.value("arena", Json());
    int number = 0;
    for (const Json& level : doc["levels"]) {
        const std::string where = file + ": levels[" + std::to_string(number) + "]";
        ++number;
        if (!level.is_object())
            return Fail(where + ": not an object");
        Json scene = shared;
        const Json arena =
            level.is_object() && level.contains("arena") ? level["arena"] : defaultArena;
        if (!arena.is_null()) {
            Result<Json> root =
                arenaOf(arena, level.contains("arena") ? where + ".arena" : file + ": arena");
            if (!root)
                return Fail(root.error());
            scene["objects"].insert(scene["objects"].begin(), *root);
        }
        if (level.contains("objects")) {
            if (!level["objects"].is_array())
                return Fail(where + ".objects: not a list");
            for (const Json& o : level["objects"]) scene["objects"].push_back(o);
        }
        if (Result<> written =
                out.Write("scenes/Level_" + std::to_string(number) + ".json", scene.dump(1));
            !written)
            return Fail(written.error());
    }
    return std::to_string(number) + (number == 1 ? " scene" : " scenes");
}

}  // namespace sd::bake
