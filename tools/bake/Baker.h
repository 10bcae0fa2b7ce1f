#pragma once
// The baker: runs its stages in order into the baked folder and keeps that folder's
// manifest.json. A stage whose inputs (the baker's own program among them) and files are as the
// manifest says is skipped; a stage that fails leaves its old files and manifest entry alone.
//
// manifest.json: {"stages": [{"name": "levels", "stamp": "<sha-256 of the inputs>",
//                 "files": [{"path": "scenes/Level_1.json", "size": 2053, "sha256": "..."}]}]}

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "Stage.h"

namespace sd::bake {

class Baker {
public:
    Baker(BakeContext context, std::filesystem::path out);
    void Add(std::unique_ptr<Stage> stage);
    /// Bakes every stage, writing a line per stage and a total to `report`; errors go to
    /// `errors`, one line each. 0 when every stage is baked or up to date, 2 otherwise.
    int Run(std::FILE* report, std::FILE* errors);

private:
    BakeContext context_;
    std::filesystem::path out_;
    std::vector<std::unique_ptr<Stage>> stages_;
};

/// Seconds with one decimal, the same in every locale ("2.7").
std::string FormatSeconds(double seconds);

}  // namespace sd::bake
