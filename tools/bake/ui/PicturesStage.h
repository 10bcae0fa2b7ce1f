#pragma once
// The hub and level screens' pictures, drawn in code in the screens' palette and written as
// PNG files with one sprite description beside each (ui/screens/<name>.png and .json):
// the disc of the wheel's zones, stage markers and round slots, the glow ring of the equipped
// weapon, rounded pills and frames (nine-sliced), the padlock, paint drop and figure of the
// locks, the figure-eight hint and the wheel's needle; and one tile picture per catalogue
// item (ui/items/weapon_<id>, color_<id>, body_<id>): sabers in their blade colours, paint
// drops in each colour's skin, figures for the bodies.

#include <string>
#include <vector>

#include "Stage.h"
#include "TexturesStage.h"

namespace sd::bake {

/// One picture and its sprite: nine-slice borders (left, bottom, right, top) or none.
struct NamedPicture {
    std::string name;  // "ui/screens/disc"
    Picture picture;
    int border = 0;
};

/// The screens' shared pictures.
std::vector<NamedPicture> DrawScreenPictures();

class PicturesStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "pictures"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
