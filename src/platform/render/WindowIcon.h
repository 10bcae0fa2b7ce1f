#pragma once
/// The window's icon: a square RGBA picture read from a PNG file, its size and bytes checked
/// before the window system sees it. Any thread.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/core/Result.h"

namespace sd {

struct WindowIcon {
    int size = 0;                    ///< pixels on a side
    std::vector<std::uint8_t> rgba;  ///< rows top first, 8 bits a channel
};

/// Icons from 16 to 512 pixels square are accepted.
inline constexpr int kMinWindowIcon = 16;
inline constexpr int kMaxWindowIcon = 512;

/// Reads the icon; fails with the reason (one line, without the file name).
Result<WindowIcon> ReadWindowIcon(const std::filesystem::path& file);

}  // namespace sd
