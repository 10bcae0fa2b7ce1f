#pragma once
/// Registration of the toolkit's object utility components.

namespace sd::toolkit {

void RegisterUtilityToolkitTypes();

}  // namespace sd::toolkit
