// The level screen and the end of a fight on the shipped level screen, in a small level
// scene: the title, the stage bar, the end screen, the reward wheel, the pay-out and the
// new-item display.

#include <cmath>

#include "flow/AudioHelper.h"
#include "meta/EndUI.h"
#include "meta/GameUI.h"
#include "meta/Item.h"
#include "meta/MetaFixture.h"
#include "meta/MoneyUI.h"
#include "meta/catalogue/RewardRules.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sd::meta {
namespace {

using persistence::SLS;

class EndScreenTest : public test::MetaWorld {
protected:
    EndScreenTest() {
        Boot();
        // The hub sizes the reward arrays on every visit; this world's hub is a stand-in.
        SLS::Data().LateInitHubArrays({.colours = 8,
                                       .bodies = 5,
                                       .weapons = 4,
                                       .weaponSlots = 6,
                                       .colourSlots = 6,
                                       .bodySlots = 6});
    }
    // Loads "Level_1" behind the load screen with `bots` bots and lays the level screen over it.
    void StartLevel(std::int32_t level, std::int32_t bots) {
        SLS::Data().Level.Value(level);
        flow::SceneLoader::LoadLevel("Level_1", false);
        Run(0.1);
        ASSERT_EQ(Content(), "Level_1");
        flow::GameScript::Instance->LevelBotsCount = bots;
        auto screen = Assets::Load<Template>("templates/LevelScreen.json");
        ASSERT_NE(screen, nullptr);
        root = Instantiate(*screen);
        world.Step();  // the screen's Start
        ASSERT_TRUE(GameUI::Instance);
        end = EndUI::Instance.Get();
        wheel = end->circleBar.Get();
        ASSERT_NE(wheel, nullptr);
    }
    // Ends the fight and waits for the screen to come up.
    void EndFight(bool win) {
        end->Show(win);
        Run(end->waitForShowTime + 0.02);
        ASSERT_TRUE(end->gameObject()->activeInHierarchy());
    }
    // Holds the arrow at `value` (no swing) and lets the wheel read it.
    void HoldArrow(float value) {
        wheel->arrowSpeed = 0.0f;
        wheel->currentValue = value;
        world.Step();
    }
    NewItemUI* NewItem() { return GameUI::Instance->newItemUI.Get(); }
    void Steps(std::vector<RewardStep> steps) {
        auto rewards = std::make_shared<RewardsItemScrObj>();
        rewards->RewardSteps = std::move(steps);
        NewItem()->rewardsData = rewards;
    }

    GameObject* root = nullptr;
    EndUI* end = nullptr;
    CircleBar* wheel = nullptr;
};

TEST_F(EndScreenTest, TitleAndStageBarFollowTheLevelAndEachBotDown) {
    struct Case {
        std::int32_t level, bots;
        const char* title;
        std::vector<float> fills;  // before the first kill, then after each
    };
    const Case cases[] = {
        {0, 1, "TUTORIAL", {0.0f, 1.0f}},  // one marker: empty, then full, never more
        {3, 5, "LEVEL 3", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const Case& c : cases) {
        StartLevel(c.level, c.bots);
        EXPECT_EQ(GameUI::Instance->currentLevelText->text, c.title);
        ProgBarScript* bar = ProgBarScript::Instance.Get();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(combat::StageBar::Instance.Get(), bar);
        ASSERT_EQ(bar->stages.size(), static_cast<std::size_t>(c.bots));
        EXPECT_TRUE(GameUI::Instance->EightImage->activeSelf());
        for (std::size_t kills = 0; kills < c.fills.size(); ++kills) {
            EXPECT_FLOAT_EQ(bar->fillImage->fillAmount, c.fills[kills])
                << c.title << " after " << kills << " kills";
            combat::StageBar::Instance->NextStage();
        }
        if (c.bots == 5) {
            bar->SetStage(2);
            EXPECT_TRUE(bar->stages[1]->past->activeSelf());
            EXPECT_TRUE(bar->stages[2]->current->activeSelf());
            EXPECT_FALSE(bar->stages[2]->past->activeSelf());
            EXPECT_TRUE(bar->stages[4]->future->activeSelf());
        }
        combat::LevelHint::Instance->HideHint();
        EXPECT_FALSE(GameUI::Instance->EightImage->activeSelf());
        Object::Destroy(root);
        world.Step();
    }
}

TEST_F(EndScreenTest, AWinCountsThePlayOnceAdvancesTheLevelAndShowsTheScreenTwoSecondsLater) {
    StartLevel(1, 2);
    log::Capture capture;
    combat::EndScreen::Instance->Show(true);
    combat::EndScreen::Instance->Show(false);  // the player falling after the last bot
    EXPECT_TRUE(combat::EndScreen::Instance->Showed());
    EXPECT_EQ(SLS::Data().LevelsPassed.Value(), 1);
    EXPECT_EQ(SLS::Data().Level.Value(), 2);
    EXPECT_EQ(capture.Count("End: level_n(1) level_c(1) Win t("), 1);
    EXPECT_EQ(capture.Count(" Lose "), 0);
    EXPECT_EQ(flow::GameScript::Instance->MoneyReward, 50);  // no bot paid: the base
    EXPECT_TRUE(end->winUI->activeSelf());
    EXPECT_FALSE(end->loseUI->activeSelf());
    EXPECT_TRUE(end->StopCircleBarBtn->activeSelf());
    EXPECT_FALSE(end->NextBtn->activeSelf());
    Run(1.9);
    EXPECT_FALSE(end->gameObject()->activeInHierarchy());
    Run(0.12);
    EXPECT_TRUE(end->gameObject()->activeInHierarchy());
}

TEST_F(EndScreenTest, ALossReportsTheShareOfBotsDownAndKeepsTheLevel) {
    struct Case {
        std::int32_t bots, kills;
        const char* progress;
    };
    for (const Case& c : {Case{3, 1, " 33%"}, Case{5, 1, " 20%"}, Case{4, 2, " 50%"}}) {
        StartLevel(2, c.bots);
        for (int k = 0; k < c.kills; ++k) combat::StageBar::Instance->NextStage();
        log::Capture capture;
        end->Show(false);
        EXPECT_EQ(capture.Count(std::string(" Lose t(")), 1);
        EXPECT_EQ(capture.Count(c.progress), 1) << c.bots << " bots, " << c.kills << " down";
        EXPECT_EQ(SLS::Data().Level.Value(), 2);
        EXPECT_FALSE(end->winUI->activeSelf());
        EXPECT_TRUE(end->loseUI->activeSelf());
        Object::Destroy(root);
        world.Step();
    }
}

TEST_F(EndScreenTest, TheArrowSwingsOverTheTopClampingAndTurningAtBothEnds) {
    StartLevel(1, 2);
    EndFight(true);
    bool sawMax = false, sawZero = false;
    std::vector<std::string> labels;
    for (int f = 0; f < 220; ++f) {
        world.Step();
        const float v = wheel->currentValue;
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, wheel->maxFill);
        // The needle stays on the wheel's half: never below its centre line.
        EXPECT_GE(wheel->arrow->up().y, -1e-4f) << "at " << v;
        if (v == wheel->maxFill) {
            sawMax = true;
            EXPECT_EQ(wheel->direction, -1);
            EXPECT_LT(math::Angle(wheel->arrow->rotation(), wheel->maxFakeArrow->rotation()),
                      0.01f);
        }
        if (v == 0.0f && f > 0) {
            sawZero = true;
            EXPECT_EQ(wheel->direction, 1);
        }
        const std::string& label = wheel->currentCircleText->text;
        if (labels.empty() || labels.back() != label)
            labels.push_back(label);
    }
    EXPECT_TRUE(sawMax);
    EXPECT_TRUE(sawZero);
    // The zones and their labels cover the wheel's upper half only.
    for (std::size_t i = 0; i < wheel->circles.size(); ++i) {
        Image* zone = wheel->circles[i].Get();
        for (Vec2 p : FillTriangles(zone->rectTransform()->rect(), zone->fillMethod,
                                    zone->fillOrigin, zone->fillClockwise, zone->fillAmount))
            EXPECT_GE(p.y, -1e-3f) << "zone " << i;
        EXPECT_GT(wheel->circleTexts[i]->transform()->localPosition().y, 0.0f) << "label " << i;
    }
    EXPECT_TRUE(end->tickSound->audioSource->isPlaying());
    // Left to right over the top and back: x2 x3 x5 x3 x2 x3 x5 ...
    ASSERT_GE(labels.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 6),
              (std::vector<std::string>{"x2", "x3", "x5", "x3", "x2", "x3"}));
}

TEST_F(EndScreenTest, StoppingPaysTheRewardOnceAndALossLeadsToTheHub) {
    StartLevel(1, 3);
    flow::GameScript::Instance->MoneyReward = 30;
    EndFight(false);
    HoldArrow(0.17f);  // in the x3 zone
    EXPECT_EQ(end->moneyText->text, "90 <sprite=0>");
    EXPECT_EQ(wheel->currentCircleText->text, "x3");
    log::Capture capture;
    end->StopCircleBar();
    end->StopCircleBar();  // a second finger on the button in the same frame
    EXPECT_EQ(SLS::Data().Money.Value(), 50 + 90);
    EXPECT_EQ(capture.Count(log::Level::Info, "End screen: reward 30 x3 = 90"), 1);
    EXPECT_FALSE(end->StopCircleBarBtn->activeSelf());
    EXPECT_TRUE(end->stopSound->audioSource->isPlaying());
    // The label pulses up and back, a second passes, and the hub loads behind the load screen.
    float biggest = 1.0f;
    for (int f = 0; f < 60; ++f) {
        world.Step();
        biggest = std::max(biggest, end->moneyText->transform()->localScale().x);
    }
    EXPECT_GE(biggest, 1.5f);
    EXPECT_EQ(end->moneyText->transform()->localScale(), Vec3(1.0f));
    Run(1.3);
    EXPECT_EQ(Content(), "HUB");
    EXPECT_EQ(capture.Count("Scene 'HUB' loaded"), 1);
    EXPECT_EQ(SLS::Data().ColorOpen.Get(1), 0);  // a loss unlocks nothing
}

TEST_F(EndScreenTest, AWinFillsTheNextRewardAndItsNextButtonLeadsOnOnce) {
    StartLevel(1, 2);
    Steps({{ItemType::Color, 1, 25}});
    SLS::Data().ColorOpen.Set(1, 28);
    EndFight(true);
    HoldArrow(0.25f);  // x5 of the base 50
    end->StopCircleBar();
    EXPECT_EQ(SLS::Data().Money.Value(), 50 + 250);
    Run(2.1);  // the pulse and the second after it
    NewItemUI* display = NewItem();
    ASSERT_TRUE(display->gameObject()->activeInHierarchy());
    EXPECT_FALSE(end->gameObject()->activeInHierarchy());  // the display is its sibling
    EXPECT_EQ(SLS::Data().ColorOpen.Get(1), 53);           // saved when the fill starts
    EXPECT_FALSE(display->nextBtn->activeSelf());
    Item* tile = display->newItem.Get();
    EXPECT_EQ(tile->ItemID, 1);
    EXPECT_FALSE(tile->image->gameObject()->activeSelf());
    EXPECT_TRUE(tile->newItemImage->gameObject()->activeSelf());
    // 25 points at 50 per second: half a second of fill, then a second to the next button.
    Run(0.52);
    EXPECT_EQ(display->percentText->text, "53%");  // 0.53 x 100 in floats is 52.99...
    EXPECT_FLOAT_EQ(tile->newItemImage->fillAmount, 0.53f);
    EXPECT_EQ(tile->transform()->localScale(), Vec3(1.0f));  // no pulse short of 100
    Run(0.9);
    EXPECT_FALSE(display->nextBtn->activeSelf());
    Run(0.2);
    EXPECT_TRUE(display->nextBtn->activeSelf());
    EXPECT_EQ(Content(), "Level_1");

    log::Capture capture;
    end->NextClick();
    end->NextClick();  // a double tap
    Run(0.5);
    EXPECT_EQ(Content(), "HUB");
    EXPECT_EQ(capture.Count("Scene 'HUB' loaded"), 1);
}

TEST_F(EndScreenTest, AFillToAHundredPulsesAndPlacesTheItem) {
    StartLevel(1, 2);
    Steps({{ItemType::Color, 1, 25}});
    SLS::Data().ColorOpen.Set(1, 75);
    EndFight(true);
    end->StopCircleBar();
    Run(2.1);
    EXPECT_EQ(SLS::Data().ColorOpen.Get(1), 100);
    EXPECT_EQ(SLS::Data().Colors.Get(1), 1);  // colour 0 holds slot 0; slot 1 was empty
    Item* tile = NewItem()->newItem.Get();
    float biggest = 1.0f;
    for (int f = 0; f < 80; ++f) {
        world.Step();
        biggest = std::max(biggest, tile->transform()->localScale().x);
    }
    EXPECT_EQ(NewItem()->percentText->text, "100%");
    EXPECT_GE(biggest, 1.5f);
    EXPECT_EQ(tile->transform()->localScale(), Vec3(1.0f));
}

TEST_F(EndScreenTest, ZonesFromBadContentCountAsOneAndAnArrowPastThemAllTakesTheWidest) {
    StartLevel(1, 2);
    Transform* zones = wheel->circlesRoot.Get();
    ASSERT_EQ(zones->childCount(), 5);
    auto label = [&](int i) {
        return zones->GetChild(i)->gameObject()->GetComponentInChildren<Text>();
    };
    auto fill = [&](int i) -> float& {
        return zones->GetChild(i)->gameObject()->GetComponent<Image>()->fillAmount;
    };
    label(1)->text = "three";
    label(2)->text = "x";
    label(3)->text = "x4.5";
    log::Capture capture;
    wheel->Init();
    EXPECT_EQ(capture.CountLevel(log::Level::Error), 3);
    EXPECT_EQ(capture.Count("CircleBar LevelScreen/EndScreen/Wheel/Zones/Zone1: zone 1 label "
                            "'three' is not x<number>; it counts as x1"),
              1);
    EXPECT_EQ(wheel->values, (std::vector<float>{2, 1, 1, 1, 2}));

    fill(3) = 0.29f;  // the same bound as zone 2: the earlier child pays
    EXPECT_EQ(wheel->GetOn(0.25f), 1.0f);
    label(2)->text = "x7";
    wheel->Init();
    EXPECT_EQ(wheel->GetOn(0.25f), 7.0f);

    // Past every zone (a bound shrunk below the arrow's travel): the widest, logged once.
    fill(0) = 0.4f;
    fill(1) = 0.4f;
    label(1)->text = "x9";
    wheel->Init();
    log::Capture past;
    EXPECT_EQ(wheel->GetOn(0.45f), 2.0f);
    EXPECT_EQ(wheel->GetOn(0.5f), 2.0f);
    EXPECT_EQ(past.Count("no zone reaches 0.45; using the widest zone"), 1);
    EXPECT_EQ(past.CountLevel(log::Level::Error), 1);

    // No zones at all: multiplier 1.
    for (int i = zones->childCount() - 1; i >= 0; --i) zones->GetChild(i)->SetParent(nullptr);
    wheel->Init();
    EXPECT_EQ(wheel->GetOn(0.1f), 1.0f);
}

TEST_F(EndScreenTest, AWheelSwitchedOffAndOnKeepsOneArrow) {
    StartLevel(1, 2);
    EndFight(true);
    world.Step();
    wheel->SetEnabled(false);
    wheel->SetEnabled(true);
    world.StepFrames(3);  // the new routine's first frame does nothing
    const float before = wheel->currentValue;
    world.Step();
    EXPECT_NEAR(std::abs(wheel->currentValue - before), 0.02f * wheel->arrowSpeed, 1e-5f);
}

TEST_F(EndScreenTest, SpeedsOfZeroEndThePulseAndTheFillAtOnce) {
    StartLevel(1, 2);
    Steps({{ItemType::Color, 1, 50}});
    SLS::Data().ColorOpen.Set(1, 50);
    end->scaleSpeed = 0.0f;
    NewItem()->fillSpeed = -1.0f;
    NewItem()->scaleSpeed = 0.0f;
    EndFight(true);
    log::Capture capture;
    end->StopCircleBar();
    world.StepFrames(2);
    EXPECT_EQ(end->moneyText->transform()->localScale(), Vec3(1.0f));
    Run(1.05);  // no pulse: only the second's pause
    EXPECT_TRUE(NewItem()->gameObject()->activeInHierarchy());
    world.StepFrames(2);
    EXPECT_EQ(NewItem()->percentText->text, "100%");
    EXPECT_EQ(capture.Count("EndUI LevelScreen/EndScreen: scaleSpeed 0 is not above 0; the pulse "
                            "ends at once"),
              1);
    EXPECT_EQ(capture.Count("fillSpeed -1 is not above 0; the fill ends at once"), 1);
    EXPECT_EQ(capture.Count("NewItemUI LevelScreen/NewItemDisplay: scaleSpeed 0"), 1);
    Run(1.1);
    EXPECT_TRUE(NewItem()->nextBtn->activeSelf());
}

}  // namespace
}  // namespace sd::meta
