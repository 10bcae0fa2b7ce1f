/*
 * Passes each set-up report on unchanged to the toolkit's shared SetupError function.
 */
#include "toolkit/state/SetupLine.h"

#include "toolkit/input/SetupError.h"

namespace sd::toolkit {

void ReportSetup(const Component& component, std::string_view type, std::string_view what) {
    SetupError(component, type, what);
}

}  // namespace sd::toolkit
