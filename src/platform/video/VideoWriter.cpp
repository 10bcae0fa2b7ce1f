#include "platform/video/VideoWriter.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace sd {

struct VideoWriter::State {
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scale = nullptr;
    std::int64_t next = 0;
    // The caller's picture copied into rows padded to whole 64-byte blocks, so the converter's
    // block reads never go past the caller's buffer.
    std::vector<std::uint8_t> source;
    int sourceStride = 0;
    bool finished = false;

    ~State() {
        sws_freeContext(scale);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    void Drain() {
        while (avcodec_receive_packet(codec, packet) == 0) {
            // Each picture lasts one frame, so the file's length counts the last one too (MP4
            // takes it from the packets, not from the encoder's settings).
            if (packet->duration <= 0)
                packet->duration = 1;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    }
};

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

Result<> VideoWriter::Open(const std::filesystem::path& file, int width, int height, int fps,
                           VideoCodec kind) {
    auto fail = [&](const char* why) {
        state_.reset();
        return Fail(why);
    };
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || fps <= 0)
        return fail("bad picture size or rate");
    state_ = std::make_unique<State>();
    State& s = *state_;
    const bool h264 = kind == VideoCodec::H264;
    const AVCodec* codec = nullptr;
    if (h264) {
        codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            return fail("no H.264 encoder (libx264) in this FFmpeg");
    } else {
        codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
        if (!codec)
            codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec)
            return fail("no video encoder in this FFmpeg");
    }
    // A file named .mp4 gets the MP4 container the phones' own players read; any other name
    // Matroska.
    const bool mp4 = file.extension() == ".mp4";
    if (avformat_alloc_output_context2(&s.format, nullptr, mp4 ? "mp4" : "matroska",
                                       file.string().c_str()) < 0)
        return fail(mp4 ? "cannot make an MP4 file" : "cannot make a Matroska file");
    s.stream = avformat_new_stream(s.format, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    if (!s.stream || !s.codec)
        return fail("out of memory");
    s.codec->width = width;
    s.codec->height = height;
    s.codec->time_base = AVRational{1, fps};
    s.codec->framerate = AVRational{fps, 1};
    s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // A lossless clip has every picture a key one; an H.264 clip one a second, so a looping
    // tutorial clip restarts without decoding far.
    s.codec->gop_size = h264 ? fps : 1;
    if (!h264)
        s.codec->bit_rate = 2'000'000;
    // One encoder thread and no version or random stream ids in the file, so the same
    // pictures always make the same bytes.
    s.codec->thread_count = 1;
    s.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    s.format->flags |= AVFMT_FLAG_BITEXACT;
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (h264) {
        // Constant quality at the medium preset; no threads of x264's own (its lookahead and
        // slices too), which keeps the output the same from run to run; its chatter is off,
        // as a bake prints one line a stage. Plain P pictures from one reference with a small
        // search and no macroblock tree: with B pictures and the full search the same tutorial
        // clip came out as different files from bake to bake.
        av_dict_set(&options, "preset", "medium", 0);
        av_dict_set(&options, "crf", "20", 0);
        av_dict_set(&options, "x264-params",
                    "threads=1:lookahead-threads=1:sliced-threads=0:log=-1:"
                    "bframes=0:ref=1:me=dia:subme=2:mbtree=0",
                    0);
        // FFmpeg's wrapper still reports the stream's settings as information: one step down
        // hides that and keeps warnings and errors.
        s.codec->log_level_offset = AV_LOG_VERBOSE - AV_LOG_INFO;
    }
    const int opened = avcodec_open2(s.codec, codec, &options);
    av_dict_free(&options);
    if (opened != 0)
        return fail("the encoder does not open");
    if (avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0)
        return fail("the stream does not take the encoder");
    s.stream->time_base = s.codec->time_base;
    if (avio_open(&s.format->pb, file.string().c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("the file cannot be written");
    if (avformat_write_header(s.format, nullptr) < 0)
        return fail("the file header cannot be written");
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet)
        return fail("out of memory");
    s.frame->format = s.codec->pix_fmt;
    s.frame->width = width;
    s.frame->height = height;
    if (av_frame_get_buffer(s.frame, 0) < 0)
        return fail("out of memory");
    s.scale = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scale)
        return fail("no RGBA to YUV conversion");
    return Ok();
}

bool VideoWriter::AddFrame(const std::uint8_t* rgba) {
    if (!state_ || state_->finished || !rgba)
        return false;
    State& s = *state_;
    if (av_frame_make_writable(s.frame) < 0)
        return false;
    const auto row = static_cast<std::size_t>(s.codec->width) * 4;
    if (s.source.empty()) {
        s.sourceStride = static_cast<int>((row + 63) / 64 * 64);
        s.source.assign(static_cast<std::size_t>(s.sourceStride) *
                            (static_cast<std::size_t>(s.codec->height) + 1),
                        0);
    }
    for (int y = 0; y < s.codec->height; ++y)
        std::memcpy(s.source.data() + static_cast<std::size_t>(y) * s.sourceStride,
                    rgba + static_cast<std::size_t>(y) * row, row);
    // The converter leaves the planes' padding as it was and the encoder may read it: cleared,
    // so it never carries what the memory held before.
    for (AVBufferRef* buffer : s.frame->buf)
        if (buffer)
            std::memset(buffer->data, 0, buffer->size);
    const std::uint8_t* src[1] = {s.source.data()};
    const int stride[1] = {s.sourceStride};
    sws_scale(s.scale, src, stride, 0, s.codec->height, s.frame->data, s.frame->linesize);
    s.frame->pts = s.next++;
    if (avcodec_send_frame(s.codec, s.frame) < 0)
        return false;
    s.Drain();
    return true;
}

bool VideoWriter::Finish() {
    if (!state_ || state_->finished)
        return false;
    State& s = *state_;
    s.finished = true;
    avcodec_send_frame(s.codec, nullptr);
    s.Drain();
    return av_write_trailer(s.format) >= 0;
}

}  // namespace sd
