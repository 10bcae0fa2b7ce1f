#pragma once
/// The layout's own user-interface pieces: LayoutSwitchUI shows the keyboard-and-mouse, pad
/// or touch layout for the device in use, MechanicalPromptsUI writes the bindings of the
/// device in use as text lines, ConstraintRectUI makes one rectangle follow another.
/// Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace sd {
class RectTransform;
class Text;
}  // namespace sd

namespace sd::toolkit {

class InputHubController;
class InputPostprocessController;

class LayoutSwitchUI : public Behaviour {
public:
    Event<> OnKeyboardMouseInput;
    Event<> OnGamepadInput;
    Event<> OnTouchscreenInput;

    /// Shows the touch layout, then follows every hub at or below it.
    void Start() override;
    void OnDestroy() override;

private:
    std::vector<std::pair<Ref<InputHubController>, ListenerId>> listening_;
};

class MechanicalPromptsUI : public Behaviour {
public:
    /// Whose bindings are written (found at creation when the scene gives none).
    std::vector<Ref<InputPostprocessController>> postprocessors;
    /// The text label on the same object.
    Ref<Text> label;

    void Awake() override;
    void OnDestroy() override;
    /// Replaces the label with one line per post-processor: "<input> = <bindings>".
    void UpdatePrompts(const std::vector<std::string>& deviceNames);
    /// The lines UpdatePrompts would show.
    std::string PromptText(const std::vector<std::string>& deviceNames) const;

private:
    Ref<LayoutSwitchUI> layout_;
    ListenerId onPad_ = 0;
    ListenerId onKeys_ = 0;
};

class ConstraintRectUI : public Behaviour {
public:
    /// The rectangle to follow.
    Ref<RectTransform> Source;
    /// Its own rectangle (found at creation).
    Ref<RectTransform> target;

    void Awake() override;
    void Update() override;
};

}  // namespace sd::toolkit
