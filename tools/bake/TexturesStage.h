#pragma once
// Pictures drawn in code: textures/cap_burn.png, the glowing burn on the face a saber cut
// leaves (a dark red centre warming to an ember edge).

#include <cstdint>
#include <string>
#include <vector>

#include "Stage.h"

namespace sd::bake {

/// RGBA, 8 bits a channel, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// The cut face's burn: radial, `size` pixels square.
Picture DrawCapBurn(int size);
/// A PNG file of a picture (stored deflate blocks: the same bytes on every machine).
std::string EncodePng(const Picture& picture);

class TexturesStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "textures"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
