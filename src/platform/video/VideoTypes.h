#pragma once
/// Registers the video types (VideoPlayer, the clip loader) with the type registry.
/// Main thread, at start-up.

namespace sd {

void RegisterVideoTypes();

}  // namespace sd
