#pragma once
/// The one place that knows every folder: registers all types with the registry and starts
/// and stops the engine services the command line asks for.

#include <filesystem>

#include "app/Options.h"

namespace sd {
class World;
}

namespace sd::app {
/// Calls every folder's Register...Types().
void RegisterAllTypes();
/// Starts the engine services (physics, rendering, audio, ...) and adds them to the world;
/// false after one error line when one cannot start (no window: the game exits with 2).
[[nodiscard]] bool StartServices(World& world, const Options& options,
                                 const std::filesystem::path& dataDir);
/// Stops them again, in reverse order.
void StopServices(World& world);
/// True once the player closed the window (or the autoplay finished).
bool QuitRequested();
/// True once the screenshot the command line asked for is written. Before StopServices.
bool ScreenshotWritten();
/// Writes the next frame drawn to `file` (an input script's screenshot step), in place of
/// any screenshot still to come; false in a run that draws nothing (headless).
bool RequestNextFrameScreenshot(const std::filesystem::path& file);
}  // namespace sd::app
