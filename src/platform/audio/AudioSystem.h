#pragma once
/// AudioSystem: the frame-loop service of sound. Add one to the world at start-up:
///
///     AudioSystem audio;
///     world.AddSystem(&audio);
///
/// At the start of each frame it moves every playing source on by the frame's real time and
/// applies volumes and mixer levels, so a sound started in this frame's Update begins at 0
/// and a level set this frame is heard from the next. The device opens on first use; where
/// there is no sound card SDL's dummy driver stands in with the same timing. Main thread only.

#include "platform/core/World.h"

namespace sd {

class AudioSystem final : public WorldSystem {
public:
    void OnInput() override;
};

}  // namespace sd
