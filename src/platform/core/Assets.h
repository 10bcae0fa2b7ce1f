#pragma once
/// Assets: files of the content folders, loaded once by path and shared. JSON data assets
/// of registered types load through the type registry ({"type": "WeaponsScrObj", "fields":
/// {...}}); other kinds (meshes, textures, clips) register a loader for their type.
/// Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Object.h"

namespace sd {

class Assets {
public:
    /// Loads one asset from a resolved file; null (after logging) on failure.
    using Loader = std::function<std::shared_ptr<Object>(const std::filesystem::path& file,
                                                         std::string_view path)>;

    /// The folders searched for asset paths, first match wins (authored content, then baked).
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& Roots();
    /// The file an asset path names, or nothing when no root has it.
    static std::optional<std::filesystem::path> Resolve(std::string_view path);

    /// Registers the loader for an asset type.
    static void RegisterLoader(std::type_index type, Loader loader);
    template <typename T>
    static void RegisterLoader(Loader loader) {
        RegisterLoader(std::type_index(typeid(T)), std::move(loader));
    }

    /// A stand-in for assets of a type that cannot be loaded (the magenta box, the magenta
    /// texture): what Load gives instead of null, so a broken path still shows.
    static void RegisterStandIn(std::type_index type,
                                std::function<std::shared_ptr<Object>()> make);
    template <typename T>
    static void RegisterStandIn(std::function<std::shared_ptr<T>()> make) {
        RegisterStandIn(std::type_index(typeid(T)),
                        [make] { return std::shared_ptr<Object>(make()); });
    }

    /// The asset at a path as `type` (cached). When it cannot be loaded: one error line naming
    /// the path (and `where` it was named, e.g. the scene and field), then the type's stand-in,
    /// or null. A path that failed is remembered and gives the same answer without a new line
    /// until ClearCache. A data asset that names itself again through its references (a.json
    /// names b.json, which names a.json) is one error line naming the chain; the reference
    /// that closes the loop stays empty and both assets load.
    static std::shared_ptr<Object> Load(std::type_index type, std::string_view path,
                                        std::string_view where = {});
    /// As above, with `where` made only when a line is written.
    static std::shared_ptr<Object> Load(std::type_index type, std::string_view path,
                                        const std::function<std::string()>& where);
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path, std::string_view where = {}) {
        return std::dynamic_pointer_cast<T>(Load(std::type_index(typeid(T)), path, where));
    }
    /// Puts an asset made in code into the cache under a path (tests, generated content).
    static void Put(std::string_view path, std::shared_ptr<Object> asset);
    /// Forgets every cached asset.
    static void ClearCache();

    /// Reads a whole text file; false when it cannot be read.
    [[nodiscard]] static bool ReadText(const std::filesystem::path& file, std::string& out);
    /// The JSON data asset of a registered type in `file` (named `path`): what the asset layer
    /// loads for types without a loader of their own, for loaders that add checks to it. Null
    /// after one error line.
    static std::shared_ptr<Object> LoadDataAsset(const std::filesystem::path& file,
                                                 std::string_view path);
};

}  // namespace sd
