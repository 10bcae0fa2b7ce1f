/*
 * Hands each live audio source the frame's unscaled time, going through a copied list of Refs that
 * are tested before use.
 */
#include "platform/audio/AudioSystem.h"

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"

namespace sd {

void AudioSystem::OnInput() {
    std::vector<Ref<AudioSource>> sources(AudioSource::All().begin(), AudioSource::All().end());
    for (const Ref<AudioSource>& s : sources)
        if (s)
            s->Advance(Time::unscaledDeltaTime);
}

}  // namespace sd
