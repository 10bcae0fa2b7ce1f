#include "toolkit/ToolkitTypes.h"

namespace sd::toolkit {

void RegisterToolkitTypes() {
    // Each part registers its own types here, one call per part.
}

}  // namespace sd::toolkit
