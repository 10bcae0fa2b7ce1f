#include "toolkit/state/SetupLine.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace sd::toolkit {

void ReportSetup(const Component& component, std::string_view type, std::string_view what) {
    // Keyed by the never-reused instance id, so a new component at a freed address speaks again.
    static std::set<std::pair<std::uint64_t, std::string>, std::less<>> said;
    auto key = std::make_pair(component.GetInstanceID(), std::string(what));
    if (!said.insert(std::move(key)).second)
        return;
    GameObject* go = component.gameObject();
    log::Warning("Set-up error: {} at {}: {}", type, go ? go->Path() : std::string("?"), what);
}

}  // namespace sd::toolkit
