#pragma once
// The intro clip, video/intro.mkv: made from code alone, so the baker is its only input.

#include "Stage.h"

namespace sd::bake {

class IntroStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "intro"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext&) const override { return {}; }
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
