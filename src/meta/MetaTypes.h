#pragma once
/// Registers the hub and level screens' components with the type registry.

namespace sd::meta {

void RegisterMetaTypes();

}  // namespace sd::meta
