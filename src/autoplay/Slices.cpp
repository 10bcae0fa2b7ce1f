#include "autoplay/Slices.h"

#include "autoplay/CutTestSlice.h"
#include "autoplay/FightSlice.h"

namespace sd::autoplay {

std::vector<std::unique_ptr<Slice>> StandardSlices() {
    std::vector<std::unique_ptr<Slice>> slices;
    slices.push_back(std::make_unique<CutTestSlice>());
    slices.push_back(std::make_unique<FightSlice>());
    return slices;
}

}  // namespace sd::autoplay
