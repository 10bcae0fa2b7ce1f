#pragma once
/// IntroScript: plays the intro video, then replaces the intro scene with the main scene,
/// when the video reaches its end or, should it stall, one second after its length has
/// passed. The switch is asked for once. Main thread only.

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace sd {
class VideoPlayer;
}

namespace sd::flow {

class IntroScript : public Behaviour {
public:
    /// The scene that replaces the intro.
    std::string sceneLoadAfter = "MainScene";
    /// The video player on the same object, found when the intro wakes.
    Ref<VideoPlayer> videoPlayer;

    void Awake() override;
    void Start() override;
    void Update() override;
    /// Asks for `sceneLoadAfter` to replace every loaded scene (once).
    void Load();
    /// Waits the clip's length and one second more, then loads.
    Routine C_WaitAndLoad();

private:
    float ClipLength() const;
    float VideoTime() const;
    bool loadRequested_ = false;
};

}  // namespace sd::flow
