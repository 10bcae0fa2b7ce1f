#pragma once
/// TutorHub: the hub tutorial. On the first hub visits, until it is finished, it leads the
/// player with the pointing hand through equipping a body, opening the colours, equipping a
/// colour, opening the weapons, buying the first weapon and pressing play. The hub asks it
/// through `HubTutorial` which presses count. Main thread only.

#include <cstdint>

#include "meta/HubTutorial.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace sd::meta {

enum class TutorHubSteps : std::int32_t {
    SetBody = 0,
    OpenColors = 1,
    SetColor = 2,
    OpenWeapons = 3,
    BuyWeapons = 4,
    ClickPlay = 5,
    End = 6,
};

const char* TutorHubStepName(TutorHubSteps step);

class TutorHub : public HubTutorial {
public:
    static inline Ref<TutorHub> Instance;

    TutorHubSteps CurrentStep = TutorHubSteps::SetBody;

    /// Enters `step` later: wait below 0 after one physics step, 0 next frame, above 0 after
    /// that many seconds.
    void NextTutor(TutorHubSteps step, float wait);
    /// Enters `step` now.
    void NextTutor(TutorHubSteps step);

    bool BuyPressed(Item& tile) override;
    void DragStarted(Item& tile) override;
    void Tapped(Item& tile) override;
    void Landed(Item& tile, bool last) override;
    bool TabPressed(HubTab tab) override;
    bool PlayPressed() override;

    void Awake() override;
    void Start() override;

private:
    Routine C_Start();
    Routine C_NextTutor(TutorHubSteps step, float wait);
    void SetScrolls(bool on);
    void ShowSlotHint(bool bodies);
};

}  // namespace sd::meta
