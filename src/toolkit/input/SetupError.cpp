#include "toolkit/input/SetupError.h"

#include <set>
#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace sd::toolkit {

void SetupError(const Component& component, std::string_view type, std::string_view what) {
    // Instance ids are never reused, so a new component never inherits an old one's silence.
    static std::set<std::pair<std::uint64_t, std::string>> told;
    if (!told.emplace(component.GetInstanceID(), std::string(what)).second)
        return;
    const GameObject* go = component.gameObject();
    log::Error("Set-up error: {} at {}: {}", type, go ? go->Path() : std::string("(no object)"),
               what);
}

}  // namespace sd::toolkit
