/*
 * Gathers the toolkit's type registration into one call that runs the parts' own functions in a
 * fixed order, input first and avatar last. It keeps no state and leaves any guard against a
 * second run to the parts.
 */
#include "toolkit/ToolkitTypes.h"

#include "toolkit/avatar/AvatarTypes.h"
#include "toolkit/camera/CameraToolkitTypes.h"
#include "toolkit/controls/ControlsToolkitTypes.h"
#include "toolkit/input/InputToolkitTypes.h"
#include "toolkit/physics/PhysicsToolkitTypes.h"
#include "toolkit/ragdoll/RagdollToolkitTypes.h"
#include "toolkit/state/StateTypes.h"
#include "toolkit/utility/UtilityTypes.h"

namespace sd::toolkit {

void RegisterToolkitTypes() {
    // Each part registers its own types here, one call per part.
    RegisterInputToolkitTypes();
    RegisterControlsToolkitTypes();
    RegisterCameraToolkitTypes();
    RegisterPhysicsToolkitTypes();
    RegisterRagdollToolkitTypes();
    RegisterStateToolkitTypes();
    RegisterUtilityToolkitTypes();
    RegisterAvatarToolkitTypes();
}

}  // namespace sd::toolkit
