#pragma once
/// SettingsUI: the settings panel with its music, other-sounds and vibration toggles. The
/// panel changes neither the save record nor the mixer: each toggle shows its state and
/// fires its change event, which the scene binds to MainScript's setter of the same
/// setting. Main thread only.

#include <vector>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace sd::flow {

class SettingsUI : public Behaviour {
public:
    /// Fired with the new state after each toggle.
    Event<bool> OnMusicChange;
    Event<bool> OnOtherSoundChange;
    Event<bool> OnVibroChange;
    /// Shown while the panel is open: the backdrop and the three toggle rows.
    Ref<GameObject> backGround;
    Ref<GameObject> musicRoot;
    Ref<GameObject> otherSoundRoot;
    Ref<GameObject> vibroRoot;
    /// Per setting, element 0 shows while it is off and element 1 while it is on.
    std::vector<Ref<GameObject>> Music;
    std::vector<Ref<GameObject>> OtherSound;
    std::vector<Ref<GameObject>> Vibro;
    /// The panel is open.
    bool settingsActive = false;

    void SetMusic(bool on);
    void SetOtherSound(bool on);
    void SetVibro(bool on);
    /// Opens or closes the panel.
    void SetActiveSettings(bool open);
    void ToggleSettings();
    /// One light pulse, so the player feels what vibration on means (none while it is off).
    void VibroExample();

    /// Shows the saved settings (firing the change events, which applies them again) and
    /// starts closed.
    void Awake() override;
};

}  // namespace sd::flow
