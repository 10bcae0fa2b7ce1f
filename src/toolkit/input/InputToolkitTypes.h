#pragma once
/// Registers the virtual input model's types (records, avatar input, hub, post-processor,
/// transfer, configuration, cursor, vibration) under their scene names. Main thread only.

namespace sd::toolkit {

void RegisterInputToolkitTypes();

}  // namespace sd::toolkit
