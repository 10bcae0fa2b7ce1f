#pragma once
/// InputTransferController: forwards the inputs two avatars share from one to the other every
/// frame (a wingman flying as the leader flies). Disabled while it has no partner; a destroyed
/// partner stops it. Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "toolkit/input/VirtualInputComponent.h"

namespace sd::toolkit {

class AvatarOverallInput;

class InputTransferController : public Behaviour {
public:
    /// Which way the inputs flow: this avatar's into the partner's, or the partner's into this.
    enum class TransferMode { Send = 0, Receive = 1 };

    /// The partner avatar; set it through SetOtherAvatar at run time.
    Ref<AvatarOverallInput> OtherAvatar;
    TransferMode mode = TransferMode::Send;
    /// Found at creation: the avatar on the same object.
    Ref<AvatarOverallInput> thisAvatar;
    /// The names both avatars have, in this avatar's order (set with a partner).
    std::vector<std::string> ConnectedInputs;

    AvatarOverallInput* otherAvatar() const { return OtherAvatar.Get(); }
    /// Releases the old receiving side, takes the new partner and connects the shared names.
    void SetOtherAvatar(AvatarOverallInput* avatar);

    void Awake() override;
    void Update() override;

private:
    void Connect();
    // Sending and receiving records of each connected name, resolved once per partner.
    std::vector<std::pair<VirtualInputRef, VirtualInputRef>> links_;
};

}  // namespace sd::toolkit
