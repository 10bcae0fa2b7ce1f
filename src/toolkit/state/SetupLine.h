#pragma once
/// Set-up lines of the state, avatar and utility components: a scene that leaves out something
/// a component needs gets one line per component and thing, and the component takes its safe
/// path. Main thread only.

#include <string_view>

namespace sd {
class Component;
}

namespace sd::toolkit {

/// Logs the toolkit's set-up line, "Set-up error: <type> at <object path>: <what>", the first
/// time this component reports `what`; later reports of the same thing stay silent.
void ReportSetup(const Component& component, std::string_view type, std::string_view what);

}  // namespace sd::toolkit
