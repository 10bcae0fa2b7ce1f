#pragma once
// The level scenes, from content/levels.json:
//   {"levelScene": {"objects": [...]},
//    "levels": [{"name": "TutorLevel", "arena": "Dojo", "music": 1, "bots": [...]}, ...]}
// Row 0 is the tutorial level (scenes/<its name>.json), row n the numbered level n
// (scenes/Level_<n>.json). Each scene is the shared level scene, the row's arena, and per bot
// along the fight line a wall hiding it and a stand-in that becomes a random bot template with
// the row's tuning:
//   {"pick": [0, 2], "weapons": [0], "slowScale": 0.65, "moneyReward": 50,
//    "choiceTimeMin": 1.4, "choiceTimeMax": 2.8, "attackDist": 1.5, "maxLongDist": 4,
//    "chanceToFake": 0, "chanceToStop": 70, "chanceToChasing": 20, "changeToJump": 0}
// (`template` in place of `pick` names one template). A row may add plain `objects`.

#include <nlohmann/json.hpp>

#include "Stage.h"

namespace sd::bake {

/// What a level row may name: how many bot templates the main scene lists and how many
/// weapons the catalogue holds.
struct LevelLimits {
    int templates = 0;
    int weapons = 0;
};

/// How many bot templates a main scene's MainScript lists (`BotsPrefabs`); 0 without one.
int BotTemplateCount(const nlohmann::ordered_json& mainScene);

/// The faults of a levels document, one line each ("levels[12].bots[2].chanceToStop: 140 is
/// outside 0..100"), in row order; empty when it can be baked.
std::vector<std::string> LintLevels(const nlohmann::ordered_json& doc, const LevelLimits& limits);

/// The scene of row `row` of a document that passed LintLevels.
nlohmann::ordered_json LevelScene(const nlohmann::ordered_json& doc, std::size_t row);

class LevelsStage : public Stage {
public:
    [[nodiscard]] std::string Name() const override { return "levels"; }
    [[nodiscard]] std::vector<StageInput> Inputs(const BakeContext& context) const override;
    Result<std::string> Run(const BakeContext& context, StageOutput& out) override;
};

}  // namespace sd::bake
