#pragma once
// The intro clip: a saber's light sweeps across a dark screen and flares.

#include <filesystem>
#include <string>

namespace sd::bake {

/// Writes the intro clip; false with the reason in `error`.
bool WriteIntroClip(const std::filesystem::path& file, std::string& error);

}  // namespace sd::bake
