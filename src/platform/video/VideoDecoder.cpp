/*
 * Decodes one video on its own thread and hands RGBA pictures to the main thread through a small
 * ring. Run opens the file, then reads packets, and each picture the codec yields is converted,
 * stamped with a time and published in a slot. The main thread calls Peek and then Pop, and a full
 * ring holds the decoder back. The two sides share the slots, two indices and the stop, finished
 * and failed flags.
 */
#include "platform/video/detail/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"

namespace sd::detail {
namespace {

/// Everything FFmpeg hands out for one decode, released in one place.
constexpr std::size_t kRowAlign = 64;

// Run can return at any step: the pointers start null, and FFmpeg's free functions accept null.
struct Decode {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // The converter's vector code writes whole blocks, past the end of a row whose width is
    // not a multiple of its block: it converts into rows padded to kRowAlign bytes (and a spare
    // block after the last), and only the pictures' own bytes are copied into a slot.
    std::vector<std::uint8_t> converted;
    int stream = -1;
    double timeBase = 0.0;
    std::int64_t startPts = 0;
    ~Decode() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scale);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

}  // namespace

VideoDecoder::VideoDecoder(std::filesystem::path file, std::string assetPath, double length,
                           bool loop)
    : file_(std::move(file)), assetPath_(std::move(assetPath)), length_(length), loop_(loop) {
    // Started in the constructor body, when the slots, indices and flags that Run uses are already
    // initialised.
    thread_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    // Run checks this between packets and while the ring is full. The join must end before the
    // members go, as the thread still uses them.
    stop_.store(true, std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
}

VideoFrame* VideoDecoder::Peek() {
    std::uint32_t r = read_.load(std::memory_order_relaxed);
    if (r == written_.load(std::memory_order_acquire))
        return nullptr;
    // The indices count on and are reduced only here and in deliver: read 5 is slot 1.
    return &slots_[r % kSlots];
}

// Call only after Peek gave a picture, otherwise read_ would pass written_. The decoder may
// overwrite the slot from here on.
void VideoDecoder::Pop() {
    read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void VideoDecoder::Run() {
    Decode d;
    auto fail = [&](std::string_view what, int code) {
        log::Error("Video '{}' cannot play: {} ({})", assetPath_, what, AvError(code));
        // Set before finished_, so whoever sees the end of a failed video also sees the failure.
        failed_.store(true, std::memory_order_release);
        finished_.store(true, std::memory_order_release);
    };
    int rc = avformat_open_input(&d.format, file_.string().c_str(), nullptr, nullptr);
    if (rc < 0)
        return fail("cannot open the file", rc);
    if ((rc = avformat_find_stream_info(d.format, nullptr)) < 0)
        return fail("cannot read its streams", rc);
    const AVCodec* codec = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.stream < 0 || !codec)
        return fail("no video stream it can decode", d.stream);
    AVStream* st = d.format->streams[d.stream];
    d.codec = avcodec_alloc_context3(codec);
    if ((rc = avcodec_parameters_to_context(d.codec, st->codecpar)) < 0)
        return fail("bad codec parameters", rc);
    d.codec->thread_count = 1;  // one decoding thread per video is the budget
    if ((rc = avcodec_open2(d.codec, codec, nullptr)) < 0)
        return fail("cannot open the decoder", rc);
    d.timeBase = av_q2d(st->time_base);
    // Picture times count from here: with a start of 80, a pts of 120 and a time base of 1/1000,
    // the time is 0.04 seconds.
    d.startPts = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    double loopOffset = 0.0;

    // Converts the decoded picture into the next free slot; false when told to stop.
    auto deliver = [&]() -> bool {
        std::uint32_t w = written_.load(std::memory_order_relaxed);
        // Written 6 and read 2 differ by 4, a full ring. The unsigned difference stays right when
        // the counters wrap.
        while (w - read_.load(std::memory_order_acquire) >= kSlots) {
            if (stop_.load(std::memory_order_acquire))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        AVFrame* f = d.frame;
        d.scale = sws_getCachedContext(d.scale, f->width, f->height,
                                       static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                       AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!d.scale)
            return false;
        VideoFrame& slot = slots_[w % kSlots];
        slot.width = f->width;
        slot.height = f->height;
        const std::size_t row = static_cast<std::size_t>(f->width) * 4;
        // Rounds up to whole blocks: a width of 18 gives a row of 72 bytes and a stride of 128.
        const std::size_t stride = (row + kRowAlign - 1) / kRowAlign * kRowAlign;
        const auto rows = static_cast<std::size_t>(f->height);
        if (d.converted.size() < stride * rows + kRowAlign)
            d.converted.resize(stride * rows + kRowAlign);
        std::uint8_t* dst[4] = {d.converted.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
        sws_scale(d.scale, f->data, f->linesize, 0, f->height, dst, dstStride);
        slot.rgba.resize(row * rows);
        for (std::size_t y = 0; y < rows; ++y)
            std::memcpy(slot.rgba.data() + y * row, d.converted.data() + y * stride, row);
        std::int64_t pts =
            f->best_effort_timestamp == AV_NOPTS_VALUE ? f->pts : f->best_effort_timestamp;
        slot.time =
            loopOffset +
            (pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts - d.startPts) * d.timeBase);
        // Published last, so a reader that sees the new index also sees the finished pixels, size
        // and time.
        written_.store(w + 1, std::memory_order_release);
        return true;
    };
    auto drain = [&]() -> bool {
        // Needing more input and reaching the end both end this loop as success; only a failed
        // deliver returns false.
        while (avcodec_receive_frame(d.codec, d.frame) == 0) {
            bool ok = deliver();
            av_frame_unref(d.frame);
            if (!ok)
                return false;
        }
        return true;
    };

    while (!stop_.load(std::memory_order_acquire)) {
        rc = av_read_frame(d.format, d.packet);
        if (rc < 0) {
            // The end: flush the pictures the decoder still holds.
            avcodec_send_packet(d.codec, nullptr);
            if (!drain())
                break;
            if (!loop_ || length_ <= 0.0)
                break;
            // After the null packet the codec takes no more input until it is flushed.
            avcodec_flush_buffers(d.codec);
            if (av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD) < 0)
                break;
            // Keeps times rising across passes: with a length of 10, the picture at 0.5 comes as
            // 10.5 the second time round.
            loopOffset += length_;
            continue;
        }
        if (d.packet->stream_index == d.stream) {
            if (avcodec_send_packet(d.codec, d.packet) == 0 && !drain()) {
                av_packet_unref(d.packet);
                break;
            }
        }
        av_packet_unref(d.packet);
    }
    // Set after the last picture is published, so a reader that sees it can still collect what
    // remains.
    finished_.store(true, std::memory_order_release);
}

}  // namespace sd::detail
