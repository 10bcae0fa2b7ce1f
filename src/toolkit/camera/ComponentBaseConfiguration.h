#pragma once
/// Mode-keyed configurations: a component holding a list of (key, value) entries, one of which
/// is the active mode. Writing the active mode announces the mode it ends on to
/// OnActiveModeSwitched, once per change. Main thread only.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"

namespace sd::toolkit {

class ComponentBaseConfiguration : public Behaviour {
public:
    /// One entry of a configuration list.
    template <typename T>
    struct ConfigurationBase {
        std::string key;
        T value{};
    };

    /// Fired with the resulting mode after a write that changes it (the first write always).
    Event<std::string> OnActiveModeSwitched;
    /// The active mode's key.
    std::string ActiveMode;

    virtual std::string activeMode() const { return activeMode_; }
    /// The base stores the text; configurations with entries choose among them.
    virtual void SetActiveMode(const std::string& mode);

protected:
    /// Raises OnActiveModeSwitched when `mode` differs from the last one announced.
    void Announce(const std::string& mode);

    std::string activeMode_;

private:
    std::string announced_;
    bool announcedOnce_ = false;
};

/// An example configuration of 3-vectors by key; an unknown key gives zero.
class ComponentExampleConfiguration : public ComponentBaseConfiguration {
public:
    using Entry = ConfigurationBase<Vec3>;
    std::vector<Entry> Configurations;

    Vec3 operator[](const std::string& key) const;
};

/// Fires a scene event when a configuration switches to its mode, and logs the switch.
class ConfigurationEventController : public Behaviour {
public:
    struct ConfigurationEvent {
        std::string name;
        sd::Event<> Event;
    };

    Ref<ComponentBaseConfiguration> Configuration;
    std::vector<ConfigurationEvent> ModeEvents;

    void Awake() override;
    void OnDestroy() override;
    /// Logs "Active mode = <mode>" and fires the first matching entry's event.
    void OnModeSwitched(const std::string& mode);

private:
    ListenerId listener_ = 0;
};

}  // namespace sd::toolkit
