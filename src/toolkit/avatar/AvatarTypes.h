#pragma once
/// Registration of the toolkit's basic avatar controller and seat.

namespace sd::toolkit {

void RegisterAvatarToolkitTypes();

}  // namespace sd::toolkit
