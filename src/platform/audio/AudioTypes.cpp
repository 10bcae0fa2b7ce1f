/*
 * Tells the type registry which audio classes data may name and which of their members it can
 * reach, and gives the asset layer a loader for clips.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/TypeBuilder.h"

namespace sd {

void RegisterAudioTypes() {
    SD_ASSERT_MAIN_THREAD();
    auto& r = TypeRegistry::Get();
    r.Add<AudioClip>("AudioClip");
    r.AddRecord<AudioMixerGroup>("AudioMixerGroup")
        .Field("name", &AudioMixerGroup::name)
        .Field("parent", &AudioMixerGroup::parent)
        .Field("volume", &AudioMixerGroup::volume)
        .Field("exposedAs", &AudioMixerGroup::exposedAs);
    r.Add<AudioMixer>("AudioMixer").Field("groups", &AudioMixer::groups);
    r.Add<AudioSource, Behaviour>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("loop", &AudioSource::loop)
        .Field("pitch", &AudioSource::pitch)
        .Field("volume", &AudioSource::volume)
        .Field("mixer", &AudioSource::mixer)
        .Field("outputGroup", &AudioSource::outputGroup)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
    // Assets::Load picks a loader by type, and for a type without one it reads the file as a JSON
    // data asset. This entry is what keeps clip files away from that route.
    Assets::RegisterLoader<AudioClip>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            return AudioClip::Load(file, path);
        });
}

}  // namespace sd
