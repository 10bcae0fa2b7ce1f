#pragma once
/// AudioSource: plays clips through the mixer group it names. The play position is kept by
/// the audio system from the frame clock (real seconds times `pitch`), so it is the same
/// with a sound card, with SDL's dummy driver and in stepped test runs; when a clip that
/// does not loop ends, the source stops and its position stays at the clip's length until
/// it plays again or is stopped.
///
///     source->clip = jump;
///     source->Play();
///     source->PlayOneShot(cut);  // over whatever plays, without stopping it
///
/// A source without a clip plays nothing and stays silent. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace sd {

class AudioClip;
class AudioMixer;

class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    /// The clip Play starts (shared asset).
    std::shared_ptr<AudioClip> clip;
    /// Starts the clip as soon as the source is created and enabled. Off unless data says so.
    bool playOnAwake = false;
    /// Repeats the clip until stopped.
    bool loop = false;
    /// Playback rate, 1 = as recorded; 0.5 plays an octave lower and twice as long. Taken
    /// when a sound starts.
    float pitch = 1.0f;
    /// Loudness 0..1 before the mixer group's level.
    float volume = 1.0f;
    /// The mixer whose group this source feeds (shared asset; null plays at `volume`).
    std::shared_ptr<AudioMixer> mixer;
    /// The group of `mixer` ("Music", "Other"); "" for none.
    std::string outputGroup;

    /// Starts `clip` from the beginning (restarting it when it already plays).
    void Play();
    /// Plays `oneShot` once over whatever plays, at `volumeScale` times the source's volume.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    /// Stops the clip and every one-shot; the position goes back to 0.
    void Stop();
    /// True while `clip` plays (one-shots do not count).
    bool isPlaying() const { return playing_; }
    /// Seconds into `clip` (of the clip's own time, so pitch 2 reaches the end in half the
    /// real time).
    float time() const { return position_; }
    /// Moves the position (the clock only; the sound carries on where it was).
    void SetTime(float seconds) { position_ = seconds < 0.0f ? 0.0f : seconds; }
    /// The loudness 0..1 that reaches the device for the clip now: read back from the mixer
    /// channel while one plays, otherwise `volume` times the group's gain.
    float OutputVolume() const;

    /// Moves every sound of this source on by `seconds` of real time and applies volume and
    /// group levels (the audio system calls it once per frame).
    void Advance(float seconds);
    /// Every live source (for the audio system).
    static const std::vector<AudioSource*>& All();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Voice {
        int channel = -1;
        std::uint64_t serial = 0;
        std::shared_ptr<AudioClip> clip;
        float position = 0.0f;
        float pitch = 1.0f;
        float volumeScale = 1.0f;
        bool loop = false;
    };
    bool Start(Voice& v);
    void Halt(Voice& v);
    float Loudness(const Voice& v) const;
    void ApplyVolume(const Voice& v) const;

    Voice main_;
    std::vector<Voice> shots_;
    bool playing_ = false;
    float position_ = 0.0f;
};

}  // namespace sd
