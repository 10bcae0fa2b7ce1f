#pragma once
// The sound bank's file formats: 16-bit mono WAV for effects, stereo Ogg Vorbis for music.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace sd::bake {

/// A 16-bit PCM mono WAV file of `samples` (-1..1, clipped beyond) at kSampleRate.
std::string EncodeWav(const std::vector<float>& samples);

/// An Ogg Vorbis file of interleaved stereo `samples` at kSampleRate. The stream serial is
/// given, not drawn, so the same samples always give the same bytes. Fails with the reason.
Result<std::string> EncodeOgg(const std::vector<float>& samples, int serial,
                              const std::string& title);

/// The largest absolute sample of an Ogg Vorbis file once decoded; -1 when it does not decode.
float DecodedPeak(const std::string& bytes);

}  // namespace sd::bake
