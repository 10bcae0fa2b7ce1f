/*
 * Copies device settings from a per-player tree in the scene onto a rig's controllers.
 * InputConfigurationController takes each controller below it, forms a lookup from the names of
 * its parent and its own object, and asks the manager, which follows the same names down its own
 * children to a template. The static Instance links the two, so the manager's Awake must come
 * before the rig's Start, or nothing is copied.
 */
#include "toolkit/input/ManagerInputController.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "toolkit/camera/PlayerCameraController.h"
#include "toolkit/input/InputComponentController.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {
namespace {

// Searches direct children only and returns the first match. A null parent gives null, so lookups
// can be chained and checked once at the end.
Transform* ChildNamed(Transform* parent, std::string_view name) {
    if (!parent)
        return nullptr;
    for (const auto& child : parent->ChildObjects())
        if (child->name == name)
            return child->transform();
    return nullptr;
}

}  // namespace

void ManagerInputController::Awake() {
    Instance = Ref<ManagerInputController>(this);
}

void ManagerInputController::OnDestroy() {
    // A later manager's Awake takes over Instance; this check keeps the earlier one's destruction
    // from clearing it.
    if (Instance.Get() == this)
        Instance.Reset();
}

bool ManagerInputController::ApplyInputConfiguration(InputComponentController& target,
                                                     std::int32_t playerIndex,
                                                     std::string_view inputName,
                                                     std::string_view deviceName) {
    // Player 1, input "Move" and device "Gamepad" lead to Player1/Move/Gamepad; the index is used
    // as it is, with no offset.
    Transform* player = ChildNamed(transform(), "Player" + std::to_string(playerIndex));
    Transform* input = ChildNamed(player, inputName);
    Transform* device = ChildNamed(input, deviceName);
    if (!device)
        return false;
    InputComponentController* tmpl = device->gameObject()->GetComponent<InputComponentController>();
    if (!tmpl)
        return false;
    const TypeInfo* from = tmpl->GetTypeInfo();
    const TypeInfo* to = target.GetTypeInfo();
    // The types must be identical; a derived type does not match its base. The null test comes
    // first because two unregistered types would otherwise compare equal.
    if (!from || from != to) {
        // Copying a stick's settings onto a key pair would leave half the fields unset.
        log::Error(
            "Input config type mismatch! playerIndex = {} input name = {} device name = {} "
            "template = {} target = {}",
            playerIndex, inputName, deviceName, from ? from->name : "(unregistered)",
            to ? to->name : "(unregistered)");
        return false;
    }
    // Copying a controller onto itself would renew its VirtualInput record before reading it,
    // losing the values.
    if (tmpl == &target)
        return true;
    // Only registered fields are copied, so a setting missing from the type's registration stays
    // as it was on the target.
    CopyFields(to->fromObject(&target), from->fromObject(tmpl), *to, CopyContext{});
    return true;
}

void InputConfigurationController::Start() {
    auto* rig = gameObject()->GetComponentInParent<PlayerCameraController>(true);
    if (!rig) {
        SetupError(*this, "InputConfigurationController", "no PlayerCameraController above it");
        return;
    }
    ManagerInputController* manager = ManagerInputController::Instance.Get();
    if (!manager) {
        SetupError(*this, "InputConfigurationController", "no ManagerInputController in the scene");
        return;
    }
    const std::int32_t player = rig->PlayerIndex;
    for (auto* controller : gameObject()->GetComponentsInChildren<InputComponentController>()) {
        // Taken before the copy and tested after it, so a controller destroyed in between gives no
        // warning. The names are copied into strings for the same reason.
        Ref<InputComponentController> alive(controller);
        Transform* parent = controller->transform()->parent();
        const std::string inputName = parent ? parent->gameObject()->name : std::string();
        const std::string deviceName = controller->gameObject()->name;
        // A missing Touchscreen template is accepted silently. For other devices a type mismatch
        // also returns false, so it logs this warning after its own error.
        if (!manager->ApplyInputConfiguration(*controller, player, inputName, deviceName) &&
            deviceName != "Touchscreen" && alive) {
            log::Warning(
                "Input config not found! playerIndex = {} input name = {} device name = {}", player,
                inputName, deviceName);
        }
    }
}

}  // namespace sd::toolkit
