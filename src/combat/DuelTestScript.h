#pragma once
/// DuelTestScript: plays the duel test scene (`--scene DuelTest`), a player and a dummy on a
/// bare floor, without touching the save record: a tenth of a second in, an unarmed player
/// gets `colorID` and `weaponID`; at 1.2 s a player with no opponent takes the nearest bot.
/// Main thread only.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace sd::combat {

class DuelTestScript : public Behaviour {
public:
    std::int32_t colorID = 0;
    std::int32_t weaponID = 0;

    void Start() override;

private:
    Routine C_Play();
};

}  // namespace sd::combat
