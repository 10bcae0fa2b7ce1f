#pragma once
/// Registers the toolkit's ragdoll and dismemberment components, so scenes can name them.

namespace sd::toolkit {

void RegisterRagdollToolkitTypes();

}  // namespace sd::toolkit
