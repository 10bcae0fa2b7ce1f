#pragma once
/// ObjectStateController: named states of an object (a lever's "Closed" and "Open"). Choosing
/// a state tells the scene first (OnBeforeStateChange), then runs the new state's OnSelect.
/// It starts in state 0 without running anything. Main thread only.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace sd::toolkit {

class ObjectStateController : public Behaviour {
public:
    struct State {
        std::string name;
        Event<> OnSelect;
    };

    std::int32_t stateIndex = 0;
    Event<> OnBeforeStateChange;
    std::vector<State> States;

    std::int32_t StateIndex() const { return stateIndex; }
    /// Clamped into the states; a change runs OnBeforeStateChange, then the new OnSelect.
    void SetStateIndex(std::int32_t value);
    /// The current state's name ("" when there are no states).
    std::string StateName() const;
    /// The first state of exactly that name becomes current; an unknown name does nothing.
    void SetStateName(const std::string& value);
    void SelectNext();
    void SelectPrevious();

private:
    bool HasStates();
};

}  // namespace sd::toolkit
