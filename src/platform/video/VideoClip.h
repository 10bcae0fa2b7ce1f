#pragma once
/// VideoClip: a video file (any container and codec FFmpeg reads: the intro, the tutorial
/// clips), probed once for its length and picture size. The pictures are decoded only while a
/// VideoPlayer plays it. Loaded by path through the asset layer; a file that cannot be opened
/// is logged with its path and gives no clip. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Object.h"

namespace sd {

class VideoClip : public Object {
public:
    /// The asset path it was loaded by.
    std::string path;
    /// The file on disk.
    std::filesystem::path file;
    /// Seconds of video.
    float length = 0.0f;
    /// Picture size in pixels.
    int width = 0;
    int height = 0;

    /// Probes a video file; null after one error line naming `assetPath`.
    static std::shared_ptr<VideoClip> Open(const std::filesystem::path& file,
                                           std::string_view assetPath);
};

}  // namespace sd
