/*
 * Reads a video file's size and length into a clip, without decoding a picture. The file is open
 * only during the call: the clip keeps its path and numbers, not the libavformat context. A file
 * that cannot be opened or has no video stream gives null and one error line, while an unknown
 * length only warns.
 */
#include "platform/video/VideoClip.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace sd {

std::shared_ptr<VideoClip> VideoClip::Open(const std::filesystem::path& file,
                                           std::string_view assetPath) {
    SD_ASSERT_MAIN_THREAD();
    AVFormatContext* format = nullptr;
    // On failure libavformat frees the context itself, so this return has nothing to close.
    if (avformat_open_input(&format, file.string().c_str(), nullptr, nullptr) < 0) {
        log::Error("Video clip '{}' could not be opened", assetPath);
        return nullptr;
    }
    std::shared_ptr<VideoClip> clip;
    // A failed probe becomes -1 and shares the error path of a missing stream.
    int stream = avformat_find_stream_info(format, nullptr) < 0
                     ? -1
                     : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        log::Error("Video clip '{}' has no video stream", assetPath);
    } else {
        AVStream* st = format->streams[stream];
        clip = std::make_shared<VideoClip>();
        clip->path = std::string(assetPath);
        clip->file = file;
        clip->width = st->codecpar->width;
        clip->height = st->codecpar->height;
        // Stream time counts in time_base units: 450000 ticks of 1/90000 s are 5 s. The
        // container's duration, in AV_TIME_BASE units, is the fallback.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            clip->length =
                static_cast<float>(static_cast<double>(st->duration) * av_q2d(st->time_base));
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            clip->length = static_cast<float>(static_cast<double>(format->duration) / AV_TIME_BASE);
        // Game code waits for the clip's length; a file that does not say it would end at once.
        if (clip->length <= 0.0f)
            log::Warning("Video clip '{}' does not give its length", assetPath);
    }
    // Both outcomes above end here. This also frees the stream st points to, so its values are
    // copied first.
    avformat_close_input(&format);
    return clip;
}

}  // namespace sd
