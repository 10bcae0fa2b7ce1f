/*
 * Keeps a current index into a list of states and raises events when it changes. Choosing by name,
 * next or previous ends in SetStateIndex, which alone applies the range and raises the events.
 */
#include "toolkit/state/ObjectStateController.h"

#include <algorithm>

#include "toolkit/state/SetupLine.h"

namespace sd::toolkit {

bool ObjectStateController::HasStates() {
    if (!States.empty())
        return true;
    ReportSetup(*this, "ObjectStateController", "no States");
    return false;
}

void ObjectStateController::SetStateIndex(std::int32_t value) {
    if (!HasStates())
        return;
    const auto last = static_cast<std::int32_t>(States.size()) - 1;
    // With three states, 7 becomes 2 and -1 becomes 0. HasStates has ruled out an empty list, so
    // last is at least 0 and the range is valid for clamp.
    value = std::clamp(value, 0, last);
    if (value == stateIndex)
        return;
    // Raised while stateIndex still names the state being left, so listeners can read it.
    OnBeforeStateChange.Invoke();
    stateIndex = value;
    // A listener of the change may have emptied the list; the index stays as asked.
    if (static_cast<std::size_t>(stateIndex) < States.size())
        States[static_cast<std::size_t>(stateIndex)].OnSelect.Invoke();
}

std::string ObjectStateController::StateName() const {
    if (stateIndex < 0 || static_cast<std::size_t>(stateIndex) >= States.size())
        return {};
    return States[static_cast<std::size_t>(stateIndex)].name;
}

void ObjectStateController::SetStateName(const std::string& value) {
    for (std::size_t k = 0; k < States.size(); ++k) {
        if (States[k].name == value) {
            SetStateIndex(static_cast<std::int32_t>(k));
            return;
        }
    }
}

void ObjectStateController::SelectNext() {
    if (!HasStates())
        return;
    const auto n = static_cast<std::int32_t>(States.size());
    // Wraps at the end: with three states, index 2 gives 3 % 3 = 0. With a single state the index
    // stays 0 and no event is raised.
    SetStateIndex((stateIndex + 1) % n);
}

void ObjectStateController::SelectPrevious() {
    if (!HasStates())
        return;
    const auto n = static_cast<std::int32_t>(States.size());
    // The wrap is a separate case because in C++ -1 % 3 is -1, not 2.
    SetStateIndex(stateIndex <= 0 ? n - 1 : stateIndex - 1);
}

}  // namespace sd::toolkit
