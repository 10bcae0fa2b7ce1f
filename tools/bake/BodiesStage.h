#pragma once
// The fighters' bodies: each recipe content/bodies/<Name>.json becomes the skinned shell
// models/bodies/<Name>.glb and its rig template templates/bodies/<Name>.json.

#include "Stage.h"

namespace sd::bake {

class BodiesStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "bodies"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

/// The recipe files of a content folder's bodies, by name.
std::vector<std::filesystem::path> BodyRecipeFiles(const std::filesystem::path& content);

/// A whole number with thousands separators ("52,410").
std::string Thousands(std::size_t n);

}  // namespace sd::bake
