/*
 * Decodes sound files into chunks in the device's format and makes resampled copies for other
 * pitches on demand. Load makes sure the device is open before decoding, since the decoder
 * converts to its format; At relies on that same format to split the bytes into frames. Copies are
 * cached beside the original and freed with it.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/detail/AudioDevice.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace sd {
namespace detail {

AudioClipData::~AudioClipData() {
    // At never stores the original chunk in this map, so nothing is freed twice.
    for (auto& [pitch, c] : pitched) Mix_FreeChunk(c);
    if (chunk)
        Mix_FreeChunk(chunk);
}

Mix_Chunk* AudioClipData::At(float pitch) {
    if (!chunk)
        return nullptr;
    // Pitches are cached in thousandths: 1.2504 becomes key 1250 and shares the copy made for
    // 1.25. Zero or negative keys play the original.
    int key = static_cast<int>(std::lround(pitch * 1000.0f));
    if (key == 1000 || key <= 0)
        return chunk;
    if (auto it = pitched.find(key); it != pitched.end())
        return it->second;
    // Linear resampling of 16-bit frames (the device opens with 16-bit samples).
    const AudioDevice& dev = AudioDevice::Get();
    int ch = std::max(1, dev.channels);
    const auto* src = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    std::size_t frames = chunk->alen / (sizeof(std::int16_t) * static_cast<std::size_t>(ch));
    double step = key / 1000.0;
    // Pitch 2 turns 1000 frames into 500; pitch 0.5 turns them into 2000.
    auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / step);
    auto bytes =
        static_cast<Uint32>(outFrames * static_cast<std::size_t>(ch) * sizeof(std::int16_t));
    auto* out = static_cast<std::int16_t*>(SDL_malloc(std::max<Uint32>(bytes, 2)));
    for (std::size_t f = 0; f < outFrames; ++f) {
        double at = static_cast<double>(f) * step;
        auto i0 = static_cast<std::size_t>(at);
        // The last frame has no successor and blends with itself. An empty clip never enters the
        // loop, so the subtraction can't wrap.
        std::size_t i1 = std::min(i0 + 1, frames - 1);
        double t = at - static_cast<double>(i0);
        for (int c = 0; c < ch; ++c) {
            double a = src[i0 * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)];
            double b = src[i1 * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)];
            out[f * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(a + (b - a) * t);
        }
    }
    Mix_Chunk* made = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out), bytes);
    if (!made) {
        // A failed call hasn't taken the buffer, so it is released here and the sound plays at
        // normal pitch.
        SDL_free(out);
        return chunk;
    }
    made->allocated = 1;  // Mix_FreeChunk then frees our buffer too
    pitched[key] = made;
    return made;
}

}  // namespace detail

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file,
                                           std::string_view path) {
    SD_ASSERT_MAIN_THREAD();
    if (!detail::AudioDevice::Ensure()) {
        log::Error("Audio clip '{}' not loaded: no audio device", path);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
        log::Error("Audio clip '{}' could not be read: {}", path, Mix_GetError());
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->data = std::make_shared<detail::AudioClipData>();
    clip->data->chunk = chunk;
    const auto& dev = detail::AudioDevice::Get();
    // At 4 bytes per frame and 48000 Hz, 192000 bytes last 1 second.
    clip->length = dev.bytesPerFrame > 0 && dev.frequency > 0
                       ? static_cast<float>(chunk->alen) /
                             static_cast<float>(dev.bytesPerFrame * dev.frequency)
                       : 0.0f;
    return clip;
}

}  // namespace sd
