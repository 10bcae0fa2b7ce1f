#pragma once
/// The end of a fight: the end screen with its reward wheel (EndUI, CircleBar) and the
/// new-item display that follows a win (NewItemUI). The fight reports the result through the
/// combat layer's EndScreen hook; the screen counts the play, pays the money earned times the
/// multiplier the player stops the wheel at, advances the next reward item and leads back to
/// the hub. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/LevelHooks.h"
#include "meta/catalogue/ItemData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class Image;
class Text;
}  // namespace sd

namespace sd::flow {
class AudioHelper;
}

namespace sd::meta {

class Item;
class RewardsItemScrObj;

/// The reward wheel: an arrow swinging over zones of multipliers ("x2", "x3", "x5").
class CircleBar : public Behaviour {
public:
    /// Fill units per second.
    float arrowSpeed = 0.5f;
    std::string prefix = "x";
    std::string suffix;
    /// The arrow travels from 0 to here.
    float maxFill = 0.5f;
    /// Its children are the zones, in order.
    Ref<Transform> circlesRoot;
    Ref<Text> currentCircleText;
    Ref<Transform> arrow;
    /// The arrow's rotations at 0 and at `maxFill`.
    Ref<Transform> minFakeArrow;
    Ref<Transform> maxFakeArrow;
    /// Built by Init: each zone's image (its fill amount is the zone's upper bound), label
    /// and multiplier.
    std::vector<Ref<Image>> circles;
    std::vector<Ref<Text>> circleTexts;
    std::vector<float> values;
    float currentValue = 0.0f;
    std::int32_t direction = 1;

    void Init();
    /// The multiplier of the narrowest zone reaching `searchPointer`.
    float GetOn(float searchPointer);
    /// Freezes the arrow.
    void Stop();
    /// The multiplier last shown.
    float Multiplier() const { return shown_; }

    void OnEnable() override;

private:
    Routine C_ArrowMoveLogic();
    void Step();
    RoutineHandle arrowRoutine_;
    float shown_ = -1.0f;
    bool warnedNoZone_ = false;
};

class EndUI : public combat::EndScreen {
public:
    static inline Ref<EndUI> Instance;

    /// Scale per second of the money label's pulse.
    float scaleSpeed = 1.0f;
    /// Seconds from the end of the fight to the screen.
    float waitForShowTime = 2.0f;
    Ref<GameObject> winUI;
    Ref<GameObject> loseUI;
    /// Hidden when the screen is prepared.
    Ref<GameObject> NextBtn;
    Ref<GameObject> StopCircleBarBtn;
    Ref<CircleBar> circleBar;
    Ref<Text> moneyText;
    std::int32_t currentReward = 0;
    /// The screen has shown a result in this scene.
    bool showed = false;
    bool win = false;
    /// Sounds, each optional: the multiplier under the arrow changes, the wheel stops, the
    /// money pays out.
    Ref<flow::AudioHelper> tickSound;
    Ref<flow::AudioHelper> stopSound;
    Ref<flow::AudioHelper> coinsSound;

    /// Publishes the screen and sets up its wheel (the screen's object starts hidden).
    void Init();
    bool Showed() const override { return showed; }
    void Show(bool win) override;
    /// Bound to the stop button: pays the reward once.
    void StopCircleBar();
    /// The wheel's multiplier each frame.
    void BarScriptChange(float resultValue);
    /// Leaves for the hub, once.
    void NextClick();
    void Hide();
    /// Prepares the panels, waits and shows the screen; runs on the level screen.
    Routine C_Show(bool win);

private:
    Routine C_StopCircleEffect();
    bool stopped_ = false;
    bool leaving_ = false;
    float lastMultiplier_ = -1.0f;
    bool warnedScale_ = false;
};

/// Shows how far a won level unlocked the next reward item.
class NewItemUI : public Behaviour {
public:
    /// Scale per second of the pulse that marks a completed item.
    float scaleSpeed = 1.0f;
    /// Fill per second (0.5 = 50 percentage points).
    float fillSpeed = 0.5f;
    Ref<Text> percentText;
    std::shared_ptr<RewardsItemScrObj> rewardsData;
    Ref<meta::Item> newItem;
    Ref<GameObject> nextBtn;
    /// Plays when the item completes; may be absent.
    Ref<flow::AudioHelper> unlockSound;
    /// The burst over the completed item; may be absent.
    Ref<GameObject> burstEffect;

    /// Advances the next reward step and shows it; false when nothing advanced.
    bool TryAddNewItem();
    /// The reward rules the display applies (see RewardRules).
    static std::int32_t GetPercent(ItemType kind, std::int32_t itemId);
    static bool CheckAlreadyHave(ItemType kind, std::int32_t itemId);
    static void AddPercent(ItemType kind, std::int32_t itemId, std::int32_t added);

private:
    Routine C_FillNew(float startPercent, float endPercent, bool full);
    void ShowPercent(std::int32_t percent);
};

/// The pulse of a label or tile: up to 1.5 and back to 1 at `speed` per second. A speed of
/// 0 or less ends it at once.
Routine C_Pulse(Ref<Transform> target, float speed);

}  // namespace sd::meta
