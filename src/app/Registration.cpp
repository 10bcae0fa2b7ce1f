#include "app/Registration.h"

#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sd::app {

void RegisterAllTypes() { RegisterCoreTypes(); }

void StartServices(World&, const Options& options, const std::filesystem::path&) {
    if (!options.headless) log::Warning("The window is not built yet; running headless");
}

void StopServices(World&) {}

bool QuitRequested() { return false; }

}  // namespace sd::app
