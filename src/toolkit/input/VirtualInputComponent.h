#pragma once
/// VirtualInputComponent: one named virtual input (a button, an axis or a 2D direction) that
/// device controllers write and avatars read, and VirtualInputRef, the counted handle through
/// which a hub, a controller and an avatar share one record. Main thread only.

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/math/Math.h"

namespace sd::toolkit {

/// What a virtual input carries.
enum class InputType { Button = 0, Axis = 1, Direction = 2 };

class VirtualInputComponent {
public:
    InputType Type = InputType::Button;
    /// Used when Type is Direction; x right, y up.
    Vec2 Direction{0.0f};
    /// Used when Type is Axis.
    float Axis = 0.0f;
    /// Fired when the button goes down / comes up.
    Event<> OnPress;
    Event<> OnRelease;
    /// Stored with the scene; nothing reads it.
    bool IsPressed = false;
    /// The button's current state.
    bool lastIsPressed = false;

    bool isPressed() const { return lastIsPressed; }
    /// Fires OnPress or OnRelease when the state changes, then stores it; the same value
    /// again fires nothing.
    void SetIsPressed(bool pressed);
};

/// A counted handle to a VirtualInputComponent; never empty. Copying a handle shares the
/// record; copying an object through the registry gives the copy a record of its own.
class VirtualInputRef {
public:
    VirtualInputRef() : record_(std::make_shared<VirtualInputComponent>()) {}
    VirtualInputComponent* operator->() const { return record_.get(); }
    VirtualInputComponent& operator*() const { return *record_; }
    VirtualInputComponent* get() const { return record_.get(); }
    /// Replaces the handle with a fresh record (the registry's copy does this).
    void Renew() { record_ = std::make_shared<VirtualInputComponent>(); }
    friend bool operator==(const VirtualInputRef& a, const VirtualInputRef& b) {
        return a.record_ == b.record_;
    }

private:
    std::shared_ptr<VirtualInputComponent> record_;
};

/// One named input of an avatar.
struct InputEntry {
    std::string key;
    VirtualInputRef value;
};

}  // namespace sd::toolkit
