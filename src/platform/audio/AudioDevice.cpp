#include <SDL.h>

#include "platform/audio/detail/AudioDevice.h"
#include "platform/core/Log.h"

namespace sd::detail {
namespace {

bool TryOpen(AudioDevice& d) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&d.frequency, &format, &d.channels);
    d.bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * d.channels;
    const char* name = SDL_GetCurrentAudioDriver();
    d.driver = name ? name : "";
    // Enough voices for a busy scene, its music and the interface at once.
    Mix_AllocateChannels(32);
    return true;
}

}  // namespace

AudioDevice& AudioDevice::Get() {
    static AudioDevice d;
    return d;
}

bool AudioDevice::Ensure() {
    static bool tried = false;
    AudioDevice& d = Get();
    if (tried)
        return d.open;
    tried = true;
    Mix_Init(MIX_INIT_OGG);
    d.open = TryOpen(d);
    if (!d.open) {
        // No sound card (a server, a container): the dummy driver keeps the same timing.
        log::Warning("No audio device ({}); sound plays silently", SDL_GetError());
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        d.open = TryOpen(d);
        if (!d.open)
            log::Error("Audio could not start even without a device: {}", SDL_GetError());
    }
    if (d.open)
        log::Info("Audio on '{}' at {} Hz, {} channels", d.driver, d.frequency, d.channels);
    return d.open;
}

}  // namespace sd::detail
