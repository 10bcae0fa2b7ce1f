#pragma once
// The sound bank: every effect (sfx/*.wav, ui/*.wav) and music track (music/*.ogg) of the game,
// synthesised from the recipes in tools/bake/sounds/ (see SoundRecipes.h). Nothing recorded.

#include "SoundRecipes.h"
#include "Stage.h"

namespace sd::bake {

class SoundStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "sounds"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

/// An effect's samples, mono: faded in and out (a loop instead has its end blended into its
/// start, so it repeats without a seam), free of DC, its peak where the recipe says.
std::vector<float> RenderEffect(const Effect& effect);

}  // namespace sd::bake
