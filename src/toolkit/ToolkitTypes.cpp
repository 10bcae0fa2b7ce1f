#include "toolkit/ToolkitTypes.h"

#include "toolkit/state/StateTypes.h"
#include "toolkit/utility/UtilityTypes.h"

namespace sd::toolkit {

void RegisterToolkitTypes() {
    // Each part registers its own types here, one call per part.
    RegisterStateToolkitTypes();
    RegisterUtilityToolkitTypes();
}

}  // namespace sd::toolkit
