#pragma once
/// Registration of the toolkit's object state, timer, interaction and link components.

namespace sd::toolkit {

void RegisterStateToolkitTypes();

}  // namespace sd::toolkit
