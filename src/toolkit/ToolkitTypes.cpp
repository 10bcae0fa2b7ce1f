#include "toolkit/ToolkitTypes.h"

#include "toolkit/physics/PhysicsToolkitTypes.h"
#include "toolkit/ragdoll/RagdollToolkitTypes.h"

namespace sd::toolkit {

void RegisterToolkitTypes() {
    // Each part registers its own types here, one call per part.
    RegisterPhysicsToolkitTypes();
    RegisterRagdollToolkitTypes();
}

}  // namespace sd::toolkit
