#pragma once
/// VideoSystem: the frame-loop service of video. Add one to the world at start-up:
///
///     VideoSystem video;
///     world.AddSystem(&video);
///
/// At the start of each frame it moves every player's clock on by the frame's real time and
/// takes the pictures that are due, so game code sees this frame's time and picture.
/// Main thread only.

#include "platform/core/World.h"

namespace sd {

class VideoSystem final : public WorldSystem {
public:
    void OnInput() override;
};

}  // namespace sd
