/*
 * Plays a one-shot on state entry through an audio source created on demand.
 */
#include "platform/anim/StateSound.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace sd {

void StateSound::OnStateEnter(Animator& animator, const AnimatorStateInfo& /*state*/) {
    if (!clip)
        return;
    // Mixer and group are copied only here, when a source is made.
    if (!source_) {
        source_ = animator.gameObject()->AddComponent<AudioSource>();
        source_->mixer = mixer;
        source_->outputGroup = outputGroup;
    }
    source_->PlayOneShot(clip, volume);
}

}  // namespace sd
