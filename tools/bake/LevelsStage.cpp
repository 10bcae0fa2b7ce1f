#include "LevelsStage.h"

#include <nlohmann/json.hpp>

namespace sd::bake {

std::vector<StageInput> LevelsStage::Inputs(const BakeContext& context) const {
    return {{"content/levels.json", context.content / "levels.json"}};
}

bool LevelsStage::Run(const BakeContext& context, StageOutput& out, std::string& summary,
                      std::string& error) {
    using Json = nlohmann::ordered_json;
    const std::filesystem::path in = context.content / "levels.json";
    const std::string file = in.string();
    std::string text;
    if (!ReadFile(in, text)) {
        error = file + ": cannot be read";
        return false;
    }
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = file + ": not a JSON object";
        return false;
    }
    if (!doc.contains("levels") || !doc["levels"].is_array()) {
        error = file + ": levels: missing or not a list";
        return false;
    }
    Json shared = doc.value("levelScene", Json::object());
    if (!shared.is_object()) {
        error = file + ": levelScene: not an object";
        return false;
    }
    if (!shared.contains("objects"))
        shared["objects"] = Json::array();
    if (!shared["objects"].is_array()) {
        error = file + ": levelScene.objects: not a list";
        return false;
    }
    int number = 0;
    for (const Json& level : doc["levels"]) {
        const std::string where = file + ": levels[" + std::to_string(number) + "]";
        ++number;
        if (!level.is_object()) {
            error = where + ": not an object";
            return false;
        }
        Json scene = shared;
        if (level.contains("objects")) {
            if (!level["objects"].is_array()) {
                error = where + ".objects: not a list";
                return false;
            }
            for (const Json& o : level["objects"]) scene["objects"].push_back(o);
        }
        if (!out.Write("scenes/Level_" + std::to_string(number) + ".json", scene.dump(1), error))
            return false;
    }
    summary = std::to_string(number) + (number == 1 ? " scene" : " scenes");
    return true;
}

}  // namespace sd::bake
