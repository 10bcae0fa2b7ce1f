#pragma once
/// StateSound: a state behaviour that plays a clip once each time its animator enters the state
/// (a swing's whoosh on an attack state). The sound comes from an audio source of its own on
/// the animator's object, made the first time it plays and routed to `outputGroup` of `mixer`
/// so the game's sound switch reaches it:
///
///     {"type": "StateSound", "fields": {"clip": "sfx/saber_swing_1.wav", "volume": 0.8,
///                                       "mixer": "audio/GameMixer.json", "outputGroup": "Other"}}
///
/// No clip: silent. Main thread only.

#include <memory>
#include <string>

#include "platform/anim/StateBehaviour.h"
#include "platform/core/Ref.h"

namespace sd {

class AudioClip;
class AudioMixer;
class AudioSource;

class StateSound : public StateBehaviour {
public:
    std::shared_ptr<AudioClip> clip;
    /// Loudness 0..1 of the one-shot.
    float volume = 1.0f;
    std::shared_ptr<AudioMixer> mixer;
    std::string outputGroup;

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;

private:
    Ref<AudioSource> source_;
};

}  // namespace sd
