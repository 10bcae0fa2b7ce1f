#pragma once
/// CutTestSlice: plays the cut test scene ("CutTest"). Every 75 frames, the first at frame
/// 60, it drags a stroke across the fighter standing there: the first from above the sword
/// shoulder across the chest, the others across the fighter's box on the screen at random
/// from the player's stream; one in ten misses beside the fighter, every seventh is a click
/// and every fifth runs low over the floor (the legs: a kill). 120 frames after a fighter
/// dies it taps "NewFighterBtn" for a fresh one. Main thread only.

#include <optional>

#include "autoplay/Slice.h"

namespace sd::autoplay {

class CutTestSlice final : public Slice {
public:
    /// Frames between strokes, and the first stroke's frame.
    static constexpr int kStrokeEvery = 75;
    static constexpr int kFirstStroke = 60;
    /// Frames from a death to the tap for a fresh fighter.
    static constexpr int kNewFighterAfter = 120;

    std::string_view Name() const override { return "cut test"; }
    bool Wants(const Eyes& eyes) const override;
    void Begin() override;
    void Play(Turn& turn) override;
    std::string Sees(const Eyes& eyes) const override;

private:
    struct Box {
        Vec2 min{0.0f}, max{0.0f};
        Vec2 size() const { return max - min; }
        Vec2 at(float u, float v) const { return min + size() * Vec2(u, v); }
    };
    void Stroke(Turn& turn);

    int strokes_ = 0;
    int nextStroke_ = kFirstStroke;
    int newFighterAt_ = -1;
    bool dead_ = false;
};

}  // namespace sd::autoplay
