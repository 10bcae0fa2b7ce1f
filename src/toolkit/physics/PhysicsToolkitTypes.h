#pragma once
/// Registers the toolkit's object physics components, so scenes can name them.

namespace sd::toolkit {

void RegisterPhysicsToolkitTypes();

}  // namespace sd::toolkit
