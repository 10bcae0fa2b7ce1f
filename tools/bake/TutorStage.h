#pragma once
// The tutorial level's clips, video/tutor_move.mp4, tutor_jump.mp4 and tutor_attack.mp4: the
// fighter of body 0, posed by its own clips and drawn from the side as the combat camera sees
// it, above the joystick and a thumb making the step's gesture. Each loops without a jump.

#include "Stage.h"

namespace sd::bake {

class TutorStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "tutor"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
