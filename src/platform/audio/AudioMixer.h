#pragma once
/// AudioMixer: named groups of sounds whose levels, in decibels, multiply down the group
/// tree; a group's level may be exposed under a name that game code reads and sets (the
/// game's "Music" and "Other"). -80 dB or less is silence. A data asset:
///
///     {"type": "AudioMixer", "fields": {"groups": [
///         {"name": "Master"},
///         {"name": "Music", "parent": "Master", "volume": 0, "exposedAs": "Music"},
///         {"name": "Other", "parent": "Master", "volume": 0, "exposedAs": "Other"}]}}
///
/// Sources name their group (`AudioSource::outputGroup`); a level set here reaches every
/// playing source in the next frame. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/Object.h"

namespace sd {

/// One group of the mixer.
struct AudioMixerGroup {
    std::string name;
    /// The group this one feeds ("" for the top).
    std::string parent;
    /// The designed level in decibels (0 = as recorded, -80 = silent), as the asset gives it;
    /// SetFloat leaves it alone.
    float volume = 0.0f;
    /// The name game code reads and sets the level by ("" when not exposed).
    std::string exposedAs;
    /// The level set at run time, in decibels; none until the first SetFloat.
    std::optional<float> current;
    /// The level in effect: the one set, else the designed one.
    float Level() const { return current.value_or(volume); }
};

class AudioMixer : public Object {
public:
    /// The level at and below which a group is silent, decibels.
    static constexpr float kSilentDb = -80.0f;

    std::vector<AudioMixerGroup> groups;

    /// Sets an exposed level in decibels (logged at debug level: "Mixer GameMixer: Music =
    /// -80 dB"); false (and one warning per name) when no group exposes that name.
    bool SetFloat(std::string_view exposedName, float decibels);
    /// Reads an exposed level in effect, in decibels, into `decibels`; false (and one warning
    /// per name) when no group exposes that name, leaving `decibels` as it was.
    [[nodiscard]] bool GetFloat(std::string_view exposedName, float& decibels);
    /// Reads an exposed level as designed (the asset's `volume`, whatever was set since), as
    /// GetFloat.
    [[nodiscard]] bool GetDesignedFloat(std::string_view exposedName, float& decibels);

    /// The linear gain (0..1 for cuts) that reaches a group: its level times its parents'.
    /// An unknown or empty group name gives 1.
    float Gain(std::string_view group) const;
    /// Decibels to linear gain; kSilentDb and below give exactly 0.
    static float DecibelsToGain(float decibels);

private:
    AudioMixerGroup* Exposed(std::string_view exposedName);
    std::unordered_set<std::string> warned_;
};

}  // namespace sd
