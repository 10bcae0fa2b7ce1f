/*
 * Shows three on/off settings and reports each through its own event. A setter switches its
 * picture pair first and then fires, and Awake sends the saved values down that same path before
 * it closes the panel.
 */
#include "flow/SettingsUI.h"

#include "persistence/SLS.h"
#include "platform/haptics/Haptics.h"

namespace sd::flow {
namespace {
void Show(const Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.Get())
        g->SetActive(shown);
}

// Short lists are accepted: with one entry just the off picture is switched, and an empty list
// changes nothing.
void ShowPair(const std::vector<Ref<GameObject>>& pair, bool on) {
    if (pair.size() > 1)
        Show(pair[1], on);
    if (!pair.empty())
        Show(pair[0], !on);
}
}  // namespace

void SettingsUI::Awake() {
    const persistence::SData& d = persistence::SLS::Data();
    SetMusic(d.MusicActive.Value());
    SetOtherSound(d.OtherSoundActive.Value());
    SetVibro(d.VibroActive.Value());
    SetActiveSettings(false);
}

void SettingsUI::SetMusic(bool on) {
    ShowPair(Music, on);
    OnMusicChange.Invoke(on);
}

void SettingsUI::SetOtherSound(bool on) {
    ShowPair(OtherSound, on);
    OnOtherSoundChange.Invoke(on);
}

void SettingsUI::SetVibro(bool on) {
    ShowPair(Vibro, on);
    OnVibroChange.Invoke(on);
}

void SettingsUI::SetActiveSettings(bool open) {
    settingsActive = open;
    Show(musicRoot, open);
    Show(otherSoundRoot, open);
    Show(vibroRoot, open);
    Show(backGround, open);
}

void SettingsUI::ToggleSettings() {
    // The new state is derived from settingsActive, which SetActiveSettings alone writes here.
    SetActiveSettings(!settingsActive);
}

void SettingsUI::VibroExample() {
    Haptics::Instance().LightImpact();
}

}  // namespace sd::flow
