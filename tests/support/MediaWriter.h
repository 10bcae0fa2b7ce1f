#pragma once
// MediaWriter: one encoding session with FFmpeg, for tests that make their own sound and video
// files (a sine tone as Ogg, a few coloured pictures as a clip). The test fills frames; the
// writer owns the container, the encoder and the packet plumbing.
//
//     MediaWriter w;
//     bool ok = w.Open(file, "ogg", codec, [&](AVCodecContext* c) { c->sample_rate = 22050; ... });
//     AVFrame* f = w.Frame();          // allocated to match the encoder after Open
//     ... fill f, set f->pts ...;  ok = ok && w.Send(f);
//     ok = ok && w.Finish();

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <functional>

namespace sd::test {

class MediaWriter {
public:
    MediaWriter() = default;
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // Opens `file` in `container` with `codec`; `setup` fills the encoder's settings before it
    // opens (time base, size or sample rate, ...). False when any step fails.
    bool Open(const std::filesystem::path& file, const char* container, const AVCodec* codec,
              const std::function<void(AVCodecContext*)>& setup);
    // The encoder, after Open.
    AVCodecContext* Context() const { return codec_; }
    // A frame whose buffers match the encoder (picture size or samples per frame).
    AVFrame* Frame() const { return frame_; }
    // Encodes one frame and writes what comes out.
    bool Send(AVFrame* frame);
    // Flushes the encoder and writes the trailer.
    bool Finish();

private:
    void Drain();
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace sd::test
