/*
 * Keeps run-time levels beside the designed ones and turns them into linear gain. The setters and
 * getters find a group by its exposed name, while Gain walks by group name and parent; both meet
 * in Level, so a SetFloat shows in the next Gain call.
 */
#include "platform/audio/AudioMixer.h"

#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace sd {

float AudioMixer::DecibelsToGain(float decibels) {
    if (decibels <= kSilentDb)
        return 0.0f;
    // For example, -20 dB gives 0.1 and 0 dB gives 1.
    return std::pow(10.0f, decibels / 20.0f);
}

AudioMixerGroup* AudioMixer::Exposed(std::string_view exposedName) {
    for (AudioMixerGroup& g : groups)
        if (!g.exposedAs.empty() && g.exposedAs == exposedName)
            return &g;
    // The insert succeeds only the first time a name is missed, which limits the warning to once
    // per name.
    if (warned_.insert(std::string(exposedName)).second)
        log::Warning("Audio mixer '{}': no exposed level '{}'", name, exposedName);
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view exposedName, float decibels) {
    SD_ASSERT_MAIN_THREAD();
    AudioMixerGroup* g = Exposed(exposedName);
    if (!g)
        return false;
    g->current = decibels;
    log::Debug("Mixer {}: {} = {} dB", name, exposedName, decibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view exposedName, float& decibels) {
    SD_ASSERT_MAIN_THREAD();
    AudioMixerGroup* g = Exposed(exposedName);
    if (!g)
        return false;
    decibels = g->Level();
    return true;
}

bool AudioMixer::GetDesignedFloat(std::string_view exposedName, float& decibels) {
    AudioMixerGroup* g = Exposed(exposedName);
    if (!g)
        return false;
    decibels = g->volume;
    return true;
}

float AudioMixer::Gain(std::string_view group) const {
    SD_ASSERT_MAIN_THREAD();
    float gain = 1.0f;
    // Walks up by name; the depth bound stops a group tree that loops back on itself.
    std::string_view at = group;
    for (std::size_t depth = 0; !at.empty() && depth <= groups.size(); ++depth) {
        const AudioMixerGroup* found = nullptr;
        for (const AudioMixerGroup& g : groups)
            if (g.name == at)
                found = &g;
        // An unknown parent ends the walk and keeps the gain gathered so far.
        if (!found)
            break;
        // Two nested groups at -20 dB each give 0.1 * 0.1 = 0.01; one silent group makes the whole
        // product 0.
        gain *= DecibelsToGain(found->Level());
        at = found->parent;
    }
    return gain;
}

}  // namespace sd
