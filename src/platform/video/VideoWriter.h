#pragma once
/// VideoWriter: writes RGBA pictures as a Matroska video file: lossless FFV1 (MPEG-4 when this
/// FFmpeg has no FFV1), or H.264 for the clips the game ships, small enough for a phone. Either
/// way one encoder thread and FFmpeg's bit-exact flags, so the same pictures make the same
/// bytes. The baker makes the intro and tutorial clips with it; tests make their clips with it
/// too. Any thread (one writer per thread).
///
///     VideoWriter w;
///     if (w.Open(file, 540, 960, 30, VideoCodec::H264)) { for (...) w.AddFrame(rgba); w.Finish();
///     }

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace sd {

enum class VideoCodec {
    Lossless,  ///< FFV1 (MPEG-4 when missing): exact pictures for tests and tools
    H264,      ///< x264 at constant quality, a key picture each second
};

class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    /// Starts a file of `width` x `height` pixels (even numbers) at `fps` pictures a second;
    /// fails with the reason when it cannot (H.264 too when this FFmpeg has no H.264 encoder).
    Result<> Open(const std::filesystem::path& file, int width, int height, int fps,
                  VideoCodec codec = VideoCodec::Lossless);
    /// Adds one picture: width * height RGBA pixels, rows from the top.
    [[nodiscard]] bool AddFrame(const std::uint8_t* rgba);
    /// Writes what the encoder still holds and closes the file.
    [[nodiscard]] bool Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sd
