/*
 * Runs the end of a fight from result to exit. EndUI::Show records the result once and starts a
 * delayed reveal; while the wheel turns, CircleBar::Step passes the multiplier under the arrow to
 * EndUI::BarScriptChange, which keeps currentReward up to date. StopCircleBar freezes the wheel,
 * pays that sum and starts the closing effect, which hands over to NewItemUI after a win that
 * advanced an item, or else loads the hub. EndUI::Init has to come first, since it publishes the
 * screen and builds the zone lists. The animations are routines, so they test their references
 * again after a wait.
 */
#include "meta/EndUI.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "combat/CameraScript.h"
#include "combat/Joystick.h"
#include "combat/PlayerScript.h"
#include "flow/AnalyticsHelper.h"
#include "flow/AudioHelper.h"
#include "flow/ExtraLevel.h"
#include "flow/GameScript.h"
#include "flow/SceneLoader.h"
#include "meta/GameUI.h"
#include "meta/HubUI.h"
#include "meta/Item.h"
#include "meta/MoneyUI.h"
#include "meta/catalogue/Catalogues.h"
#include "meta/catalogue/RewardRules.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace sd::meta {
namespace {
void SetShown(const Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.Get())
        g->SetActive(shown);
}

// The clamp comes before the cast because converting a double outside the int32 range is undefined
// behaviour. NaN and infinity give 0, and fractions are cut toward zero, so 149.9 becomes 149.
std::int32_t TruncToInt(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(v),
                                                double{std::numeric_limits<std::int32_t>::min()},
                                                double{std::numeric_limits<std::int32_t>::max()}));
}

// "x3": the multiplier as the wheel's labels print it (a whole number without decimals).
std::string MultiplierText(float v) {
    return fmt::format("{}", v);
}

std::int32_t LevelMoney() {
    const flow::GameScript* game = flow::GameScript::Instance.Get();
    return game ? game->MoneyReward : 0;
}
}  // namespace

// Growing and shrinking each take about 0.5 / speed seconds, so half a second each way at speed 1.
// The target may be destroyed while the routine waits for a frame, hence the second test before
// each write.
Routine C_Pulse(Ref<Transform> target, float speed) {
    if (speed > 0.0f) {
        while (target && target->localScale().x < 1.5f) {
            co_await NextFrame{};
            if (!target)
                co_return;
            target->SetLocalScale(target->localScale() + Vec3(Time::deltaTime * speed));
        }
        while (target && target->localScale().x > 1.0f) {
            co_await NextFrame{};
            if (!target)
                co_return;
            target->SetLocalScale(target->localScale() - Vec3(Time::deltaTime * speed));
        }
    }
    // The last step usually lands a little below 1, so the exact scale is set here; this also
    // covers a speed of 0 or less.
    if (target)
        target->SetLocalScale(Vec3(1.0f));
}

// ---- the wheel ----

void CircleBar::Init() {
    // Clearing first lets Init run again without doubling the zones.
    circles.clear();
    circleTexts.clear();
    values.clear();
    Transform* root = circlesRoot.Get();
    if (!root)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        GameObject* zone = root->GetChild(i)->gameObject();
        // The three lists grow by one entry per child, even when the image or label is missing, so
        // an index found in circles also fits values.
        circles.emplace_back(zone->GetComponent<Image>());
        Text* label = zone->GetComponentInChildren<Text>(true);
        circleTexts.emplace_back(label);
        // A zone's label reads prefix, whole number, suffix ("x3").
        float value = 1.0f;
        const std::string text = label ? label->text : std::string();
        // The strict comparison demands at least one character between prefix and suffix. With
        // prefix "x" and no suffix, "x3" parses to 3, while "x2.5" stops at the point, fails the
        // end test and counts as 1.
        bool ok = text.size() > prefix.size() + suffix.size() && text.starts_with(prefix) &&
                  text.ends_with(suffix);
        if (ok) {
            const char* first = text.data() + prefix.size();
            const char* last = text.data() + text.size() - suffix.size();
            std::int32_t n = 0;
            auto [end, ec] = std::from_chars(first, last, n);
            ok = ec == std::errc() && end == last;
            if (ok)
                value = static_cast<float>(n);
        }
        if (!ok)
            log::Error("CircleBar {}: zone {} label '{}' is not {}<number>{}; it counts as x1",
                       zone->Path(), i, text, prefix, suffix);
        values.push_back(value);
    }
}

float CircleBar::GetOn(float searchPointer) {
    int found = -1;
    float best = 0.0f;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const Image* zone = circles[i].Get();
        if (!zone)
            continue;
        // The zone with the smallest upper bound at or above the pointer wins. With bounds 0.1,
        // 0.3 and 0.5 and a pointer of 0.2, the differences are -0.1, 0.1 and 0.3, so the second
        // zone is taken; on equal bounds the earlier one stays.
        const float diff = zone->fillAmount - searchPointer;
        if (diff >= 0.0f && (found < 0 || diff < best)) {
            found = static_cast<int>(i);
            best = diff;
        }
    }
    if (found < 0) {
        // An arrow past every zone: the widest zone (the earlier on a tie) pays.
        float widest = -std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < circles.size(); ++i) {
            const Image* zone = circles[i].Get();
            if (zone && zone->fillAmount > widest) {
                widest = zone->fillAmount;
                found = static_cast<int>(i);
            }
        }
        // Step asks on each frame, so the flag keeps the log to one message per wheel.
        if (!warnedNoZone_) {
            warnedNoZone_ = true;
            log::Error("CircleBar {}: no zone reaches {}; using the widest zone",
                       gameObject()->Path(), searchPointer);
        }
    }
    // With no live zone image the neutral multiplier 1 leaves the reward as earned.
    if (found < 0 || static_cast<std::size_t>(found) >= values.size())
        return 1.0f;
    return values[static_cast<std::size_t>(found)];
}

// The arrow position and the last shown multiplier are kept, so Multiplier() still answers after
// the stop.
void CircleBar::Stop() {
    StopRoutine(arrowRoutine_);
    arrowRoutine_ = {};
}

void CircleBar::OnEnable() {
    // A wheel switched off and on again keeps one arrow: the routine of the earlier enable
    // (disabling stops no routine) gives way to the new one.
    Stop();
    arrowRoutine_ = StartRoutine(C_ArrowMoveLogic());
}

Routine CircleBar::C_ArrowMoveLogic() {
    co_await NextFrame{};
    for (;;) {
        Step();
        // The test follows the step, so a wheel switched off during the wait takes one last step
        // before its routine ends.
        if (!isActiveAndEnabled())
            co_return;
        co_await NextFrame{};
    }
}

void CircleBar::Step() {
    // At speed 0.5 and maxFill 0.5 the arrow needs one second from end to end. Overshoot from a
    // long frame is cut at either end, and the direction turns there.
    currentValue += Time::deltaTime * arrowSpeed * static_cast<float>(direction);
    if (currentValue >= maxFill) {
        currentValue = maxFill;
        direction = -1;
    } else if (currentValue <= 0.0f) {
        currentValue = 0.0f;
        direction = 1;
    }
    // The screen hears the multiplier on each step because the money it multiplies may have
    // changed; the wheel's own label is rewritten just when the multiplier differs. shown_ starts
    // at -1, so the first step fills the label.
    const float multiplier = GetOn(currentValue);
    if (EndUI* end = EndUI::Instance.Get())
        end->BarScriptChange(multiplier);
    if (multiplier != shown_) {
        shown_ = multiplier;
        if (Text* t = currentCircleText.Get())
            t->text = prefix + MultiplierText(multiplier) + suffix;
    }
    if (Transform* a = arrow.Get(); a && minFakeArrow && maxFakeArrow) {
        // The position is scaled to 0..1 for the rotation blend, so 0.25 of 0.5 gives the halfway
        // angle; a maxFill of 0 would otherwise divide by zero.
        const float t = maxFill > 0.0f ? currentValue / maxFill : 0.0f;
        a->SetRotation(math::Slerp(minFakeArrow->rotation(), maxFakeArrow->rotation(), t));
    }
}

// ---- the end screen ----

void EndUI::Init() {
    // One object is published under two types: the combat layer reports through EndScreen, while
    // the wheel finds EndUI directly.
    Instance = Ref<EndUI>(this);
    combat::EndScreen::Instance = Ref<combat::EndScreen>(this);
    if (CircleBar* wheel = circleBar.Get())
        wheel->Init();
}

void EndUI::Show(bool won) {
    // Later results are ignored, so a play is counted once and the first result stands.
    if (showed)
        return;
    flow::GameScript* game = flow::GameScript::Instance.Get();
    // A level whose bots carried no reward still pays from a base.
    if (game && game->MoneyReward == 0)
        game->MoneyReward = 50;
    flow::SceneLoader::LevelEnd();
    win = won;
    showed = true;
    // The fight is over: the stick goes, and the winner celebrates.
    if (combat::Joystick* stick = combat::Joystick::Instance.Get())
        stick->gameObject()->SetActive(false);
    combat::PlayerScript* player = combat::PlayerScript::Instance.Get();
    if (won) {
        // The win is reported before WinLevel moves the saved level number on.
        flow::AnalyticsHelper::LevelEnd(flow::FinishResult::Win, 100);
        flow::SceneLoader::WinLevel();
        if (player)
            player->WinStateActive();
        if (combat::CameraScript* cam = combat::CameraScript::Instance.Get())
            cam->WinEffect();
    } else {
        if (player)
            if (combat::CharacterScript* enemy = player->CurrentEnemy.Get())
                enemy->WinStateActive();
        // Every bot down advanced the stage bar, so its stage counts the kills.
        const std::int32_t bots = game ? game->LevelBotsCount : 0;
        const ProgBarScript* bar = ProgBarScript::Instance.Get();
        // The clamp keeps the kills within the bot count, and a missing bar counts as none. With 5
        // bots and stage 3, LossProgress receives 2 bots left of 5.
        const std::int32_t kills = bar ? std::clamp(bar->CurrentStage, 0, bots) : 0;
        flow::AnalyticsHelper::LevelEnd(flow::FinishResult::Lose,
                                        flow::AnalyticsHelper::LossProgress(bots - kills, bots));
    }
    // The end screen's own object is still hidden and cannot run a routine.
    if (GameUI* level = GameUI::Instance.Get(); level && level->gameObject()->activeInHierarchy())
        level->StartRoutine(C_Show(won));
    else if (gameObject()->activeInHierarchy())
        StartRoutine(C_Show(won));
    else {
        // Neither object can host the routine here, so the panels are set directly and the screen
        // appears without the wait.
        SetShown(StopCircleBarBtn, true);
        SetShown(NextBtn, false);
        SetShown(winUI, won);
        SetShown(loseUI, !won);
        gameObject()->SetActive(true);
    }
}

Routine EndUI::C_Show(bool won) {
    // The routine may run on the level screen and so outlive this object; the reference tells
    // after the wait whether it still exists.
    Ref<EndUI> self(this);
    SetShown(StopCircleBarBtn, true);
    SetShown(NextBtn, false);
    SetShown(winUI, won);
    SetShown(loseUI, !won);
    co_await Seconds(waitForShowTime);
    if (self)
        gameObject()->SetActive(true);
}

void EndUI::BarScriptChange(float resultValue) {
    // A tick each time the arrow crosses into another zone's multiplier.
    if (lastMultiplier_ >= 0.0f && resultValue != lastMultiplier_)
        PlaySound(tickSound);
    lastMultiplier_ = resultValue;
    const std::int32_t reward = TruncToInt(static_cast<double>(LevelMoney()) * resultValue);
    const bool changed = reward != currentReward;
    currentReward = reward;
    Text* t = moneyText.Get();
    // The empty-text test matters when the first reward is 0: it equals the initial currentReward,
    // so the change test alone would leave the label blank.
    if (t && (changed || t->text.empty()))
        t->text = MoneyUI::MoneyLabel(currentReward);
}

void EndUI::StopCircleBar() {
    // Two fingers on the button, or a press in the frame it hides, pay once.
    if (stopped_)
        return;
    stopped_ = true;
    float multiplier = 1.0f;
    if (CircleBar* wheel = circleBar.Get()) {
        // Stopping comes before paying, so no further step can change currentReward; the
        // multiplier read below serves just the log line.
        wheel->Stop();
        multiplier = wheel->Multiplier() >= 0.0f ? wheel->Multiplier() : 1.0f;
    }
    log::Info("End screen: reward {} x{} = {}", LevelMoney(), MultiplierText(multiplier),
              currentReward);
    // The money is added before the effect starts, so payment doesn't depend on the routine
    // finishing.
    MoneyUI::AddMoney(currentReward);
    SetShown(StopCircleBarBtn, false);
    PlaySound(stopSound);
    if (gameObject()->activeInHierarchy())
        StartRoutine(C_StopCircleEffect());
}

Routine EndUI::C_StopCircleEffect() {
    if (scaleSpeed <= 0.0f && !warnedScale_) {
        warnedScale_ = true;
        log::Error("EndUI {}: scaleSpeed {} is not above 0; the pulse ends at once",
                   gameObject()->Path(), scaleSpeed);
    }
    PlaySound(coinsSound);
    // Without a money label the reference is empty and C_Pulse returns at once.
    Ref<Transform> label = moneyText ? Ref<Transform>(moneyText->transform()) : Ref<Transform>();
    co_await C_Pulse(label, scaleSpeed);
    co_await Seconds(1.0);
    bool stay = false;
    if (win)
        if (GameUI* level = GameUI::Instance.Get())
            if (NewItemUI* newItem = level->newItemUI.Get())
                stay = newItem->TryAddNewItem();
    // A true result means the new-item display has taken over, so the hub isn't loaded from here;
    // the end screen hides in both cases.
    if (!stay)
        NextClick();
    Hide();
}

void EndUI::NextClick() {
    // A double tap on next loads one hub.
    if (leaving_)
        return;
    leaving_ = true;
    flow::SceneLoader::LoadExtraLevel(flow::ExtraLevel::HUB, false);
}

void EndUI::Hide() {
    gameObject()->SetActive(false);
}

// ---- the new-item display ----

bool NewItemUI::TryAddNewItem() {
    Item* tile = newItem.Get();
    // Tested before AdvanceReward, so no reward step is used up when there is no tile to show it
    // on.
    if (!tile || !rewardsData)
        return false;
    const std::optional<RewardAdvance> advance =
        RewardRules::AdvanceReward(rewardsData->RewardSteps);
    if (!advance)
        return false;
    tile->SetData(advance->kind, advance->itemId);
    // The objects are switched on first because a hidden one cannot run a routine.
    gameObject()->SetActive(true);
    tile->gameObject()->SetActive(true);
    StartRoutine(C_FillNew(static_cast<float>(advance->startPercent),
                           static_cast<float>(advance->endPercent), advance->endPercent >= 100));
    return true;
}

std::int32_t NewItemUI::GetPercent(ItemType kind, std::int32_t itemId) {
    return RewardRules::GetPercent(kind, itemId);
}
bool NewItemUI::CheckAlreadyHave(ItemType kind, std::int32_t itemId) {
    return RewardRules::CheckAlreadyHave(kind, itemId);
}
void NewItemUI::AddPercent(ItemType kind, std::int32_t itemId, std::int32_t added) {
    RewardRules::AddPercent(kind, itemId, added);
}

void NewItemUI::ShowPercent(std::int32_t percent) {
    if (Text* t = percentText.Get())
        t->text = std::to_string(percent) + "%";
}

Routine NewItemUI::C_FillNew(float startPercent, float endPercent, bool full) {
    Ref<Item> tile = newItem;
    if (!tile)
        co_return;
    tile->NewItemUILogic();
    // The next button stays hidden until the fill, any pulse and a last pause are over.
    SetShown(nextBtn, false);
    const float target = endPercent / 100.0f;
    float fill = startPercent / 100.0f;
    Image* picture = tile->newItemImage.Get();
    if (picture)
        picture->fillAmount = fill;
    // The ends show the whole percentages as stored (0.53 x 100 in floats is 52.99...).
    ShowPercent(static_cast<std::int32_t>(startPercent));
    if (fillSpeed <= 0.0f) {
        log::Error("NewItemUI {}: fillSpeed {} is not above 0; the fill ends at once",
                   gameObject()->Path(), fillSpeed);
    } else {
        std::int32_t shown = static_cast<std::int32_t>(startPercent);
        // From 20 to 53 percent at fillSpeed 0.5, the fill runs from 0.20 to 0.53 in about 0.66
        // seconds. The loop breaks on reaching the target, leaving the exact end value to the
        // lines after it.
        while (fill < target) {
            co_await NextFrame{};
            if (!tile)
                co_return;
            fill += Time::deltaTime * fillSpeed;
            if (fill >= target)
                break;
            // The image is fetched again after each wait, since a raw pointer kept from before
            // could dangle.
            if ((picture = tile->newItemImage.Get()))
                picture->fillAmount = fill;
            const auto now = static_cast<std::int32_t>(fill * 100.0f);
            if (now != shown) {
                shown = now;
                ShowPercent(now);
            }
        }
    }
    if ((picture = tile->newItemImage.Get()))
        picture->fillAmount = target;
    ShowPercent(static_cast<std::int32_t>(endPercent));
    if (full) {
        PlaySound(unlockSound);
        SetShown(burstEffect, true);
        if (scaleSpeed <= 0.0f)
            log::Error("NewItemUI {}: scaleSpeed {} is not above 0; the pulse ends at once",
                       gameObject()->Path(), scaleSpeed);
        // The burst stays visible for as long as the pulse lasts.
        co_await C_Pulse(Ref<Transform>(tile->transform()), scaleSpeed);
        SetShown(burstEffect, false);
    }
    co_await Seconds(1.0);
    SetShown(nextBtn, true);
}

}  // namespace sd::meta
