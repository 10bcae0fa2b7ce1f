#include "autoplay/Slices.h"

#include "autoplay/CutTestSlice.h"
#include "autoplay/FightSlice.h"
#include "autoplay/HubSlice.h"
#include "autoplay/TutorSlice.h"

namespace sd::autoplay {

std::vector<std::unique_ptr<Slice>> StandardSlices() {
    std::vector<std::unique_ptr<Slice>> slices;
    slices.push_back(std::make_unique<CutTestSlice>());
    // The first slice that wants the screen plays it: a running tutorial before the hub,
    // the end screen before the fight it ends.
    slices.push_back(std::make_unique<TutorSlice>());
    slices.push_back(std::make_unique<HubSlice>());
    slices.push_back(std::make_unique<FightSlice>());
    return slices;
}

}  // namespace sd::autoplay
