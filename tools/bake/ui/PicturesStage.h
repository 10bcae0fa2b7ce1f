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

/// The catalogues the stage draws one picture per item for: (kind, catalogue file, list).
struct ItemPictureKind {
    const char* kind;  // "weapon": pictures ui/items/weapon_<id>
    const char* file;  // "Weapons.json"
    const char* list;  // "WeaponsData"
};
inline constexpr ItemPictureKind kItemPictureKinds[] = {{"weapon", "Weapons.json", "WeaponsData"},
                                                        {"color", "Colors.json", "ColorsData"},
                                                        {"body", "Bodies.json", "BodiesData"}};

/// The picture of item `id` of a kind: "ui/items/weapon_3" (a .png and a sprite .json).
inline std::string ItemPictureName(const char* kind, std::size_t id) {
    return std::string("ui/items/") + kind + "_" + std::to_string(id);
}

class PicturesStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "pictures"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
