#pragma once
// The intro clip, video/intro.mkv: H.264, 540 x 960, 4 s at 30 a second. Two sabers ignite,
// swing in and cross in a flare, hold, and the screen fades.

#include <filesystem>

#include "platform/core/Result.h"

namespace sd::bake {

/// Writes the intro clip; fails with the reason.
Result<> WriteIntroClip(const std::filesystem::path& file);

}  // namespace sd::bake
