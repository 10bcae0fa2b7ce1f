/*
 * Keeps an avatar's player flag, announcing changes through events, and finds its inputs by name
 * in a map built on first use.
 */
#include "toolkit/input/AvatarOverallInput.h"

#include "toolkit/input/SetupError.h"

namespace sd::toolkit {

void AvatarOverallInput::SetHasPlayer(bool value) {
    // Repeating the current value fires no event.
    if (value == hasPlayer)
        return;
    hasPlayer = value;
    (value ? OnPlayerEnter : OnPlayerExit).Invoke();
}

const AvatarOverallInput::InputMap& AvatarOverallInput::inputs() {
    if (!built_) {
        // Set before the loop, so the map is built once even when Inputs is empty, and a repeated
        // name is reported once.
        built_ = true;
        inputsMap_.reserve(Inputs.size());
        for (const InputEntry& e : Inputs) {
            if (!inputsMap_.emplace(e.key, e.value).second)
                SetupError(*this, "AvatarOverallInput", "input name '" + e.key + "' repeated");
        }
    }
    return inputsMap_;
}

VirtualInputComponent* AvatarOverallInput::FindInput(std::string_view name) {
    const InputMap& map = inputs();
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

}  // namespace sd::toolkit
