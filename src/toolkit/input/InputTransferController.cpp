#include "toolkit/input/InputTransferController.h"

#include "platform/core/GameObject.h"
#include "toolkit/input/AvatarOverallInput.h"

namespace sd::toolkit {

void InputTransferController::Awake() {
    thisAvatar = Ref<AvatarOverallInput>(GetComponent<AvatarOverallInput>());
    // The partner named in the scene joins as if set at run time.
    AvatarOverallInput* fromScene = OtherAvatar.Get();
    OtherAvatar.Reset();
    SetEnabled(false);
    SetOtherAvatar(fromScene);
}

void InputTransferController::SetOtherAvatar(AvatarOverallInput* avatar) {
    // A partner destroyed since it was set reads as none but still holds its connections.
    if (avatar == OtherAvatar.Get() && (avatar || links_.empty()))
        return;
    // The receiving side lets go, so a button held through the old partner is released.
    auto links = std::move(links_);
    links_.clear();
    for (auto& [send, receive] : links) {
        receive->Axis = 0.0f;
        receive->Direction = Vec2(0.0f);
        receive->SetIsPressed(false);
    }
    OtherAvatar = Ref<AvatarOverallInput>(avatar);
    const bool on = avatar && avatar != thisAvatar.Get();
    SetEnabled(on);
    if (on)
        Connect();
}

void InputTransferController::Connect() {
    ConnectedInputs.clear();
    AvatarOverallInput* self = thisAvatar.Get();
    AvatarOverallInput* other = OtherAvatar.Get();
    if (!self || !other)
        return;
    const auto& mine = self->inputs();
    const auto& theirs = other->inputs();
    // In this avatar's order: the scene list, first of a repeated name only.
    for (const InputEntry& e : self->Inputs) {
        auto a = mine.find(e.key);
        if (a == mine.end() || !(a->second == e.value))
            continue;
        auto b = theirs.find(e.key);
        if (b == theirs.end())
            continue;
        ConnectedInputs.push_back(e.key);
        if (mode == TransferMode::Send)
            links_.emplace_back(a->second, b->second);
        else
            links_.emplace_back(b->second, a->second);
    }
}

void InputTransferController::Update() {
    if (!OtherAvatar || !thisAvatar) {
        // A partner destroyed mid-flight: its records are released and nothing more flows.
        SetOtherAvatar(nullptr);
        SetEnabled(false);
        return;
    }
    for (auto& [send, receive] : links_) {
        switch (receive->Type) {
            case InputType::Button:
                receive->SetIsPressed(send->isPressed());
                break;
            case InputType::Direction:
                receive->Direction = send->Direction;
                break;
            case InputType::Axis:
                receive->Axis = send->Axis;
                break;
        }
    }
}

}  // namespace sd::toolkit
