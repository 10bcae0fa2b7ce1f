#pragma once
/// Registers every toolkit component with the type registry, so scenes can name them.

namespace sd::toolkit {

void RegisterToolkitTypes();

}  // namespace sd::toolkit
