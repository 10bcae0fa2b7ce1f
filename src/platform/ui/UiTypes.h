#pragma once
/// Registers the UI components, enumerations and asset loaders (sprites, sprite sheets,
/// fonts) with the type registry and the asset layer. Called once by the application.
/// Main thread only.

namespace sd {

void RegisterUiTypes();

}  // namespace sd
