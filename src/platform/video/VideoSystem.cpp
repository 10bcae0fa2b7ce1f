/*
 * Advances the players from a copy of the live list, so changes to that list do not upset the
 * loop.
 */
#include "platform/video/VideoSystem.h"

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/video/VideoPlayer.h"

namespace sd {

void VideoSystem::OnInput() {
    std::vector<Ref<VideoPlayer>> players(VideoPlayer::All().begin(), VideoPlayer::All().end());
    for (const Ref<VideoPlayer>& p : players)
        if (p)
            p->Advance(Time::unscaledDeltaTime);
}

}  // namespace sd
