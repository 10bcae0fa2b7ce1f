/*
 * Plays a video and then loads the next scene, with two independent triggers racing to do so.
 * `Update` compares the playing time with the clip length every frame, while `C_WaitAndLoad`,
 * started in `Start`, simply waits. Both end in `Load`, where `loadRequested_` lets only the first
 * through.
 */
#include "flow/IntroScript.h"

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"

namespace sd::flow {

void IntroScript::Awake() {
    videoPlayer = Ref<VideoPlayer>(GetComponent<VideoPlayer>());
}

void IntroScript::Start() {
    log::Info("Start Intro");
    if (VideoPlayer* player = videoPlayer.Get())
        player->Play();
    StartRoutine(C_WaitAndLoad());
}

float IntroScript::ClipLength() const {
    VideoPlayer* player = videoPlayer.Get();
    // A missing player or clip counts as length 0. `VideoTime` is likewise 0 without a player, so
    // `Update` sees 0 >= 0 and loads at once instead of hanging on the intro.
    return player && player->clip ? player->clip->length : 0.0f;
}

float IntroScript::VideoTime() const {
    VideoPlayer* player = videoPlayer.Get();
    return player ? player->time() : 0.0f;
}

void IntroScript::Update() {
    if (loadRequested_)
        return;
    if (VideoTime() >= ClipLength()) {
        log::Info("By Update");
        Load();
    }
}

Routine IntroScript::C_WaitAndLoad() {
    // The length is read once, before waiting: an 8 s clip waits 9 s, and no clip waits 1 s.
    co_await Seconds{ClipLength() + 1.0};
    // These readings are only logged; `Load` follows whatever they show.
    const float length = ClipLength();
    const float time = VideoTime();
    log::Info("By C_Wait");
    log::Info("videoPlayer.time: {}", time);
    log::Info("videoPlayer.clip.length: {}", length);
    log::Info("Dif: {}", length - time);
    log::Info(">=: {}", time >= length ? "True" : "False");
    Load();
}

void IntroScript::Load() {
    // Both the end of the video and the fallback wait come here; only the first switches.
    if (loadRequested_)
        return;
    // Set before the scene request, so later `Update` calls return at their first check.
    loadRequested_ = true;
    log::Info("Load MainScene");
    if (World* w = World::Current())
        w->Scenes().LoadScene(sceneLoadAfter, LoadSceneMode::Single);
}

}  // namespace sd::flow
