// The asset baker: turns authored level descriptions into the numbered level scenes the
// build list names. Run by the build; writes into the build tree's content folder.
//
//   saberduel-bake LEVELS_JSON OUT_DIR
//
// Writes OUT_DIR/scenes/Level_<n>.json and the intro clip OUT_DIR/video/intro.mkv.
//
// content/levels.json: {"levelScene": {"objects": [...]}, "levels": [{"objects": [...]}, ...]}
// Level n (from 1) is the shared level scene plus the objects of entry n - 1.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "IntroClip.h"

namespace {

int Fail(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "saberduel-bake: %s: %s\n", file.c_str(), why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: saberduel-bake LEVELS_JSON OUT_DIR\n");
        return 2;
    }
    const std::string in = argv[1];
    const std::filesystem::path out = argv[2];
    std::ifstream file(in);
    if (!file)
        return Fail(in, "cannot be read");
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (doc.is_discarded())
        return Fail(in, "not valid JSON");
    if (!doc.contains("levels") || !doc["levels"].is_array())
        return Fail(in, "expected \"levels\": [...]");
    nlohmann::ordered_json shared = doc.value("levelScene", nlohmann::ordered_json::object());
    if (!shared.contains("objects"))
        shared["objects"] = nlohmann::ordered_json::array();
    if (!shared["objects"].is_array())
        return Fail(in, "\"levelScene.objects\" must be a list");

    std::error_code ec;
    std::filesystem::create_directories(out / "scenes", ec);
    if (ec)
        return Fail(out.string(), ec.message());
    // The intro clip is made again on every bake (under half a second), so a changed baker
    // never leaves an old clip behind.
    auto intro = out / "video" / "intro.mkv";
    std::filesystem::create_directories(intro.parent_path(), ec);
    if (sd::Result<> written = sd::bake::WriteIntroClip(intro); !written)
        return Fail(intro.string(), written.error());
    int number = 0;
    for (const auto& level : doc["levels"]) {
        ++number;
        nlohmann::ordered_json scene = shared;
        if (level.contains("objects")) {
            if (!level["objects"].is_array())
                return Fail(in, "level " + std::to_string(number) + ": \"objects\" must be a list");
            for (const auto& o : level["objects"]) scene["objects"].push_back(o);
        }
        auto path = out / "scenes" / ("Level_" + std::to_string(number) + ".json");
        std::string body = scene.dump(1);
        // Unchanged scenes are left alone so the build does not redo work for nothing.
        std::ifstream old(path);
        std::stringstream oldText;
        oldText << old.rdbuf();
        if (old && oldText.str() == body)
            continue;
        std::ofstream(path) << body;
    }
    return 0;
}
