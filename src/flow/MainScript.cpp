/*
 * Boots the run: Awake starts analytics and the scene flow, and Start then pushes the saved sound
 * and vibration settings to the audio and haptics helpers, through the same setters that later
 * changes use.
 */
#include "flow/MainScript.h"

#include "flow/AnalyticsHelper.h"
#include "flow/AudioHelper.h"
#include "flow/SceneLoader.h"
#include "persistence/SLS.h"
#include "platform/audio/AudioMixer.h"
#include "platform/haptics/Haptics.h"

namespace sd::flow {

MainScript::MainScript() {
    Instance = Ref<MainScript>(this);
}

void MainScript::Awake() {
    AnalyticsHelper::Init();
    SceneLoader::GameStart();
}

void MainScript::Start() {
    if (Mixer)
        AudioHelper::ReadLevels(*Mixer);
    const persistence::SData& d = persistence::SLS::Data();
    AudioHelper::SetMusicActive(d.MusicActive.Value());
    AudioHelper::SetOtherSoundActive(d.OtherSoundActive.Value());
    SetVibroActive(d.VibroActive.Value());
}

void MainScript::SetMusicActive(bool on) {
    AudioHelper::SetMusicActive(on);
}

void MainScript::SetOtherSoundActive(bool on) {
    AudioHelper::SetOtherSoundActive(on);
}

void MainScript::SetAllSoundActive(bool on) {
    AudioHelper::SetAllSoundActive(on);
}

void MainScript::SetVibroActive(bool on) {
    // Start calls this with the stored value, so launch writes the same value back before it sets
    // the haptics switch.
    persistence::SLS::Data().VibroActive.Value(on);
    Haptics::Instance().SetEnabled(on);
}

}  // namespace sd::flow
