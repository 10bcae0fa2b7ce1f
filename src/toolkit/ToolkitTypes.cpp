#include "toolkit/ToolkitTypes.h"

#include "toolkit/physics/PhysicsToolkitTypes.h"

namespace sd::toolkit {

void RegisterToolkitTypes() {
    // Each part registers its own types here, one call per part.
    RegisterPhysicsToolkitTypes();
}

}  // namespace sd::toolkit
