/*
 * Keeps a component's active mode as text and tells listeners when it changes. SetActiveMode
 * stores the name and passes it to Announce, which drops repeats; ConfigurationEventController
 * subscribes in Awake and turns an announced name into a scene event.
 */
#include "toolkit/camera/ComponentBaseConfiguration.h"

#include "platform/core/Log.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {

void ComponentBaseConfiguration::SetActiveMode(const std::string& mode) {
    activeMode_ = mode;
    Announce(activeMode_);
}

void ComponentBaseConfiguration::Announce(const std::string& mode) {
    if (announcedOnce_ && mode == announced_)
        return;
    // Recorded before the listeners run, so one that writes the same mode again returns at once
    // instead of recursing.
    announcedOnce_ = true;
    announced_ = mode;
    OnActiveModeSwitched.Invoke(mode);
}

Vec3 ComponentExampleConfiguration::operator[](const std::string& key) const {
    for (const Entry& e : Configurations)
        if (e.key == key)
            return e.value;
    return Vec3(0.0f);
}

void ConfigurationEventController::Awake() {
    ComponentBaseConfiguration* c = Configuration.Get();
    if (!c) {
        SetupError(*this, "ConfigurationEventController", "no Configuration");
        return;
    }
    // The listener holds a Ref rather than this, so a call arriving after the controller is gone
    // does nothing.
    Ref<ConfigurationEventController> self(this);
    listener_ = c->OnActiveModeSwitched.AddListener([self](std::string mode) {
        if (ConfigurationEventController* me = self.Get())
            me->OnModeSwitched(mode);
    });
}

void ConfigurationEventController::OnDestroy() {
    if (ComponentBaseConfiguration* c = Configuration.Get())
        c->OnActiveModeSwitched.RemoveListener(listener_);
}

void ConfigurationEventController::OnModeSwitched(const std::string& mode) {
    log::Info("Active mode = {}", mode);
    for (const ConfigurationEvent& e : ModeEvents) {
        if (e.name == mode) {
            e.Event.Invoke();
            return;
        }
    }
}

}  // namespace sd::toolkit
