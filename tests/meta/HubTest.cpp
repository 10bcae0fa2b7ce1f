// The hub on the shipped hub scene with the fixture catalogue and a fresh store, touched
// through the input layer as a finger would: loading the pages, tabs, buying and equipping
// weapons, dragging and tapping colours and bodies onto the fighter.

#include "flow/AudioHelper.h"
#include "meta/HubTutorial.h"
#include "meta/HubUI.h"
#include "meta/Item.h"
#include "meta/MetaFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace sd::meta {
namespace {

using persistence::SLS;

class HubTest : public test::MetaWorld {
protected:
    // The hub as it answers after its tour (the tour has its own tests).
    HubTest() : MetaWorld(/*realHub=*/true) { EXPECT_TRUE(PrefStore::Current().SetInt("0", 1)); }
    // After the tour the hub rebuilds the fighter as it starts; the counts below are of the
    // rebuilds the presses make.
    void Boot() {
        MetaWorld::Boot();
        rebuilds = 0;
    }
    PrefStore& Store() { return PrefStore::Current(); }
    HubUI& Hub() { return *HubUI::Instance; }
    Slot& Page(ItemType kind, int i) {
        auto& slots = kind == ItemType::Weapon  ? Hub().WeaponsSlots
                      : kind == ItemType::Color ? Hub().ColorsSlots
                                                : Hub().BodiesSlots;
        return *slots.at(static_cast<std::size_t>(i));
    }
    static Vec2 Centre(Component* c) {
        Canvas::ForceUpdateCanvases();
        return c->GetComponent<RectTransform>()->ScreenRect().center();
    }
    void Finger(TouchEvent::Kind kind, Vec2 p, int id = 0) {
        Input::Inject(TouchEvent{.id = id, .position = p, .kind = kind});
    }
    void Tap(Component* c) {
        const Vec2 p = Centre(c);
        Finger(TouchEvent::Down, p);
        world.Step();
        Finger(TouchEvent::Up, p);
        world.Step();
    }
    // Presses at `from`, moves to `to` in `steps` frames and lifts there.
    void Drag(Vec2 from, Vec2 to, int steps = 5) {
        Finger(TouchEvent::Down, from);
        world.Step();
        for (int i = 1; i <= steps; ++i) {
            Finger(TouchEvent::Move, from + (to - from) * (static_cast<float>(i) / steps));
            world.Step();
        }
        Finger(TouchEvent::Up, to);
        world.Step();
    }
    Item* TileIn(ItemType kind, int i) { return Page(kind, i).Item.Get(); }
    int Pulses(HapticPulse p) const { return test::PulseCount(*haptics, p); }
};

TEST_F(HubTest, AFirstStartFillsThePagesFromTheCatalogueAndOpensTheBodies) {
    Boot();
    ASSERT_TRUE(HubUI::Instance);
    ASSERT_EQ(Hub().WeaponsSlots.size(), 6u);
    for (int j = 0; j < 6; ++j) {
        Slot& slot = Page(ItemType::Weapon, j);
        EXPECT_EQ(slot.SlotID, j);
        EXPECT_EQ(Store().GetInt("A3-" + std::to_string(j)), j < 4 ? j : -1);
        if (j < 4) {
            Item* tile = slot.Item.Get();
            ASSERT_NE(tile, nullptr) << j;
            EXPECT_EQ(tile->gameObject()->name, "WeaponTile" + std::to_string(j));
            EXPECT_TRUE(tile->lockUI->activeSelf());
            EXPECT_EQ(tile->priceText->text, std::to_string(200 * (j + 1)) + " <sprite=0>");
        } else {
            EXPECT_FALSE(slot.Item);
            EXPECT_TRUE(slot.lockImage->gameObject()->activeSelf());
        }
    }
    for (ItemType kind : {ItemType::Color, ItemType::Body}) {
        EXPECT_EQ(TileIn(kind, 0)->ItemID, 0);
        EXPECT_FALSE(TileIn(kind, 0)->lockUI->activeSelf());
        EXPECT_FALSE(TileIn(kind, 1));
    }
    EXPECT_EQ(TileIn(ItemType::Color, 0)->gameObject()->name, "ColorTile0");
    EXPECT_TRUE(Hub().BodiesTab->activeSelf());
    EXPECT_FALSE(Hub().ColorsTab->activeSelf());
    EXPECT_FALSE(Hub().WeaponsTab->activeSelf());
    EXPECT_FALSE(Hub().BodiesBtn->interactable);
    // Nothing of colour is equipped: its slot shows the lock; body 0 is.
    EXPECT_EQ(Hub().ColorSlot->SlotID, -1);
    EXPECT_EQ(Hub().BodySlot->SlotID, -2);
    EXPECT_TRUE(Hub().ColorSlot->lockImage->gameObject()->activeSelf());
    EXPECT_FALSE(Hub().BodySlot->lockImage->gameObject()->activeSelf());
    EXPECT_FALSE(Hub().ColorSlot->Item);
    EXPECT_EQ(Hub().ChoosenWeaponEffect->transform()->parent(), Hub().transform());
    EXPECT_TRUE(rearms.empty());
}

TEST_F(HubTest, StoredIdsBeyondTheCatalogueShowEmptySlotsAndChangeNothing) {
    ASSERT_TRUE(Store().SetInt("A3-1", 99));
    ASSERT_TRUE(Store().SetInt("8", 99));
    log::Capture capture;
    Boot();
    EXPECT_FALSE(Page(ItemType::Weapon, 1).Item);
    EXPECT_TRUE(Page(ItemType::Weapon, 1).lockImage->gameObject()->activeSelf());
    EXPECT_EQ(Store().GetInt("A3-1"), 99);
    EXPECT_EQ(Store().GetInt("8"), 99);
    EXPECT_EQ(capture.Count(log::Level::Error, "Item ID 99 is not in the Weapons catalogue"), 1);
    EXPECT_EQ(Hub().ChoosenWeaponEffect->transform()->parent(), Hub().transform());
    EXPECT_TRUE(rearms.empty());
}

TEST_F(HubTest, AStoredWeaponIsHighlightedAndArmedOnLoad) {
    ASSERT_TRUE(Store().SetInt("8", 2));
    Boot();
    EXPECT_EQ(Hub().ChoosenWeaponEffect->transform()->parent(),
              TileIn(ItemType::Weapon, 2)->transform());
    EXPECT_EQ(rearms, std::vector<std::int32_t>{2});
}

TEST_F(HubTest, TabsOpenTheirPageAndPlayLoadsTheTutorialFirst) {
    Boot();
    Tap(Hub().ColorsBtn.Get());
    EXPECT_TRUE(Hub().ColorsTab->activeSelf());
    EXPECT_FALSE(Hub().BodiesTab->activeSelf());
    EXPECT_FALSE(Hub().ColorsBtn->interactable);
    EXPECT_TRUE(Hub().BodiesBtn->interactable);
    Tap(Hub().WeaponsBtn.Get());
    EXPECT_TRUE(Hub().WeaponsTab->activeSelf());
    EXPECT_FALSE(Hub().ColorsTab->activeSelf());
    Tap(Hub().PlayBtn->transform());
    Run(0.2);
    EXPECT_EQ(Content(), "TutorLevel");
}

TEST_F(HubTest, BuyingSpendsOnceEquipsAndShortMoneyOnlyWarns) {
    ASSERT_TRUE(Store().SetInt("9", 200 + 400));
    Boot();
    Tap(Hub().WeaponsBtn.Get());
    // Exactly the price of weapon 0, then 400 left for weapon 1 pressed by two fingers at once.
    Tap(TileIn(ItemType::Weapon, 0)->BuyBtn->transform());
    EXPECT_EQ(SLS::Data().Money.Value(), 400);
    EXPECT_TRUE(SLS::Data().WeaponBought.Get(0));
    EXPECT_FALSE(TileIn(ItemType::Weapon, 0)->lockUI->activeSelf());
    EXPECT_EQ(Store().GetInt("8"), 0);
    EXPECT_EQ(rearms.back(), 0);
    EXPECT_TRUE(Hub().buySound->audioSource->isPlaying());

    // Two presses before the lock hides (both in one frame) buy once.
    {
        SLS::Data().Money.Value(2000);
        Item* fourth = TileIn(ItemType::Weapon, 3);
        fourth->TryBuyWeapon();
        fourth->TryBuyWeapon();
        EXPECT_EQ(SLS::Data().Money.Value(), 1200);
        SLS::Data().Money.Value(400);
    }
    const Vec2 buy1 = Centre(TileIn(ItemType::Weapon, 1)->BuyBtn->transform());
    Finger(TouchEvent::Down, buy1, 0);
    Finger(TouchEvent::Down, buy1 + Vec2(8, 0), 1);
    world.Step();
    Finger(TouchEvent::Up, buy1, 0);
    Finger(TouchEvent::Up, buy1 + Vec2(8, 0), 1);
    world.Step();
    EXPECT_EQ(SLS::Data().Money.Value(), 0);
    EXPECT_EQ(Store().GetInt("8"), 1);

    haptics->Clear();
    Tap(TileIn(ItemType::Weapon, 2)->BuyBtn->transform());
    EXPECT_EQ(haptics->Pulses(), std::vector<HapticPulse>{HapticPulse::Warning});
    EXPECT_TRUE(Hub().deniedSound->audioSource->isPlaying());
    EXPECT_EQ(SLS::Data().Money.Value(), 0);
    EXPECT_FALSE(SLS::Data().WeaponBought.Get(2));
    EXPECT_TRUE(TileIn(ItemType::Weapon, 2)->lockUI->activeSelf());
    EXPECT_EQ(Store().GetInt("8"), 1);
}

TEST_F(HubTest, WeaponTapsCycleTheDemoAttacksAndOnlyQuickStillPressesCount) {
    ASSERT_TRUE(Store().SetInt("A13-0", 1));
    Boot();
    Tap(Hub().WeaponsBtn.Get());
    Item* bought = TileIn(ItemType::Weapon, 0);
    std::vector<std::int32_t> attacks;
    for (int i = 0; i < 4; ++i) {
        Tap(bought);
        attacks.push_back(Hub().CurrentDemoAttack);
    }
    EXPECT_EQ(attacks, (std::vector<std::int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(Hub().ChoosenWeaponEffect->transform()->parent(), bought->transform());
    EXPECT_EQ(Store().GetInt("8"), 0);

    // An unbought weapon: light taps (the press and the tap), nothing else.
    haptics->Clear();
    Tap(TileIn(ItemType::Weapon, 1));
    EXPECT_EQ(haptics->Pulses(),
              (std::vector<HapticPulse>{HapticPulse::LightImpact, HapticPulse::LightImpact}));
    EXPECT_EQ(Store().GetInt("8"), 0);
    EXPECT_EQ(Hub().CurrentDemoAttack, 0);

    // Held for 0.2 s, or moved 300 units (the page scrolls instead): no tap.
    const Vec2 p = Centre(bought);
    Finger(TouchEvent::Down, p);
    Run(0.2);
    Finger(TouchEvent::Up, p);
    world.Step();
    EXPECT_EQ(Hub().CurrentDemoAttack, 0);
    RectTransform* content = Hub().WeaponsScroll->content.Get();
    const Vec2 before = content->anchoredPosition;
    Drag(p, p + Vec2(0, 300), 10);
    EXPECT_EQ(Hub().CurrentDemoAttack, 0);
    EXPECT_GT(content->anchoredPosition.y, before.y);
    // A short wobble of the finger's own is still a tap.
    Drag(Centre(bought), Centre(bought) + Vec2(20, 0), 2);
    EXPECT_EQ(Hub().CurrentDemoAttack, 1);
}

TEST_F(HubTest, ABodyDroppedOnEitherEquipmentSlotRebuildsTheFighterOnceItLands) {
    ASSERT_TRUE(Store().SetInt("A5-1", 2));
    Boot();
    Item* tile = TileIn(ItemType::Body, 1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->gameObject()->name, "BodyTile2");
    // Onto the colour slot: still the body that is equipped.
    Drag(Centre(tile), Centre(Hub().ColorSlot.Get()));
    EXPECT_EQ(Store().GetInt("7"), 2);
    EXPECT_EQ(Store().GetInt("6"), -1);
    EXPECT_EQ(tile->transform()->parent(), Page(ItemType::Body, 1).transform());
    EXPECT_TRUE(GameObject::Find("BodyTileCopy"));
    EXPECT_EQ(Item::MovingItems, 1);
    EXPECT_EQ(rebuilds, 0);
    Run(0.4);
    EXPECT_EQ(rebuilds, 0);
    Run(0.14);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(Item::MovingItems, 0);
    world.Step();
    EXPECT_FALSE(GameObject::Find("BodyTileCopy"));
    EXPECT_FALSE(Hub().BodySlot->Item);
    EXPECT_FALSE(Hub().ColorSlot->Item);

    // A drop on nothing flies home and equips nothing.
    SLS::Data().BodySlot.Value(0);
    Drag(Centre(tile), Vec2(540, 1920 - 300));
    EXPECT_EQ(tile->transform()->parent(), Hub().transform());
    Run(0.6);
    EXPECT_EQ(tile->transform()->parent(), Page(ItemType::Body, 1).transform());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(Store().GetInt("7"), 0);
}

TEST_F(HubTest, ASecondColourTappedMidFlightReplacesTheFirstAndTheFighterIsRebuiltOnce) {
    ASSERT_TRUE(Store().SetInt("A4-1", 3));
    ASSERT_TRUE(Store().SetInt("A4-2", 4));
    Boot();
    Hub().IsDragSystem = false;
    Tap(Hub().ColorsBtn.Get());
    Tap(TileIn(ItemType::Color, 1));
    EXPECT_EQ(Store().GetInt("6"), 3);
    Run(0.2);
    Tap(TileIn(ItemType::Color, 2));
    EXPECT_EQ(Store().GetInt("6"), 4);
    EXPECT_EQ(Item::MovingItems, 1);  // the first copy went with its slot
    Run(0.6);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(Item::MovingItems, 0);
    EXPECT_TRUE(TileIn(ItemType::Color, 1));  // page tiles stay

    // A flight time of 0 or less lands the copy in the next frame.
    Hub().FlyTime = 0.0f;
    log::Capture capture;
    Tap(TileIn(ItemType::Color, 0));
    EXPECT_EQ(rebuilds, 1);
    world.Step();
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(Store().GetInt("6"), 0);
    EXPECT_EQ(capture.Count(log::Level::Error,
                            "HubUI HubCanvas: FlyTime 0 is not above 0; the "
                            "tile lands next frame"),
              1);
}

// A hub tutorial that refuses every press it is asked about, and counts the questions.
class RefusingTutorial : public HubTutorial {
public:
    bool BuyPressed(Item&) override { return ++asked, false; }
    void DragStarted(Item&) override { ++asked; }
    void Tapped(Item&) override { ++asked; }
    void Landed(Item&, bool) override { ++asked; }
    bool TabPressed(HubTab) override { return ++asked, false; }
    bool PlayPressed() override { return ++asked, false; }
    int asked = 0;
};

TEST_F(HubTest, WhileTheHubTutorialRunsItDecidesWhichPressesCount) {
    Boot();
    GameObject* holder = GameObject::Create("Tutorial");
    auto* tutorial = holder->AddComponent<RefusingTutorial>();
    HubTutorial::Instance = Ref<HubTutorial>(tutorial);
    SLS::Data().IsHubTutorDone.Value(false);
    ASSERT_TRUE(Store().SetInt("9", 5000));
    SLS::Data().Money.Value(5000);
    Tap(Hub().WeaponsBtn.Get());
    EXPECT_TRUE(Hub().BodiesTab->activeSelf());
    Hub().OpenWeaponsTab(true);  // the screen itself still opens pages
    Tap(TileIn(ItemType::Weapon, 0)->BuyBtn->transform());
    EXPECT_FALSE(SLS::Data().WeaponBought.Get(0));
    Tap(Hub().PlayBtn->transform());
    Run(0.2);
    EXPECT_EQ(Content(), "HUB");
    EXPECT_EQ(tutorial->asked, 3);

    // Once the tutorial is done the hub no longer asks.
    SLS::Data().IsHubTutorDone.Value(true);
    Tap(TileIn(ItemType::Weapon, 0)->BuyBtn->transform());
    EXPECT_TRUE(SLS::Data().WeaponBought.Get(0));
    EXPECT_EQ(tutorial->asked, 3);
}

}  // namespace
}  // namespace sd::meta
