/*
 * Runs the level screen: it writes the level title, prepares the end screen, builds the row of
 * stage markers and shows the opening hint. GameUI::Awake publishes the screen for other code, and
 * Start then asks the bar to build one marker per bot and sets the hand on the hint. From there
 * the bar moves only through SetStage, which repaints every marker and the fill from one stage
 * number. NextStage and HideHint override hooks of combat base types, so callers can reach them
 * without knowing these classes.
 */
#include "meta/GameUI.h"

#include <string>

#include "flow/GameScript.h"
#include "flow/SceneLoader.h"
#include "meta/EndUI.h"
#include "meta/TutorHand.h"
#include "persistence/SLS.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sd::meta {
namespace {
void SetShown(const Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.Get())
        g->SetActive(shown);
}
}  // namespace

void ProgBarStage::Past() {
    SetShown(past, true);
    SetShown(current, false);
    SetShown(future, false);
}
void ProgBarStage::Current() {
    SetShown(past, false);
    SetShown(current, true);
    SetShown(future, false);
}
void ProgBarStage::Future() {
    SetShown(past, false);
    SetShown(current, false);
    SetShown(future, true);
}

void ProgBarScript::Init(std::int32_t count, std::int32_t currentStage) {
    Instance = Ref<ProgBarScript>(this);
    // Published a second time under the base type, so a caller that knows only combat::StageBar
    // still reaches the NextStage override here.
    combat::StageBar::Instance = Ref<combat::StageBar>(this);
    // Markers left in the scene (inactive ones too) give way to the level's own.
    for (ProgBarStage* old : gameObject()->GetComponentsInChildren<ProgBarStage>(true))
        Object::Destroy(old->gameObject());
    stages.clear();
    CurrentStage = currentStage;
    Transform* parent = layoutTransform ? layoutTransform.Get() : transform();
    if (stagePrefab) {
        for (std::int32_t i = 0; i < count; ++i) {
            GameObject* marker = Instantiate(*stagePrefab, parent);
            if (!marker)
                break;
            marker->name = "Stage" + std::to_string(i);
            // A marker without the component is stored as an empty reference. SetStage skips it,
            // but it keeps its index, so the markers after it still match their stage numbers.
            stages.emplace_back(marker->GetComponent<ProgBarStage>());
        }
    }
    SetStage(CurrentStage);
}

void ProgBarScript::SetStage(std::int32_t stage) {
    CurrentStage = stage;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        ProgBarStage* s = stages[i].Get();
        if (!s)
            continue;
        const auto at = static_cast<std::int32_t>(i);
        if (at < stage)
            s->Past();
        else if (at == stage)
            s->Current();
        else
            s->Future();
    }
    if (Image* fill = fillImage.Get()) {
        // Counts the markers really built, not the count asked for. The markers sit at the ends of
        // equal spans, so five of them make four spans and stage 2 fills 2 / 4 = 0.5.
        const auto count = static_cast<std::int32_t>(stages.size());
        // With one marker (the tutorial level) there is no span between markers: the bar is
        // empty until the bot is down and full after.
        if (count <= 1)
            fill->fillAmount = stage >= 1 ? 1.0f : 0.0f;
        else
            fill->fillAmount = static_cast<float>(stage) / static_cast<float>(count - 1);
    }
}

void ProgBarScript::NextStage() {
    SetStage(CurrentStage + 1);
}

void GameUI::Awake() {
    Instance = Ref<GameUI>(this);
    combat::LevelHint::Instance = Ref<combat::LevelHint>(this);
    const std::int32_t level = persistence::SLS::Data().Level.Value();
    if (Text* t = currentLevelText.Get())
        t->text = level == 0 ? std::string("TUTORIAL") : "LEVEL " + std::to_string(level);
    if (EndUI* end = endUI.Get())
        end->Init();
}

void GameUI::Start() {
    const flow::GameScript* game = flow::GameScript::Instance.Get();
    // Without a game script the count is 0, so the bar gets no markers and its fill starts empty.
    if (ProgBarScript* bar = progBarScript.Get())
        bar->Init(game ? game->LevelBotsCount : 0, 0);
    SetShown(EightImage, true);
    // The hand stands on the hint and traces its figure-eight until the first move.
    if (TutorHand* hand = TutorHand::Instance.Get())
        if (GameObject* h = hand->hand.Get()) {
            // Hidden until now, so not laid out yet: its place comes from its layout.
            if (RectTransform* rt = h->GetComponent<RectTransform>())
                rt->Apply();
            hand->HandPoint(h->transform()->position(), false, HandState::Eight, 0.0f);
        }
}

void GameUI::HideHint() {
    SetShown(EightImage, false);
}

void GameUI::RestartLevel() {
    flow::SceneLoader::LoadCurrentLevel();
}

}  // namespace sd::meta
