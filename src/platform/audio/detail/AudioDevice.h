#pragma once
/// The SDL_mixer side of audio, seen only by this folder's .cpp files. Main thread only.

#include <SDL_mixer.h>

#include <map>
#include <string>

namespace sd::detail {

/// Decoded samples of one clip in the device's format, and copies of it replayed at other
/// pitches (SDL_mixer has no pitch of its own, so a pitched sound is a resampled chunk).
struct AudioClipData {
    Mix_Chunk* chunk = nullptr;
    /// Pitch in thousandths -> resampled chunk.
    std::map<int, Mix_Chunk*> pitched;
    ~AudioClipData();
    /// The chunk to play at `pitch` (made on first use); null without samples.
    Mix_Chunk* At(float pitch);
};

/// The opened device. Opening falls back to SDL's dummy driver, which consumes sound at the
/// same pace without a sound card, so a headless run keeps the same timing.
struct AudioDevice {
    bool open = false;
    int frequency = 0;
    int channels = 0;
    int bytesPerFrame = 0;
    std::string driver;
    /// Opens on first use; false when even the dummy driver failed (logged once).
    static bool Ensure();
    static AudioDevice& Get();
};

}  // namespace sd::detail
