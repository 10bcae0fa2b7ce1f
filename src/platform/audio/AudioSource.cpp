/*
 * Plays a source's main clip and its one-shots as voices on SDL_mixer channels. Start stamps a
 * voice with a new serial and notes that serial as the channel's owner; Halt, ApplyVolume and
 * OutputVolume check it through Owns before touching the channel. Play positions come from the
 * seconds handed to Advance, not from the device, so a voice that got no channel still runs to its
 * end.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/detail/AudioDevice.h"
#include "platform/core/Assert.h"

namespace sd {
namespace {

std::vector<AudioSource*>& AllList() {
    static std::vector<AudioSource*> list;
    return list;
}

/// Which voice started each mixer channel last: a channel that finished on its own may be
/// handed to another source, which this source must then leave alone.
std::vector<std::uint64_t>& ChannelOwners() {
    static std::vector<std::uint64_t> owners;
    return owners;
}

// Counting starts at 1, which leaves 0 free to mark a channel without an owner.
std::uint64_t NextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

bool Owns(int channel, std::uint64_t serial) {
    auto& owners = ChannelOwners();
    return channel >= 0 && static_cast<std::size_t>(channel) < owners.size() &&
           owners[static_cast<std::size_t>(channel)] == serial;
}

}  // namespace

AudioSource::AudioSource() {
    SD_ASSERT_MAIN_THREAD();
    AllList().push_back(this);
}

AudioSource::~AudioSource() {
    Halt(main_);
    for (Voice& v : shots_) Halt(v);
    auto& list = AllList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<AudioSource*>& AudioSource::All() {
    SD_ASSERT_MAIN_THREAD();
    return AllList();
}

void AudioSource::OnEnable() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

float AudioSource::Loudness(const Voice& v) const {
    float gain = mixer ? mixer->Gain(outputGroup) : 1.0f;
    // The clamp comes before the group gain: volume 0.8 with scale 2 gives 1.6, cut to 1, and a
    // gain of 0.5 then makes 0.5.
    return std::clamp(volume * v.volumeScale, 0.0f, 1.0f) * gain;
}

void AudioSource::ApplyVolume(const Voice& v) const {
    if (!Owns(v.channel, v.serial))
        return;
    Mix_Volume(v.channel, static_cast<int>(std::lround(Loudness(v) * MIX_MAX_VOLUME)));
}

bool AudioSource::Start(Voice& v) {
    v.serial = NextSerial();
    v.channel = -1;
    // Without samples or a device, a voice that has a clip still counts as started, so its
    // position keeps running in silence.
    if (!v.clip || !v.clip->data || !detail::AudioDevice::Ensure())
        return v.clip != nullptr;
    Mix_Chunk* chunk = v.clip->data->At(v.pitch);
    if (!chunk)
        return true;
    // With every channel busy the sound is dropped, but its clock still runs.
    int ch = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
    if (ch < 0)
        return true;
    auto& owners = ChannelOwners();
    if (owners.size() <= static_cast<std::size_t>(ch))
        owners.resize(static_cast<std::size_t>(ch) + 1, 0);
    owners[static_cast<std::size_t>(ch)] = v.serial;
    v.channel = ch;
    ApplyVolume(v);
    return true;
}

void AudioSource::Halt(Voice& v) {
    if (Owns(v.channel, v.serial)) {
        Mix_HaltChannel(v.channel);
        ChannelOwners()[static_cast<std::size_t>(v.channel)] = 0;
    }
    v.channel = -1;
}

void AudioSource::Play() {
    SD_ASSERT_MAIN_THREAD();
    // Halted before main_ is overwritten, since the channel and serial needed to stop the old
    // sound are lost with it.
    Halt(main_);
    main_ = Voice{.clip = clip, .pitch = pitch, .loop = loop};
    position_ = 0.0f;
    playing_ = clip != nullptr && Start(main_);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    SD_ASSERT_MAIN_THREAD();
    if (!oneShot)
        return;
    Voice v{.clip = std::move(oneShot), .pitch = pitch, .volumeScale = volumeScale};
    Start(v);
    shots_.push_back(std::move(v));
}

void AudioSource::Stop() {
    SD_ASSERT_MAIN_THREAD();
    Halt(main_);
    for (Voice& v : shots_) Halt(v);
    shots_.clear();
    playing_ = false;
    position_ = 0.0f;
}

float AudioSource::OutputVolume() const {
    SD_ASSERT_MAIN_THREAD();
    // A volume of -1 asks SDL_mixer for the channel's level without changing it.
    if (playing_ && Owns(main_.channel, main_.serial))
        return static_cast<float>(Mix_Volume(main_.channel, -1)) /
               static_cast<float>(MIX_MAX_VOLUME);
    return Loudness(main_);
}

void AudioSource::Advance(float seconds) {
    SD_ASSERT_MAIN_THREAD();
    if (playing_) {
        float length = main_.clip ? main_.clip->length : 0.0f;
        position_ += seconds * std::max(0.0f, main_.pitch);
        if (position_ >= length) {
            if (main_.loop && length > 0.0f) {
                // Keeps the overshoot: at length 2, a position of 4.5 wraps to 0.5.
                position_ = std::fmod(position_, length);
            } else {
                position_ = length;
                playing_ = false;
                Halt(main_);
            }
        }
        // Does nothing after the Halt above, which set the channel to -1.
        ApplyVolume(main_);
    }
    for (Voice& v : shots_) {
        v.position += seconds * std::max(0.0f, v.pitch);
        if (v.position >= v.clip->length)
            Halt(v);
        else
            ApplyVolume(v);
    }
    // A one-shot leaves once its own clock has reached the clip's length, even if its channel fell
    // silent earlier.
    shots_.erase(std::remove_if(
                     shots_.begin(), shots_.end(),
                     [](const Voice& v) { return v.channel < 0 && v.position >= v.clip->length; }),
                 shots_.end());
}

}  // namespace sd
