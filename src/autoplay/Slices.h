#pragma once
/// The slices `--autoplay` plays with, one for each kind of screen; each screen's code adds
/// its slice here.

#include <memory>
#include <vector>

#include "autoplay/Slice.h"

namespace sd::autoplay {

std::vector<std::unique_ptr<Slice>> StandardSlices();

}  // namespace sd::autoplay
