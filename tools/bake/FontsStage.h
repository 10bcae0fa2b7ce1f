#pragma once
// The game's typeface, fonts/DejaVuSans.ttf and fonts/DejaVuSans-Bold.ttf, with its licence
// (fonts/LICENSE), copied from the system's fonts-dejavu-core package so the baked folder
// carries everything the game ships.

#include "Stage.h"

namespace sd::bake {

class FontsStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "fonts"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
