#pragma once
/// Set-up errors: a toolkit component whose scene leaves out something it needs logs one
/// error line per component and missing thing, then skips the step. Main thread only.

#include <string_view>

namespace sd {
class Component;
}

namespace sd::toolkit {

/// Logs "Set-up error: <type> at <object path>: <what>" the first time this component
/// reports `what`; later reports of the same thing stay silent.
void SetupError(const Component& component, std::string_view type, std::string_view what);

}  // namespace sd::toolkit
