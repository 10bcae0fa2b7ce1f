// The hub tour on the shipped hub scene with the fixture catalogue and a fresh store, touched
// through the input layer: the seven steps in order with the hand where each step puts it,
// presses at the wrong step, the body demo, money and the scroll views, in drag and tap mode.

#include <string>
#include <vector>

#include "meta/HubUI.h"
#include "meta/Item.h"
#include "meta/MetaFixture.h"
#include "meta/TutorHand.h"
#include "meta/TutorHub.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace sd::meta {
namespace {

using persistence::SLS;

// Plays the hub tour from the outside. A test seeds the store, boots the hub scene and lets it
// run, then injects touches and compares what the hub, the hand and the tour report through their
// shared instances. Seeding has to come before Boot() because the hub takes its money and progress
// from the store. The finger helpers step the world themselves, while Run() gives landings and
// scene changes time to finish.
class TutorHubTest : public test::MetaWorld {
protected:
    TutorHubTest() : MetaWorld(/*realHub=*/true) {}
    HubUI& Hub() { return *HubUI::Instance; }
    TutorHand& Hand() { return *TutorHand::Instance; }
    // Reads through the live tour, so it may be called only while TutorHub::Instance is set; the
    // purchase and a store marked as done both leave that empty.
    TutorHubSteps Step() { return TutorHub::Instance->CurrentStep; }
    // Gives the screen point a finger should touch. The layout is forced first, since a rect read
    // before the canvases update could still be the old one.
    static Vec2 Centre(Component* c) {
        Canvas::ForceUpdateCanvases();
        return c->GetComponent<RectTransform>()->ScreenRect().center();
    }
    // The transform's own position, which is what the hand's targets are compared with; it need
    // not equal Centre(), the middle of the rect.
    static Vec2 Pos(Component* c) {
        const Vec3 p = c->transform()->position();
        return {p.x, p.y};
    }
    Vec2 HandAt() { return Pos(Hand().hand->transform()); }
    // Queues the event without stepping the world, so callers step after each one. The id is 0
    // throughout, which makes down, moves and up one finger's touch.
    void Finger(TouchEvent::Kind kind, Vec2 p) {
        Input::Inject(TouchEvent{.id = 0, .position = p, .kind = kind});
    }
    // The press and the lift fall in separate steps, at a point taken once, so the lift stays on
    // the press point even if the press moves the component.
    void Tap(Component* c) {
        const Vec2 p = Centre(c);
        Finger(TouchEvent::Down, p);
        world.Step();
        Finger(TouchEvent::Up, p);
        world.Step();
    }
    // Leaves the finger down: a test that presses must go on to DragOn(), which lifts it.
    void Press(Component* c) {
        Finger(TouchEvent::Down, Centre(c));
        world.Step();
    }
    // From a press already made at `from`, moves to `to` and lifts there.
    void DragOn(Vec2 from, Vec2 to) {
        // Five moves of a fifth of the way each, one per step, so the drag is seen as motion: from
        // x 100 to 200 the finger passes 120, 140, 160, 180 and 200.
        for (int i = 1; i <= 5; ++i) {
            Finger(TouchEvent::Move, from + (to - from) * (i / 5.0f));
            world.Step();
        }
        Finger(TouchEvent::Up, to);
        world.Step();
    }
    // An index beyond the list throws from at() instead of reading past it.
    Item* Tile(const std::vector<Ref<Slot>>& slots, int i) {
        return slots.at(static_cast<std::size_t>(i))->Item.Get();
    }
    bool ScrollsOn() {
        return Hub().ColorsScroll->IsEnabled() && Hub().WeaponsScroll->IsEnabled() &&
               Hub().BodiesScroll->IsEnabled();
    }
    // Not the negation of ScrollsOn(): both ask for all three views, so a hub with one view on and
    // two off fails either check.
    bool ScrollsOff() {
        return !Hub().ColorsScroll->IsEnabled() && !Hub().WeaponsScroll->IsEnabled() &&
               !Hub().BodiesScroll->IsEnabled();
    }
    PrefStore& Store() { return PrefStore::Current(); }
};

TEST_F(TutorHubTest, DraggingThroughTheSevenStepsEndsTheTourOnThePurchase) {
    log::Capture capture;
    // Money is kept under "9". The weapon costs 200, so 50 is too little, and the tour raises it
    // to 200 rather than adding 200, which would give 250.
    ASSERT_TRUE(Store().SetInt("9", 50));
    Boot();
    Run(0.1);
    ASSERT_TRUE(TutorHub::Instance);
    EXPECT_EQ(SLS::Data().Money.Value(), 200);  // enough for the first weapon
    EXPECT_TRUE(ScrollsOff());

    // SetBody: the hand drags from the first body tile to the body equipment slot.
    ASSERT_EQ(Step(), TutorHubSteps::SetBody);
    EXPECT_TRUE(Hand().hand->activeSelf());
    ASSERT_TRUE(Hand().Gesturing());
    EXPECT_EQ(Vec2(Hand().GestureFrom()), Pos(Hub().BodiesSlots[0].Get()));
    EXPECT_EQ(Vec2(Hand().GestureTo()), Pos(Hub().BodySlot.Get()));

    // Presses of another step count for nothing.
    Tap(Hub().ColorsBtn.Get());
    Tap(Hub().WeaponsBtn.Get());
    Tap(Hub().PlayBtn->transform());
    // Time for a wrongly accepted press to switch the tab or load a scene, so that the unchanged
    // state below means something.
    Run(0.3);
    EXPECT_EQ(Content(), "HUB");
    EXPECT_TRUE(Hub().BodiesTab->activeSelf());
    EXPECT_EQ(Step(), TutorHubSteps::SetBody);

    // Picking the body up shows the demo and sends the hand to the slot; the landing hides it.
    Item* body = Tile(Hub().BodiesSlots, 0);
    // Taken before the press, since picking the tile up may move it; the drag has to start where
    // the finger went down.
    const Vec2 bodyAt = Centre(body);
    Press(body);
    EXPECT_TRUE(Hub().BodyDemo->gameObject()->activeSelf());
    EXPECT_EQ(Hand().Following(), Hub().BodySlot->transform());
    EXPECT_EQ(Hand().CurrentState(), HandState::Clicking);
    DragOn(bodyAt, Centre(Hub().BodySlot.Get()));
    // The step changes after the item has landed, so the landing gets a second before the tour is
    // asked where it stands.
    Run(1.0);
    EXPECT_FALSE(Hub().BodyDemo->gameObject()->activeSelf());
    ASSERT_EQ(Step(), TutorHubSteps::OpenColors);
    EXPECT_EQ(Hand().Following(), Hub().ColorsBtn->transform());

    Tap(Hub().ColorsBtn.Get());
    Run(0.1);
    ASSERT_EQ(Step(), TutorHubSteps::SetColor);
    EXPECT_TRUE(Hub().ColorsTab->activeSelf());
    ASSERT_TRUE(Hand().Gesturing());
    EXPECT_EQ(Vec2(Hand().GestureFrom()), Pos(Hub().ColorsSlots[0].Get()));
    EXPECT_EQ(Vec2(Hand().GestureTo()), Pos(Hub().ColorSlot.Get()));
    Item* colour = Tile(Hub().ColorsSlots, 0);
    const Vec2 colourAt = Centre(colour);
    Press(colour);
    EXPECT_EQ(Hand().Following(), Hub().ColorSlot->transform());
    DragOn(colourAt, Centre(Hub().ColorSlot.Get()));
    Run(1.0);
    ASSERT_EQ(Step(), TutorHubSteps::OpenWeapons);
    EXPECT_EQ(Hand().Following(), Hub().WeaponsBtn->transform());

    // The buy button does nothing before its step.
    Item* weapon = Tile(Hub().WeaponsSlots, 0);
    // Called directly rather than tapped, because the weapons tab is not open yet; the item itself
    // has to refuse the purchase.
    weapon->TryBuyWeapon();
    EXPECT_FALSE(SLS::Data().WeaponBought.Get(0));

    Tap(Hub().WeaponsBtn.Get());
    Run(0.1);
    ASSERT_EQ(Step(), TutorHubSteps::BuyWeapons);
    EXPECT_EQ(Hand().Following(), weapon->BuyBtn->transform());
    EXPECT_TRUE(ScrollsOff());

    Tap(weapon->BuyBtn->transform());
    EXPECT_TRUE(SLS::Data().WeaponBought.Get(0));
    // 200 less the price of 200.
    EXPECT_EQ(SLS::Data().Money.Value(), 0);
    EXPECT_EQ(Store().GetInt("0", 0), 1);  // done though play is never pressed
    EXPECT_TRUE(ScrollsOn());
    EXPECT_FALSE(TutorHub::Instance);
    EXPECT_EQ(Hand().Following(), Hub().PlayBtn->transform());

    std::vector<std::string> steps;
    // Keeps the tour's own lines and drops the ten characters of "TutorHub: ", so "TutorHub: End"
    // becomes "End".
    for (const auto& line : capture.Lines())
        if (line.text.starts_with("TutorHub: "))
            steps.push_back(line.text.substr(10));
    // Repeats count as well as order: in drag mode the two steps that set an item are logged
    // twice. ClickPlay and End both follow from the buying tap, as no touch comes after it.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"SetBody", "SetBody", "OpenColors", "SetColor", "SetColor",
                                        "OpenWeapons", "BuyWeapons", "ClickPlay", "End"}));
}

TEST_F(TutorHubTest, InTapModeTheHandPointsAtTheTilesAndATapHidesIt) {
    Boot();
    // Switched between Boot() and the first Run(), so the opening step already finds tap mode and
    // the hand points at a tile instead of showing a drag.
    Hub().IsDragSystem = false;
    Run(0.1);
    ASSERT_EQ(Step(), TutorHubSteps::SetBody);
    EXPECT_EQ(Hand().Following(), Hub().BodiesSlots[0]->transform());
    EXPECT_EQ(Hand().CurrentState(), HandState::Clicking);
    Tap(Tile(Hub().BodiesSlots, 0));
    // Checked before any further run: the tap itself hides the hand, and the next step brings it
    // back.
    EXPECT_FALSE(Hand().hand->activeSelf());
    Run(1.0);
    ASSERT_EQ(Step(), TutorHubSteps::OpenColors);
    Tap(Hub().ColorsBtn.Get());
    Run(0.1);
    ASSERT_EQ(Step(), TutorHubSteps::SetColor);
    EXPECT_EQ(Hand().Following(), Hub().ColorsSlots[0]->transform());
    Tap(Tile(Hub().ColorsSlots, 0));
    Run(1.0);
    EXPECT_EQ(Step(), TutorHubSteps::OpenWeapons);
    // Compares where the hand really stands, not just which transform it was told to follow.
    EXPECT_EQ(HandAt(), Pos(Hub().WeaponsBtn.Get()));
}

TEST_F(TutorHubTest, MoneyEnoughForTheFirstWeaponIsLeftAloneAndItIsForSaleAgain) {
    ASSERT_TRUE(Store().SetInt("9", 500));
    // The store claims that weapon 0 is already bought. With the tour still to be done that is
    // undone, or its buying step would have nothing to sell.
    ASSERT_TRUE(Store().SetInt("A13-0", 1));
    Boot();
    Run(0.1);
    EXPECT_EQ(SLS::Data().Money.Value(), 500);
    EXPECT_FALSE(SLS::Data().WeaponBought.Get(0));
    EXPECT_TRUE(Tile(Hub().WeaponsSlots, 0)->BuyBtn->activeSelf());
}

TEST_F(TutorHubTest, AColourAlreadyInItsSlotSkipsToTheWeapons) {
    Boot();
    Run(0.1);
    ASSERT_TRUE(Tile(Hub().ColorsSlots, 0));
    // Fills the slot behind the tour's back, with no drag, and then asks for SetColor. The tour
    // must move on by itself, since no landing would come to end that step.
    Hub().ColorSlot->Item = Ref<Item>(Tile(Hub().ColorsSlots, 0));
    TutorHub::Instance->NextTutor(TutorHubSteps::SetColor);
    EXPECT_EQ(Step(), TutorHubSteps::OpenWeapons);
}

TEST_F(TutorHubTest, AFinishedTourPublishesNothingAndLeavesTheHubAlone) {
    // The same flag the purchase sets at the end of the tour. With it set, the 50 below stays 50
    // instead of being raised to 200.
    ASSERT_TRUE(Store().SetInt("0", 1));
    ASSERT_TRUE(Store().SetInt("9", 50));
    Boot();
    Run(0.5);
    EXPECT_FALSE(TutorHub::Instance);
    EXPECT_FALSE(HubTutorial::Active());
    EXPECT_FALSE(Hand().hand->activeSelf());
    EXPECT_TRUE(ScrollsOn());
    EXPECT_EQ(SLS::Data().Money.Value(), 50);
}

}  // namespace
}  // namespace sd::meta
