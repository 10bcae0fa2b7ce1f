#pragma once
/// Registers the audio types (AudioSource, AudioMixer, the clip loader) with the type
/// registry. Main thread, at start-up.

namespace sd {

void RegisterAudioTypes();

}  // namespace sd
