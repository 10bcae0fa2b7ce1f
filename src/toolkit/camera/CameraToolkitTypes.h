#pragma once
/// Registers the camera views' types under their scene names. Main thread only.

namespace sd::toolkit {

void RegisterCameraToolkitTypes();

}  // namespace sd::toolkit
