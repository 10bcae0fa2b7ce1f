#include "LevelsStage.h"

#include <nlohmann/json.hpp>

namespace sd::bake {

std::vector<StageInput> LevelsStage::Inputs(const BakeContext& context) const {
    return {{"content/levels.json", context.content / "levels.json"}};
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
    int number = 0;
    for (const Json& level : doc["levels"]) {
        const std::string where = file + ": levels[" + std::to_string(number) + "]";
        ++number;
        if (!level.is_object())
            return Fail(where + ": not an object");
        Json scene = shared;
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
