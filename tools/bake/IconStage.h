#pragma once
// The game's window icon, ui/window_icon.png: two light sabers crossing on the hub's night
// blue, drawn in code and supersampled so the blades stay smooth at taskbar sizes.

#include "Stage.h"
#include "TexturesStage.h"

namespace sd::bake {

/// The icon, `size` pixels square.
Picture DrawWindowIcon(int size);

class IconStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "icon"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
