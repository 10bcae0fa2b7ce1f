#pragma once
/// VideoWriter: writes RGBA pictures as a video file (Matroska, lossless FFV1, or MPEG-4 when
/// this FFmpeg has no FFV1). The baker makes the intro and tutorial clips with it; tests make
/// their clips with it too. Any thread (one writer per thread).
///
///     VideoWriter w;
///     if (w.Open(file, 270, 480, 30)) { for (...) w.AddFrame(rgba); w.Finish(); }

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace sd {

class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    /// Starts a file of `width` x `height` pixels (even numbers) at `fps` pictures a second;
    /// fails with the reason when it cannot.
    Result<> Open(const std::filesystem::path& file, int width, int height, int fps);
    /// Adds one picture: width * height RGBA pixels, rows from the top.
    [[nodiscard]] bool AddFrame(const std::uint8_t* rgba);
    /// Writes what the encoder still holds and closes the file.
    [[nodiscard]] bool Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sd
