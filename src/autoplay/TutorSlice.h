#pragma once
/// TutorSlice: plays the two tutorials as a new player would. In the hub, while its tour
/// runs, it follows the pointing hand: a repeating gesture is dragged from its start to its
/// end, anything else the hand points at or follows is tapped, and nothing is done while the
/// hand is hidden. In the tutorial level it does what each prompt asks: holds the joystick
/// right for half a second to move, pushes it up to jump, and walks at the bot and lets go
/// (the attack) until the bot is down. Each action is one "autoplay: tutor <Step> ..." line.
/// Main thread only.

#include <string>

#include "autoplay/Slice.h"

namespace sd::autoplay {

class TutorSlice final : public Slice {
public:
    /// Frames left after each action for the screen to answer (a tile's flight, a new step).
    static constexpr int kSettleFrames = 40;

    std::string_view Name() const override { return "tutor"; }
    bool Wants(const Eyes& eyes) const override;
    void Begin() override;
    void Play(Turn& turn) override;
    std::string Sees(const Eyes& eyes) const override;

private:
    void PlayHub(Turn& turn);
    void PlayLevel(Turn& turn);
    void Note(const Eyes& eyes) const;

    // What the game's log said last: the hub tour's step and whether it still runs, the
    // level tutorial's step.
    mutable std::string hubStep_;
    mutable bool hubTour_ = false;
    mutable std::string levelStep_;
    // A drag waits for the hub to answer it with a new step; the play button is pressed once.
    mutable bool waitForStep_ = false;
    mutable bool playPressed_ = false;
    int nextAction_ = 0;
};

}  // namespace sd::autoplay
