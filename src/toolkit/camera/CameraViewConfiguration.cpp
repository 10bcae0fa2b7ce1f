/*
 * Picks one of a list of named camera configurations and hands a copy to the view controller below
 * it. SetActiveMode does the switch and announces it; the cycle methods choose an entry by index
 * and go through it. The index and the active name are kept apart, so a mode set by name leaves
 * the place in the cycle untouched and ReturnToCycle can go back to it.
 */
#include "toolkit/camera/CameraViewConfiguration.h"

#include "platform/core/GameObject.h"
#include "toolkit/camera/CameraViewController.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {

// With duplicate keys the first entry wins. The pointer leads into Configurations and is good only
// until that list changes.
const CameraConfiguration* CameraViewConfiguration::Find(const std::string& key) const {
    for (const Entry& e : Configurations)
        if (e.key == key)
            return &e.value;
    return nullptr;
}

void CameraViewConfiguration::SetActiveMode(const std::string& mode) {
    camController =
        Ref<CameraViewController>(gameObject()->GetComponentInChildren<CameraViewController>(true));
    CameraViewController* view = camController.Get();
    if (!view)
        return;
    // An unknown name keeps the current mode if that still exists, and otherwise falls back to the
    // first entry, so the Find below has a match.
    if (Find(mode)) {
        ActiveMode = mode;
    } else if (!Find(ActiveMode)) {
        if (Configurations.empty()) {
            SetupError(*this, "CameraViewConfiguration", "no Configurations");
            return;
        }
        ActiveMode = Configurations.front().key;
    }
    view->Mode = *Find(ActiveMode);
    view->hasMode = true;
    Announce(ActiveMode);
}

void CameraViewConfiguration::SelectInCycle(bool scrollForward) {
    const auto count = static_cast<std::int32_t>(Configurations.size());
    if (cycleActiveMode < 0 || cycleActiveMode >= count ||
        !Configurations[static_cast<std::size_t>(cycleActiveMode)].value.IsInSelectionCycle)
        return;
    // The current entry is in the cycle, so the walk ends at the latest back on it.
    do {
        // Wraps at both ends: with three entries, forward from 2 gives 0 and back from 0 gives 2.
        cycleActiveMode = scrollForward ? (cycleActiveMode + 1) % count
                                        : (cycleActiveMode == 0 ? count - 1 : cycleActiveMode - 1);
    } while (!Configurations[static_cast<std::size_t>(cycleActiveMode)].value.IsInSelectionCycle);
    SetActiveMode(Configurations[static_cast<std::size_t>(cycleActiveMode)].key);
}

void CameraViewConfiguration::ReturnToCycle() {
    const auto count = static_cast<std::int32_t>(Configurations.size());
    if (cycleActiveMode < 0 || cycleActiveMode >= count)
        return;
    const Entry& e = Configurations[static_cast<std::size_t>(cycleActiveMode)];
    if (e.value.IsInSelectionCycle)
        SetActiveMode(e.key);
}

}  // namespace sd::toolkit
