/*
 * Plays a list of clips through one audio source and switches the mixer's two channels. `Awake`
 * finds the source and makes the list and the source's own clip agree; after that `Play` and the
 * looping check in `FixedUpdate` both advance through `NextClip` and restart the source. The
 * static half is independent of any one helper: it stores a setting in the save record, then
 * applies it to the mixer held by the live `MainScript`.
 */
#include "flow/AudioHelper.h"

#include "flow/MainScript.h"
#include "persistence/SLS.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/math/Math.h"

namespace sd::flow {
namespace {
using persistence::SLS;

// Without a live `MainScript` or a mixer this does nothing, but the callers have already stored
// the setting by then.
void SetLevel(const char* channel, float decibels) {
    MainScript* main = MainScript::Instance.Get();
    if (main && main->Mixer)
        main->Mixer->SetFloat(channel, decibels);
}
}  // namespace

void AudioHelper::Awake() {
    audioSource = Ref<AudioSource>(GetComponent<AudioSource>());
    AudioSource* source = audioSource.Get();
    if (!source) {
        log::Error("AudioHelper on '{}' has no AudioSource beside it; it stays silent",
                   gameObject()->Path());
        return;
    }
    if (audioClips.empty()) {
        if (!source->clip) {
            log::Error("No audio clips in AudioHelper and AudioSource!");
            return;
        }
        // `Play` and `NextClip` look only at the list, so a clip set on the source alone is copied
        // in as its single entry.
        audioClips.push_back(source->clip);
    }
    if (!source->clip)
        source->clip = audioClips[0];
}

void AudioHelper::Start() {
    if (AudioSource* source = audioSource.Get(); source && source->playOnAwake)
        source->Play();
}

void AudioHelper::FixedUpdate() {
    AudioSource* source = audioSource.Get();
    if (!loop || !source || !source->clip || audioClips.empty())
        return;
    // Polled once per physics step, so the next clip can start up to a step after the last one
    // ended.
    if (source->time() >= source->clip->length) {
        NextClip();
        source->Play();
    }
}

void AudioHelper::Play() {
    AudioSource* source = audioSource.Get();
    if (!source || audioClips.empty())
        return;
    NextClip();
    source->Play();
}

void AudioHelper::NextClip() {
    const auto count = static_cast<std::int32_t>(audioClips.size());
    if (count == 0)
        return;
    if (clipsCycleType == ClipsCycleType::Random) {
        // Nothing excludes the clip just played, so the same one may come twice running.
        currentIndex = Random::Range(0, count);
    } else {
        // The index moves before it is used: with three clips and the initial 0, successive calls
        // choose 1, 2, 0.
        currentIndex = currentIndex + 1;
        // The index is public and the list can change size, so any value out of range, not just
        // one past the end, returns to the first clip.
        if (currentIndex >= count || currentIndex < 0)
            currentIndex = 0;
    }
    if (AudioSource* source = audioSource.Get())
        source->clip = audioClips[static_cast<std::size_t>(currentIndex)];
}

void AudioHelper::SetMusicActive(bool on) {
    SLS::Data().MusicActive.Value(on);
    SetLevel("Music", on ? MaxMusicVolume : AudioMixer::kSilentDb);
}

void AudioHelper::SetOtherSoundActive(bool on) {
    SLS::Data().OtherSoundActive.Value(on);
    SetLevel("Other", on ? MaxOtherSoundVolume : AudioMixer::kSilentDb);
}

void AudioHelper::SetAllSoundActive(bool on) {
    SetMusicActive(on);
    SetOtherSoundActive(on);
}

void AudioHelper::ReadLevels(AudioMixer& mixer) {
    // Each channel is paired with the address of its static level, which the setters above use
    // when switching on. Until this has run those levels are still 0, and "on" would mean 0 dB.
    for (auto [channel, level] :
         {std::pair{"Music", &MaxMusicVolume}, std::pair{"Other", &MaxOtherSoundVolume}}) {
        if (!mixer.GetDesignedFloat(channel, *level))
            log::Error("Mixer {} has no exposed level \"{}\"; that setting changes no sound",
                       mixer.name, channel);
    }
}

}  // namespace sd::flow
