#pragma once
/// GameScript: marks a loaded level (the tutorial level too) and carries the level's money
/// and bot count. Its live Instance is how others tell a level from the hub. Main thread only.

#include <cstdint>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace sd::flow {

class GameScript : public Behaviour {
public:
    GameScript();
    /// The live level controller; empty once its scene is gone.
    static inline Ref<GameScript> Instance;

    /// Money earned in this play; bots add to it when they die.
    std::int32_t MoneyReward = 0;
    /// Bots in the level; each bot adds one when it is created.
    std::int32_t LevelBotsCount = 0;

    void Start() override;
};

/// HubScript: marks the loaded hub. Main thread only.
class HubScript : public Behaviour {
public:
    HubScript();
    /// The live hub controller; empty once its scene is gone.
    static inline Ref<HubScript> Instance;

    /// Reads the hub tutorial flag (the first read of the save record builds it).
    void Start() override;
};

/// Registers the flow's components with the type registry.
void RegisterFlowTypes();

}  // namespace sd::flow
