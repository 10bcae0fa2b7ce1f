#pragma once
/// ManagerInputController: the scene's device settings. Its children form a tree
/// "Player<n>" / input name / device name, each device object carrying a template controller
/// whose settings are copied onto the matching controller of a player's rig. One per scene.
/// Main thread only.

#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd::toolkit {

class InputComponentController;

class ManagerInputController : public Behaviour {
public:
    /// The scene's manager, set at creation.
    static inline Ref<ManagerInputController> Instance;

    void Awake() override;
    void OnDestroy() override;

    /// Copies the settings of the template for (player, input, device) onto `target`; false
    /// when the tree has no such template or it is of another type (that one logs a line).
    bool ApplyInputConfiguration(InputComponentController& target, std::int32_t playerIndex,
                                 std::string_view inputName, std::string_view deviceName);
};

/// InputConfigurationController: on a camera rig, copies the scene's device settings onto
/// every active device controller at or below it, before the rig's first frame.
class InputConfigurationController : public Behaviour {
public:
    void Start() override;
};

}  // namespace sd::toolkit
