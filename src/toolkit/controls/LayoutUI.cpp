/*
 * Carries a change of input device from the hubs to the screen. A hub's OnInputModeChanged reaches
 * LayoutSwitchUI, which turns the hub's mode into one of three layout events; MechanicalPromptsUI
 * listens to the gamepad and the keyboard-and-mouse events and rewrites its label from the
 * controllers found under each post-processor. The touch event has no prompt listener here, so the
 * last text stays in the label. ConstraintRectUI stands apart from this chain and copies its
 * source rectangle at each Update.
 */
#include "toolkit/controls/LayoutUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "toolkit/controls/MechanicalControllers.h"
#include "toolkit/input/InputHubController.h"
#include "toolkit/input/InputPostprocessController.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {

void LayoutSwitchUI::Start() {
    // The hubs' present modes are not read here, so the touch layout stays until one of them
    // reports a change.
    OnTouchscreenInput.Invoke();
    for (InputHubController* hub :
         gameObject()->GetComponentsInChildren<InputHubController>(true)) {
        // The listener holds Refs instead of raw pointers and checks both when it fires, because
        // the hub and this component can be destroyed independently of each other.
        Ref<InputHubController> ref(hub);
        Ref<LayoutSwitchUI> self(this);
        ListenerId id = hub->OnInputModeChanged.AddListener([self, ref] {
            LayoutSwitchUI* ui = self.Get();
            InputHubController* h = ref.Get();
            if (!ui || !h)
                return;
            switch (h->InputMode) {
                // A hub with no device in use gets the keyboard-and-mouse layout as well.
                case InputHubController::Mode::None:
                case InputHubController::Mode::Keyboard:
                case InputHubController::Mode::Mouse:
                    ui->OnKeyboardMouseInput.Invoke();
                    break;
                case InputHubController::Mode::Gamepad:
                    ui->OnGamepadInput.Invoke();
                    break;
                case InputHubController::Mode::Touchscreen:
                    ui->OnTouchscreenInput.Invoke();
                    break;
            }
        });
        // The id is kept beside its hub because OnDestroy needs the pair to remove the right
        // listener.
        listening_.emplace_back(ref, id);
    }
}

void LayoutSwitchUI::OnDestroy() {
    // A hub that has already gone yields null and is skipped; there is no event left to leave.
    for (auto& [hub, id] : listening_)
        if (InputHubController* h = hub.Get())
            h->OnInputModeChanged.RemoveListener(id);
    listening_.clear();
}

void MechanicalPromptsUI::Awake() {
    label = Ref<Text>(GetComponent<Text>());
    layout_ = Ref<LayoutSwitchUI>(gameObject()->GetComponentInParent<LayoutSwitchUI>(true));
    // A list given by the scene is used as it is. Otherwise the search starts at the layout's
    // object, so post-processors in other branches of the layout are found too; with no layout it
    // covers just this object and what lies below.
    if (postprocessors.empty()) {
        GameObject* root = layout_ ? layout_->gameObject() : gameObject();
        for (auto* p : root->GetComponentsInChildren<InputPostprocessController>(true))
            postprocessors.emplace_back(p);
    }
    if (LayoutSwitchUI* layout = layout_.Get()) {
        Ref<MechanicalPromptsUI> self(this);
        onPad_ = layout->OnGamepadInput.AddListener([self] {
            if (MechanicalPromptsUI* p = self.Get())
                p->UpdatePrompts({"Gamepad"});
        });
        onKeys_ = layout->OnKeyboardMouseInput.AddListener([self] {
            if (MechanicalPromptsUI* p = self.Get())
                p->UpdatePrompts({"Keyboard", "Mouse"});
        });
    } else {
        // Without a layout no device change arrives, so the label changes only if something calls
        // UpdatePrompts directly.
        SetupError(*this, "MechanicalPromptsUI", "no LayoutSwitchUI above it");
    }
}

void MechanicalPromptsUI::OnDestroy() {
    // When Awake found no layout the ids are still 0, and this check keeps them from being used.
    if (LayoutSwitchUI* layout = layout_.Get()) {
        layout->OnGamepadInput.RemoveListener(onPad_);
        layout->OnKeyboardMouseInput.RemoveListener(onKeys_);
    }
}

// Looks under each post-processor for a direct child named after each device and words the
// controller on it. For an input "Fire" with button "F" under "Keyboard" and "MouseLeft" under
// "Mouse", the devices {"Keyboard", "Mouse"} give "Fire = F MouseLeft". Bindings follow the order
// of deviceNames.
std::string MechanicalPromptsUI::PromptText(const std::vector<std::string>& deviceNames) const {
    std::string text;
    for (const auto& ref : postprocessors) {
        InputPostprocessController* p = ref.Get();
        if (!p)
            continue;
        // The line is started before any binding is known, so an input with none for these devices
        // still shows as "Fire =".
        std::string line = p->AvatarInputName + " =";
        for (const std::string& device : deviceNames) {
            Transform* child = nullptr;
            for (const auto& c : p->transform()->ChildObjects())
                if (c->name == device) {
                    // The first child of that name wins; later ones with the same name are
                    // ignored.
                    child = c->transform();
                    break;
                }
            if (!child)
                continue;
            auto* controller = child->gameObject()->GetComponent<InputComponentController>();
            if (!controller)
                continue;
            // The exact class decides the wording: a derived controller says nothing.
            const std::type_info& type = typeid(*controller);
            if (type == typeid(MechanicalButtonController)) {
                auto* b = static_cast<MechanicalButtonController*>(controller);
                if (!b->Name.empty())
                    line += " " + b->Name;
            } else if (type == typeid(MechanicalAxisController)) {
                auto* a = static_cast<MechanicalAxisController*>(controller);
                // The same name on both sides means one signed axis and is written once, as "Mouse
                // X"; two keys are written as "A/D". A half-filled pair is left out, matching
                // GetAxis, which reads it as 0.
                if (!a->NegativeName.empty() && !a->PositiveName.empty())
                    line += a->NegativeName == a->PositiveName
                                ? " " + a->PositiveName
                                : " " + a->NegativeName + "/" + a->PositiveName;
            } else if (type == typeid(MechanicalDirection2DController)) {
                auto* d = static_cast<MechanicalDirection2DController*>(controller);
                // Stricter than the controller itself, which still reads one complete half: the
                // prompt needs all four names. Keys give "A/D/S/W" and a mouse gives "Mouse
                // X/Mouse Y".
                if (!d->HorizontalNegativeName.empty() && !d->HorizontalPositiveName.empty() &&
                    !d->VerticalNegativeName.empty() && !d->VerticalPositiveName.empty()) {
                    line += " ";
                    line += d->HorizontalNegativeName == d->HorizontalPositiveName
                                ? d->HorizontalPositiveName + "/"
                                : d->HorizontalNegativeName + "/" + d->HorizontalPositiveName + "/";
                    line += d->VerticalNegativeName == d->VerticalPositiveName
                                ? d->VerticalPositiveName
                                : d->VerticalNegativeName + "/" + d->VerticalPositiveName;
                }
            }
        }
        text += line + "\n";
    }
    return text;
}

void MechanicalPromptsUI::UpdatePrompts(const std::vector<std::string>& deviceNames) {
    // Having nothing to list leaves the label's text alone, and because this comes before the
    // label check, no setup error is reported for it.
    if (postprocessors.empty())
        return;
    Text* t = label.Get();
    if (!t) {
        SetupError(*this, "MechanicalPromptsUI", "no Text beside it");
        return;
    }
    t->text = PromptText(deviceNames);
}

void ConstraintRectUI::Awake() {
    target = Ref<RectTransform>(GetComponent<RectTransform>());
}

void ConstraintRectUI::Update() {
    RectTransform* from = Source.Get();
    RectTransform* to = target.Get();
    // If either rectangle is missing, this one keeps its last placement.
    if (!from || !to)
        return;
    // These values are relative to each rectangle's own parent, so the two coincide on screen only
    // when their parents are laid out alike.
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->sizeDelta = from->sizeDelta;
    to->anchoredPosition = from->anchoredPosition;
    // Depth and turn ride on the transform; the rectangle's fields carry only x and y.
    Transform* tt = to->transform();
    Transform* ft = from->transform();
    // Read after the anchored position is written, and only z is replaced, so x and y are written
    // back as the transform reports them.
    Vec3 p = tt->localPosition();
    p.z = ft->localPosition().z;
    tt->SetLocalPosition(p);
    tt->SetLocalRotation(ft->localRotation());
}

}  // namespace sd::toolkit
