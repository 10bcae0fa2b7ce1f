/*
 * Finds, loads and caches assets by type and path, with its state in the one State that S returns.
 * Load looks in the typed cache, then among the assets Put by path, then at remembered failures
 * and the loads under way, and only then resolves the file and runs a loader. A loader may call
 * Load again for the assets it refers to, which is why the paths under way are kept as a stack.
 */
#include "platform/core/Assets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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
    // Keyed by path alone, so an asset from Put can answer a Load of that path whatever type is
    // asked for.
    std::map<std::string, std::shared_ptr<Object>> byPath;
    std::set<std::pair<std::type_index, std::string>> failed;
    std::unordered_map<std::type_index, std::function<std::shared_ptr<Object>()>> standInMakers;
    std::unordered_map<std::type_index, std::shared_ptr<Object>> standIns;
    /// The paths being loaded now, outermost first.
    std::vector<std::pair<std::type_index, std::string>> loading;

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

std::shared_ptr<Object> Assets::LoadDataAsset(const std::filesystem::path& file,
                                              std::string_view path) {
    std::string text;
    if (!Assets::ReadText(file, text)) {
        log::Error("Asset '{}' could not be read", path);
        return nullptr;
    }
    // With false as the third argument the parser reports bad text as a discarded value instead of
    // throwing.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        log::Error("{}: not valid JSON", path);
        return nullptr;
    }
    return std::shared_ptr<Object>(ContentLoader::BuildDataAsset(doc, path));
}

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
        // With an error code passed in, the file test treats an entry it cannot examine as no
        // match instead of throwing, and the next root is tried.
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
    // Drops the object made by an earlier maker, so the next failure uses the new one.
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
    return Load(type, path, [where] { return std::string(where); });
}

std::shared_ptr<Object> Assets::Load(std::type_index type, std::string_view path,
                                     const std::function<std::string()>& where) {
    State& s = S();
    auto key = std::make_pair(type, std::string(path));
    if (auto it = s.cache.find(key); it != s.cache.end())
        return it->second;
    if (auto it = s.byPath.find(std::string(path)); it != s.byPath.end())
        return it->second;
    // A path that failed once is not tried (or logged) again: a missing texture shared by a
    // hundred objects is one line in the log, not a hundred.
    if (s.failed.count(key))
        return s.StandIn(type);
    // If a names b and b names a, the stack holds a, b and the line reads a -> b -> a. The key is
    // not added to failed here, because the outer load of a is still running and may succeed.
    if (auto first = std::find(s.loading.begin(), s.loading.end(), key); first != s.loading.end()) {
        std::string chain;
        for (auto it = first; it != s.loading.end(); ++it) chain += it->second + " -> ";
        log::Error("Assets name each other in a loop: {}{}{}; the last reference stays empty",
                   chain, path, where());
        return nullptr;
    }

    // The path stays on the stack while its loader runs, so a loop back to it is seen.
    s.loading.push_back(key);
    // Pops on return and also on an exception the catch below does not take; a path left behind
    // would make its next load look like a loop.
    struct Pop {
        std::vector<std::pair<std::type_index, std::string>>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{s.loading};
    std::shared_ptr<Object> asset;
    auto file = Resolve(path);
    if (!file) {
        log::Error("Asset '{}' not found in the content folders{}", path, where());
    } else {
        try {
            if (auto it = s.loaders.find(type); it != s.loaders.end())
                asset = it->second(*file, path);
            else
                asset = LoadDataAsset(*file, path);
        } catch (const Json::exception& e) {
            // The loaders check every field's type; this is the guard for one they missed.
            log::Error("{}: {}; nothing loaded", path, e.what());
            asset = nullptr;
        }
    }
    if (asset) {
        // A name set by the loader stays; otherwise textures/rock.png becomes rock.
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
