#pragma once
/// The level screen: the level title, the hint shown until the first move, the stage bar
/// (one marker per bot, advanced by each bot down) and the end screen it prepares. Main
/// thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/LevelHooks.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class Image;
class Template;
class Text;
}  // namespace sd

namespace sd::meta {

class EndUI;
class NewItemUI;

/// One stage marker: past, current or future.
class ProgBarStage : public Behaviour {
public:
    Ref<GameObject> past;
    Ref<GameObject> current;
    Ref<GameObject> future;
    void Past();
    void Current();
    void Future();
};

class ProgBarScript : public combat::StageBar {
public:
    static inline Ref<ProgBarScript> Instance;

    Ref<Transform> layoutTransform;
    Ref<Image> fillImage;
    std::shared_ptr<Template> stagePrefab;
    std::int32_t CurrentStage = 0;
    std::vector<Ref<ProgBarStage>> stages;

    /// Publishes the bar and builds `count` markers.
    void Init(std::int32_t count, std::int32_t currentStage);
    void SetStage(std::int32_t stage);
    void NextStage() override;
};

class GameUI : public combat::LevelHint {
public:
    static inline Ref<GameUI> Instance;

    Ref<GameObject> EightImage;
    Ref<Text> currentLevelText;
    Ref<NewItemUI> newItemUI;
    Ref<ProgBarScript> progBarScript;
    Ref<EndUI> endUI;

    void HideHint() override;
    /// Bound to the restart button.
    void RestartLevel();

    void Awake() override;
    void Start() override;
};

}  // namespace sd::meta
