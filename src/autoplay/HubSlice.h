#pragma once
/// HubSlice: the hub after its tour, and a level's end screen, played as a steady player
/// would. In the hub, a second after it loads and then every half second (never while a
/// tile flies or the load screen shows) it does one thing: buys the cheapest unbought
/// weapon the money covers, else taps a bought weapon above the equipped one, else drags
/// the best owned colour, then body, that this run has not put on onto its equipment slot, else
/// plays. On the end screen it stops the wheel while it shows its top multiplier, then taps
/// "NewItemNextBtn" once it shows, once the run has been in the hub (a run started in a
/// level is the fight slice's to restart). Each action is one "autoplay: ..." line. It draws no
/// random numbers. Main thread only.

#include <optional>
#include <string>

#include "autoplay/Slice.h"

namespace sd::autoplay {

class HubSlice final : public Slice {
public:
    /// Game seconds from the hub's load to the first action, and between actions.
    static constexpr double kFirstAfter = 1.0;
    static constexpr double kEvery = 0.5;
    /// Game seconds after a drag onto an equipment slot, for the fighter's rebuild.
    static constexpr double kAfterDrag = 1.0;

    std::string_view Name() const override { return "hub"; }
    bool Wants(const Eyes& eyes) const override;
    void Begin() override;
    void Play(Turn& turn) override;
    std::string Sees(const Eyes& eyes) const override;

private:
    void PlayHub(Turn& turn);
    void PlayEnd(Turn& turn);
    // One hub action; false when there was nothing to do but play.
    bool Shop(Turn& turn);
    bool Dress(Turn& turn, std::string_view kind);

    // The hub was seen in this run: its end screens are this slice's.
    mutable bool cameFromHub_ = false;
    std::optional<double> nextAt_;
    bool played_ = false;
    bool stopped_ = false;
    bool nexted_ = false;
    // Each page is looked at once a visit, so tabs are not tapped back and forth.
    bool shopped_ = false;
    bool dressedColor_ = false;
    bool dressedBody_ = false;
    // The colour and body this run's drags put on the fighter; -1 before the first. The
    // equipment slots empty once the fighter is rebuilt, so the screen does not say what it
    // wears: a run that starts from a saved store drags its best once, which changes nothing
    // when it was worn already.
    int wornColor_ = -1;
    int wornBody_ = -1;
};

}  // namespace sd::autoplay
