#pragma once
/// BotScript: a computer-controlled opponent. Bots register in the level's list, wait until
/// the player's targeting wakes them (`Bited`) and fight the player one at a time.
/// Main thread only.

#include <cstdint>
#include <vector>

#include "combat/CharacterScript.h"

namespace sd::combat {

class BotScript : public CharacterScript {
public:
    /// The level's registered bots.
    static inline std::vector<Ref<BotScript>> Instances;

    /// Written to the animation float "Slow" when the bot is enabled.
    float slowScale = 0.85f;
    /// Colour item IDs to pick from; empty keeps the template's material.
    std::vector<std::int32_t> randColors;
    /// This object only stands in for a random bot template.
    bool randBotPrefab = false;
    /// Indices into MainScript's `BotsPrefabs`.
    std::vector<std::int32_t> randBots;
    /// The wall that hides the bot until it is woken.
    Ref<Transform> botWall;
    /// Weapon item IDs to pick from; empty fights unarmed.
    std::vector<std::int32_t> randWeapons;
    float wallDownSpeed = 1.0f;
    std::int32_t moneyReward = 100;
    float choiceTimeMin = 0.2f;
    float choiceTimeMax = 2.0f;
    float attackDist = 2.0f;
    float maxLongDist = 6.0f;
    std::int32_t chanceToFake = 50;
    std::int32_t chanceToStop = 50;
    std::int32_t chanceToChasing = 50;
    std::int32_t changeToJump = 50;
    bool chasingEnemy = true;
    bool stopped = false;
    bool faking = false;
    bool oneJump = true;

    /// Wakes the bot.
    void Bited();
    /// Replaces this placeholder by a copy of one of the `randBots` templates.
    void ReInitBot();
    /// Takes over another bot's level tuning (not its colours, wall speed or movement).
    void CopyLogic(const BotScript& refBot);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void Move(Vec3 direction) override;
    void Die() override;

private:
    Routine C_RandLogic();
    Routine C_WallHide();

    // Set by the first physics step that measured the opponent since the bot was woken: until
    // then `enemyDist` holds nothing worth attacking on.
    bool measured_ = false;
};

/// Marker components a bot template may carry.
class BuildBot : public Behaviour {};
class CharBuildHelper : public Behaviour {};

}  // namespace sd::combat
