#pragma once
/// AudioClip: a decoded sound (WAV or OGG file), shared by every source that plays it.
/// Loaded by path through the asset layer; a file that cannot be read or decoded is logged
/// with its path and gives no clip. Main thread only.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/Object.h"

namespace sd {

namespace detail {
struct AudioClipData;
}

class AudioClip : public Object {
public:
    /// Seconds of sound at normal pitch.
    float length = 0.0f;
    /// The samples in the device's format (engine use).
    std::shared_ptr<detail::AudioClipData> data;

    /// Decodes a WAV or OGG file; null after one error line naming `path`.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file,
                                           std::string_view path);
};

}  // namespace sd
