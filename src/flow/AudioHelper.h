#pragma once
/// AudioHelper: one sound of a character or the saber (a list of clips played in order or
/// at random through the audio source on the same object) and, through its static members,
/// the switches of the mixer's "Music" and "Other" channels, which the saved settings
/// drive. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class AudioClip;
class AudioMixer;
class AudioSource;
}  // namespace sd

namespace sd::flow {

/// How AudioHelper picks the next clip.
enum class ClipsCycleType : std::int32_t { Order = 0, Random = 1 };

class AudioHelper : public Behaviour {
public:
    /// The "Music" level while music is on: the mixer's designed level, read at start-up.
    static inline float MaxMusicVolume = 0.0f;
    /// The "Other" level while other sounds are on, read likewise.
    static inline float MaxOtherSoundVolume = 0.0f;

    std::vector<std::shared_ptr<AudioClip>> audioClips;
    ClipsCycleType clipsCycleType = ClipsCycleType::Order;
    /// A finished clip is followed by the next one.
    bool loop = false;
    /// The source on the same object, found at creation.
    Ref<AudioSource> audioSource;
    /// The clip last chosen.
    std::int32_t currentIndex = 0;

    /// Puts the next clip on the source and starts it. Nothing without clips or a source.
    void Play();
    /// Puts the next clip on the source: a random one, or the one after the last (wrapping).
    /// Nothing without clips.
    void NextClip();

    /// Stores the music setting and sets "Music" to MaxMusicVolume, or -80 when off.
    static void SetMusicActive(bool on);
    /// Stores the other-sounds setting and sets "Other" to MaxOtherSoundVolume, or -80.
    static void SetOtherSoundActive(bool on);
    /// Both of the above with the same value, music first.
    static void SetAllSoundActive(bool on);
    /// Reads the designed "Music" and "Other" levels of `mixer` as the levels used while on.
    /// Designed, not current: a setting applied before start-up must not become the "on"
    /// level. One error line for a level the mixer lacks.
    static void ReadLevels(AudioMixer& mixer);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace sd::flow
