#pragma once
/// GameScript: marks a loaded level (the tutorial level too) and carries the level's money
/// and bot count. Its live Instance is how others tell a level from the hub. Main thread only.

#include <cstdint>
#include <functional>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace sd::flow {

/// PlayerHooks: what the level and the hub ask of the player character, which lives in combat,
/// a layer above the flow. The live player fills them when it is created and clears them when
/// it goes; each reads empty without a player, so every caller tests it.
struct PlayerHooks {
    /// Replaces the player by a fresh copy of the equipped body's template.
    static inline std::function<void()> Rebuild;
    /// Deactivates the player's scene object (the level's placeholder, the hub tutorial).
    static inline std::function<void()> Hide;
    /// Re-arms the player with the weapon of this ID (-1 for none).
    static inline std::function<void(std::int32_t)> Rearm;
};

class GameScript : public Behaviour {
public:
    GameScript();
    /// The live level controller; empty once its scene is gone.
    static inline Ref<GameScript> Instance;

    /// Money earned in this play; bots add to it when they die.
    std::int32_t MoneyReward = 0;
    /// Bots in the level; each bot adds one when it is created.
    std::int32_t LevelBotsCount = 0;

    /// Hides the scene's placeholder player until `Start` rebuilds it.
    void Awake() override;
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
