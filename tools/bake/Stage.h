#pragma once
// A bake stage: one kind of asset made from its own inputs. The baker runs each stage into a
// temporary folder of its own and moves the files in only when the whole stage succeeded.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace sd {
class ThreadPool;
}

namespace sd::bake {

/// Where a bake reads from and what it may use.
struct BakeContext {
    std::filesystem::path content;  // authored content ("content")
    std::filesystem::path recipes;  // the baker's own recipes ("tools/bake")
    ThreadPool* pool = nullptr;     // work items for the stage's assets; drained by the stage
};

/// One file a stage reads. `key` names it the same in every checkout ("content/levels.json")
/// and goes into the stage's stamp; `path` is where it is read from.
struct StageInput {
    std::string key;
    std::filesystem::path path;
};

/// What a stage writes: files under paths relative to the baked folder ("scenes/Level_1.json"),
/// kept in the stage's temporary folder until the stage is done. Any thread.
class StageOutput {
public:
    explicit StageOutput(std::filesystem::path folder) : folder_(std::move(folder)) {}

    /// Writes a whole file; fails with the path and the reason.
    Result<> Write(const std::string& relative, std::string_view bytes);
    /// A path to write `relative` through a library that opens files itself; its folder exists.
    std::filesystem::path Reserve(const std::string& relative);
    /// Every file written or reserved, by relative path.
    [[nodiscard]] std::vector<std::string> Files() const;
    [[nodiscard]] const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::vector<std::string> files_;
};

class Stage {
public:
    virtual ~Stage() = default;
    /// The stage's name in the manifest and the bake lines ("levels").
    [[nodiscard]] virtual std::string Name() const = 0;
    /// The files it reads. A missing file is still listed: the stage reports it when it runs.
    [[nodiscard]] virtual std::vector<StageInput> Inputs(const BakeContext& context) const = 0;
    /// Bakes everything into `out`. On success the summary of what was made ("30 scenes");
    /// on failure one line naming the file and field at fault.
    virtual Result<std::string> Run(const BakeContext& context, StageOutput& out) = 0;
};

/// A whole file's bytes; fails with "<file>: cannot be read".
Result<std::string> ReadFile(const std::filesystem::path& file);
/// A whole JSON file; fails with "<file>: cannot be read" or "<file>: not valid JSON".
Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& file);

}  // namespace sd::bake
