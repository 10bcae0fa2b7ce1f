#pragma once
/// ObjectTeleportController marks a teleport destination; ObjectTeleportableController
/// moves its object to its start pose, the last destination it touched, or a random one.
/// Main thread only.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd::toolkit {

/// A teleport destination: an object carrying it can be touched and jumped to.
class ObjectTeleportController : public Behaviour {};

/// Where Teleport goes.
enum class TeleportMode : int {
    InitialPosition = 0,
    ActiveTeleport = 1,
    Random = 2,
};

class ObjectTeleportableController : public Behaviour {
public:
    TeleportMode Mode = TeleportMode::InitialPosition;
    /// Destinations for `Random`.
    std::vector<Ref<Transform>> Teleports;
    /// The last destination touched; may be empty.
    Ref<Transform> activeTeleport;
    /// After every jump.
    Event<> OnTeleport;
    /// The pose at creation, world.
    Vec3 InitialPosition{0.0f};
    Quat InitialRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    /// Jumps to the target of `Mode` (the start pose when that has none).
    void Teleport();
};

}  // namespace sd::toolkit
