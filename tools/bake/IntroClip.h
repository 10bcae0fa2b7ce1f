#pragma once
// The intro clip: a saber's light sweeps across a dark screen and flares.

#include <filesystem>

#include "platform/core/Result.h"

namespace sd::bake {

/// Writes the intro clip; fails with the reason.
Result<> WriteIntroClip(const std::filesystem::path& file);

}  // namespace sd::bake
