#include "platform/core/Assets.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace sd {
namespace {
struct State {
    std::vector<std::filesystem::path> roots;
    std::unordered_map<std::type_index, Assets::Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Object>> cache;
    std::map<std::string, std::shared_ptr<Object>> byPath;
    std::set<std::pair<std::type_index, std::string>> failed;
    std::unordered_map<std::type_index, std::function<std::shared_ptr<Object>()>> standInMakers;
    std::unordered_map<std::type_index, std::shared_ptr<Object>> standIns;

    std::shared_ptr<Object> StandIn(std::type_index type) {
        if (auto it = standIns.find(type); it != standIns.end())
            return it->second;
        auto maker = standInMakers.find(type);
        if (maker == standInMakers.end())
            return nullptr;
        return standIns[type] = maker->second();
    }
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Assets::SetRoots(std::vector<std::filesystem::path> roots) {
    S().roots = std::move(roots);
}
const std::vector<std::filesystem::path>& Assets::Roots() {
    return S().roots;
}

std::optional<std::filesystem::path> Assets::Resolve(std::string_view path) {
    std::filesystem::path p(path);
    // Asset paths stay inside the content folders: no absolute paths, no climbing out.
    if (p.is_absolute())
        return std::nullopt;
    for (auto& part : p)
        if (part == "..")
            return std::nullopt;
    for (auto& root : S().roots) {
        std::error_code ec;
        auto full = root / p;
        if (std::filesystem::is_regular_file(full, ec))
            return full;
    }
    return std::nullopt;
}

void Assets::RegisterLoader(std::type_index type, Loader loader) {
    S().loaders[type] = std::move(loader);
}

void Assets::RegisterStandIn(std::type_index type, std::function<std::shared_ptr<Object>()> make) {
    S().standInMakers[type] = std::move(make);
    S().standIns.erase(type);
}

bool Assets::ReadText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::shared_ptr<Object> Assets::Load(std::type_index type, std::string_view path,
                                     std::string_view where) {
    State& s = S();
    auto key = std::make_pair(type, std::string(path));
    if (auto it = s.cache.find(key); it != s.cache.end())
        return it->second;
    if (auto it = s.byPath.find(std::string(path)); it != s.byPath.end())
        return it->second;
    // A path that failed once is not tried (or logged) again: a missing texture on a hundred
    // bots is one line in the log, not a hundred.
    if (s.failed.count(key))
        return s.StandIn(type);

    std::shared_ptr<Object> asset;
    auto file = Resolve(path);
    if (!file) {
        log::Error("Asset '{}' not found in the content folders{}", path, where);
    } else if (auto it = s.loaders.find(type); it != s.loaders.end()) {
        asset = it->second(*file, path);
    } else {
        // A JSON data asset of a registered type.
        std::string text;
        if (!ReadText(*file, text)) {
            log::Error("Asset '{}' could not be read", path);
        } else {
            Json doc = Json::parse(text, nullptr, false);
            if (doc.is_discarded()) {
                log::Error("{}: not valid JSON", path);
            } else {
                asset = std::shared_ptr<Object>(ContentLoader::BuildDataAsset(doc, path));
            }
        }
    }
    if (asset) {
        if (asset->name.empty())
            asset->name = std::filesystem::path(path).stem().string();
        s.cache[key] = asset;
    } else {
        s.failed.insert(key);
        asset = s.StandIn(type);
    }
    return asset;
}

void Assets::Put(std::string_view path, std::shared_ptr<Object> asset) {
    S().byPath[std::string(path)] = std::move(asset);
}

void Assets::ClearCache() {
    S().cache.clear();
    S().byPath.clear();
    S().failed.clear();
}

}  // namespace sd
