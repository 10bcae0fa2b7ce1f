#pragma once
/// The decoding thread of one playing video and its hand-over ring, seen only by this
/// folder. The decoder thread fills slots in presentation order; the main thread takes each
/// slot once its time has come. Indices are published with release stores and read with
/// acquire loads; neither side ever waits on a lock. The decoder only touches FFmpeg and the
/// slots it owns.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace sd::detail {

/// One decoded picture.
struct VideoFrame {
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    int width = 0;
    int height = 0;
    /// Seconds from the start of play (grows on with each loop).
    double time = 0.0;
};

class VideoDecoder {
public:
    static constexpr std::uint32_t kSlots = 4;

    /// Starts decoding `file` on its own thread; `loop` starts over at the end.
    VideoDecoder(std::filesystem::path file, std::string assetPath, double length, bool loop);
    /// Stops and joins the thread.
    ~VideoDecoder();

    /// Main thread: the oldest decoded frame not yet taken, or null.
    VideoFrame* Peek();
    /// Main thread: hands the slot Peek gave back to the decoder.
    void Pop();
    /// True once the decoder will produce nothing more (end of a clip that does not loop,
    /// or a failure, which it has logged).
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    bool Failed() const { return failed_.load(std::memory_order_acquire); }

private:
    void Run();
    bool Push(VideoFrame& into);  // waits for a free slot; false when told to stop

    std::filesystem::path file_;
    std::string assetPath_;
    double length_;
    bool loop_;
    std::array<VideoFrame, kSlots> slots_;
    std::atomic<std::uint32_t> written_{0};
    std::atomic<std::uint32_t> read_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace sd::detail
