#include "platform/video/VideoTypes.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/TypeBuilder.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"

namespace sd {
namespace {

/// FFmpeg's own chatter goes to our log as debug lines: the player already writes one clear
/// line with the clip's path for anything that stops a video. Any thread (decoders call it).
void ForwardFfmpegLog(void* avcl, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_WARNING)
        return;
    thread_local int printPrefix = 1;
    char line[1024];
    av_log_format_line(avcl, level, fmt, args, line, sizeof(line), &printPrefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty())
        log::Debug("ffmpeg: {}", text);
}

}  // namespace

void RegisterVideoTypes() {
    SD_ASSERT_MAIN_THREAD();
    av_log_set_callback(ForwardFfmpegLog);
    auto& r = TypeRegistry::Get();
    r.Add<VideoClip>("VideoClip");
    r.Add<VideoPlayer, Behaviour>("VideoPlayer")
        .Field("clip", &VideoPlayer::clip)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Method("Play", &VideoPlayer::Play)
        .Method("Stop", &VideoPlayer::Stop);
    Assets::RegisterLoader<VideoClip>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            return VideoClip::Open(file, path);
        });
}

}  // namespace sd
