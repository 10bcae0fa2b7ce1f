/*
 * Encodes frames into a single-stream media file through FFmpeg. `Open` must succeed first, `Send`
 * then passes frames to the encoder and writes out the packets that are ready, and `Finish` comes
 * last to flush and close the container. When `Open` stops halfway, what it has allocated is left
 * to the destructor.
 */
#include "support/MediaWriter.h"

namespace sd::test {

MediaWriter::~MediaWriter() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    if (format_) {
        // The output is closed first, as its handle lives in `format_`.
        if (format_->pb)
            avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
}

bool MediaWriter::Open(const std::filesystem::path& file, const char* container,
                       const AVCodec* codec, const std::function<void(AVCodecContext*)>& setup) {
    if (!codec)
        return false;
    if (avformat_alloc_output_context2(&format_, nullptr, container, file.string().c_str()) < 0)
        return false;
    stream_ = avformat_new_stream(format_, nullptr);
    codec_ = avcodec_alloc_context3(codec);
    if (!stream_ || !codec_)
        return false;
    // Settings and the header flag must be in place before the encoder opens; the stream
    // parameters are copied afterwards, as opening can fill in codec header data.
    setup(codec_);
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec_, codec, nullptr) != 0)
        return false;
    if (avcodec_parameters_from_context(stream_->codecpar, codec_) < 0)
        return false;
    stream_->time_base = codec_->time_base;
    if (avio_open(&format_->pb, file.string().c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(format_, nullptr) < 0)
        return false;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_)
        return false;
    if (codec_->codec_type == AVMEDIA_TYPE_VIDEO) {
        frame_->format = codec_->pix_fmt;
        frame_->width = codec_->width;
        frame_->height = codec_->height;
    } else {
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = codec_->sample_rate;
        // A frame size of 0 means the encoder sets no fixed length.
        frame_->nb_samples = codec_->frame_size > 0 ? codec_->frame_size : 1024;
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
    }
    return av_frame_get_buffer(frame_, 0) >= 0;
}

void MediaWriter::Drain() {
    while (avcodec_receive_packet(codec_, packet_) == 0) {
        // Writing the header may have changed the stream's time base, so timestamps are converted
        // from the codec's.
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        av_interleaved_write_frame(format_, packet_);
    }
}

bool MediaWriter::Send(AVFrame* frame) {
    if (avcodec_send_frame(codec_, frame) < 0)
        return false;
    Drain();
    return true;
}

bool MediaWriter::Finish() {
    // The null frame makes the encoder release the packets it holds back; it accepts no frames
    // after that.
    avcodec_send_frame(codec_, nullptr);
    Drain();
    return av_write_trailer(format_) >= 0;
}

}  // namespace sd::test
