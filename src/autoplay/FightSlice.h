#pragma once
/// FightSlice: plays a numbered level ("Level_<n>") the way a steady player does. While the
/// player has an opponent in the open (no "Wall" between them) it presses at the stick's
/// centre and drags 0.6 of the stick's radius toward the opponent; once the two stand closer
/// than `kStrikeDistance` along the ground it lifts the finger, which strikes, and while the
/// opponent stays in reach it taps again each time the swing has ended. Each strike is
/// logged as "autoplay: strike at <distance>". When the fight ends it taps the level
/// screen's restart button `kRestartAfter` seconds after the end screen was called. At full
/// skill it draws no random numbers: a level plays the same for the same game. A lesser
/// player (skill below 1) waits a reaction time before each press and strike (0.12 s at
/// skill 1, 0.35 s at 0.3) and now and then misjudges reach, striking from too far, both
/// from the player's own stream; at skill 0 it stands still. Main thread only.

#include <optional>

#include "autoplay/Slice.h"
#include "platform/core/Ref.h"

namespace sd::autoplay {

class FightSlice final : public Slice {
public:
    /// Ground distance below which the player strikes.
    static constexpr float kStrikeDistance = 1.7f;
    /// How far the finger drags from the stick's centre, in stick radii.
    static constexpr float kDragShare = 0.6f;
    /// Game seconds from the end of the fight to the restart tap.
    static constexpr double kRestartAfter = 3.0;

    std::string_view Name() const override { return "fight"; }
    bool Wants(const Eyes& eyes) const override;
    void Begin() override;
    void Play(Turn& turn) override;
    std::string Sees(const Eyes& eyes) const override;

private:
    enum class Finger { Up, Pressed, Dragging, Striking };

    // The fighters as the screen shows them; empty when not there.
    Component* Player();
    Component* Opponent();
    void Press(Vec2 at);
    void MoveTo(Vec2 at);
    void Lift();
    // True once a lesser player's reaction time since the chance arose has passed.
    bool Reacted(Turn& turn);

    Finger finger_ = Finger::Up;
    Vec2 at_{0.0f};
    Vec2 centre_{0.0f};
    float radius_ = 0.0f;  // the stick base's, on the screen
    Ref<Component> player_;
    Ref<Component> opponent_;
    int nextLook_ = 0;  // frame of the next search for an opponent
    std::optional<double> endedAt_;
    bool restartTapped_ = false;
    std::optional<double> reactAt_;  // when the lesser player acts on what it saw
    float reach_ = kStrikeDistance;  // the distance it takes for reach, misjudged at times
};

}  // namespace sd::autoplay
