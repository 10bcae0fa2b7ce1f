#pragma once
/// Registers the engine core's own types (game objects, behaviours, templates) with the type
/// registry and the asset layer. The application calls it once at start-up.

namespace sd {
void RegisterCoreTypes();
}
