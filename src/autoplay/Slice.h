#pragma once
/// Slice: the scripted player's knowledge of one kind of screen (the fight, the hub and end
/// screen, the tutorials, the cut test). The frame asks each slice in turn whether the screen
/// now is its own; the first that says yes plays that frame. A slice decides from what is on
/// the screen now, so play resumes from any saved state.
///
///     class HubSlice final : public Slice {
///         std::string_view Name() const override { return "hub"; }
///         bool Wants(const Eyes& eyes) const override { return Eyes::SceneName() == "HUB"; }
///         void Play(Turn& turn) override {
///             if (GameObject* play = Eyes::FindActive("PlayBtn")) turn.hands.Tap(...);
///         }
///         std::string Sees(const Eyes&) const override { return "hub"; }
///     };
///
/// Main thread only.

#include <string>
#include <string_view>

#include "autoplay/Eyes.h"
#include "autoplay/Hands.h"
#include "autoplay/Stream.h"

namespace sd::autoplay {

/// What a slice plays one frame with.
struct Turn {
    const Eyes& eyes;
    Hands& hands;
    /// The player's own random numbers.
    Stream& stream;
    /// 0 to 1: 1 plays as well as the slice can; lower acts later and misjudges more.
    float skill = 1.0f;
    /// Frames this slice has played since it took over the screen (0 in its first).
    int frame = 0;
    /// Set by the slice when the game stands at the start of a round again (a fresh fighter
    /// in the cut test): a long run compares what it holds at such moments. Entering the hub
    /// is one without the slice saying so.
    bool checkpoint = false;
};

class Slice {
public:
    virtual ~Slice() = default;
    /// A short name for the log and the watchdog ("fight", "cut test").
    virtual std::string_view Name() const = 0;
    /// True when the screen now is this slice's to play.
    virtual bool Wants(const Eyes& eyes) const = 0;
    /// Called when the slice takes over the screen, before its first Play.
    virtual void Begin() {}
    /// One frame: look, and start a gesture with the hands when one is due. A started
    /// gesture counts as the player acting (the watchdog's sign of life).
    virtual void Play(Turn& turn) = 0;
    /// What the slice sees, for the watchdog's line ("fight, opponent alive, player alive").
    virtual std::string Sees(const Eyes& eyes) const = 0;
};

}  // namespace sd::autoplay
