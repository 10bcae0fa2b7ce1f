#pragma once
// The numbered level scenes, from content/levels.json:
//   {"levelScene": {"objects": [...]}, "levels": [{"objects": [...]}, ...]}
// Level n (from 1), scenes/Level_<n>.json, is the shared level scene plus the objects of
// entry n - 1. An "arena" ("Dojo"), on the entry or for every level at the top of the file,
// stands the arena template templates/arenas/<arena>.json in the scene as its first object.

#include "Stage.h"

namespace sd::bake {

class LevelsStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "levels"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
