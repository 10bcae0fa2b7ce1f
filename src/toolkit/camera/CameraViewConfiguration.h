#pragma once
/// CameraViewConfiguration: an avatar's camera modes ("Orbit", "Close", "Cockpit"...), each a
/// CameraConfiguration saying what the camera orbits, how its axes are found, how far back
/// it stands, how it follows and how wide it sees. Some modes form a cycle that buttons step
/// through. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Math.h"
#include "toolkit/camera/ComponentBaseConfiguration.h"

namespace sd {
class Transform;
}

namespace sd::toolkit {

class CameraViewController;

/// One camera mode.
struct CameraConfiguration {
    enum class UpAxisSource {
        GlobalUp = 0,
        NegativeConstantForce = 1,
        AvatarUp = 2,
        NegativePhysicsGravity = 3,
        OriginUp = 4
    };
    enum class ForwardAxisSource {
        GlobalForward = 0,
        TrackParentDelta = 1,
        AvatarForward = 2,
        AvatarParentForward = 3,
        OriginForward = 4
    };
    enum class AutofollowMode { None = 0, AvatarVelocity = 1, ZeroRotation = 2 };

    /// The mode takes part in cycling.
    bool IsInSelectionCycle = false;
    /// The pivot the camera orbits and looks from.
    Ref<Transform> Origin;
    UpAxisSource OriginUpSource = UpAxisSource::GlobalUp;
    ForwardAxisSource OriginForwardSource = ForwardAxisSource::GlobalForward;
    /// Share of the way the pivot frame turns to its target per frame (1: at once).
    float OriginSlerp = 1.0f;
    /// Camera distance behind the pivot, metres.
    float Distance = 0.0f;
    /// Longest distance probed for the look point, metres.
    float FocusDistance = 50.0f;
    /// Per-frame easing when the camera moves back out.
    float DistanceLerp = 0.0f;
    AutofollowMode Autofollow = AutofollowMode::None;
    float AutofollowLerp = 0.0f;
    /// Seconds without view input before auto-follow starts.
    float AutofollowTimeout = 3.0f;
    /// Yaw and pitch limits (min, max), degrees.
    Vec2 XLimit{-180.0f, 180.0f};
    Vec2 YLimit{-70.0f, 70.0f};
    /// Target field of view, degrees, and its per-frame easing.
    float FOV = 0.0f;
    float FOVLerp = 0.0f;
};

class CameraViewConfiguration : public ComponentBaseConfiguration {
public:
    using Entry = ConfigurationBase<CameraConfiguration>;
    /// The modes, in cycle order.
    std::vector<Entry> Configurations;
    /// The view controller below, found at each write.
    Ref<CameraViewController> camController;
    /// Index of the cycle's current entry.
    std::int32_t cycleActiveMode = 0;

    std::string activeMode() const override { return ActiveMode; }
    /// Switches to the named mode; an unknown name keeps the current one (or takes the first
    /// when the current one names nothing either). Needs a view controller below.
    void SetActiveMode(const std::string& mode) override;
    /// Steps the cycle forward or back to the next mode in it.
    void SelectInCycle(bool scrollForward);
    void SelectNext() { SelectInCycle(true); }
    void SelectPrevious() { SelectInCycle(false); }
    /// Goes back to the cycle's mode after a mode set from outside it.
    void ReturnToCycle();
    /// The configuration of the first entry with this key, or null.
    const CameraConfiguration* Find(const std::string& key) const;
};

}  // namespace sd::toolkit
