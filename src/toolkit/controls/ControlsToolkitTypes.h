#pragma once
/// Registers the on-screen and mechanical controls under their scene names. Main thread only.

namespace sd::toolkit {

void RegisterControlsToolkitTypes();

}  // namespace sd::toolkit
