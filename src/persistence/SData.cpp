#include "persistence/SData.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sd::persistence {

namespace detail {

std::string CurrentKeyText() {
    return std::to_string(SData::Count);
}

void AdvanceKey() {
    ++SData::Count;
}

}  // namespace detail

void SData::LateInitHubArrays(const HubSizes& sizes) {
    auto size = [](std::int32_t n) { return static_cast<std::size_t>(std::max(0, n)); };
    const std::size_t weaponSlots = size(sizes.weaponSlots);
    const std::size_t colourSlots = size(sizes.colourSlots);
    const std::size_t bodySlots = size(sizes.bodySlots);

    ColorOpen.LateInit(std::vector<std::int32_t>(size(sizes.colours), 0));
    BodyOpen.LateInit(std::vector<std::int32_t>(size(sizes.bodies), 0));
    WeaponBought.LateInit(std::vector<bool>(weaponSlots, false));

    // A new player finds every weapon laid out in its own slot, as far as slots reach.
    std::vector<std::int32_t> weapons(weaponSlots, -1);
    for (std::size_t j = 0; j < std::min(weaponSlots, size(sizes.weapons)); ++j) {
        weapons[j] = static_cast<std::int32_t>(j);
    }
    Weapons.LateInit(weapons);

    // The first colour and the first body come free in the first slot.
    std::vector<std::int32_t> colours(colourSlots, -1);
    if (!colours.empty())
        colours[0] = 0;
    Colors.LateInit(colours);
    std::vector<std::int32_t> bodies(bodySlots, -1);
    if (!bodies.empty())
        bodies[0] = 0;
    Bodies.LateInit(bodies);
}

}  // namespace sd::persistence
