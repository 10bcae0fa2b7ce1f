/*
 * Leads a new player through the hub: equip a body, open the colours, equip a colour, open the
 * weapons, buy one, then press play. NextTutor is the centre: it stores the step and points the
 * hand at what to press or drag, while the hub's notices (BuyPressed, DragStarted, Tapped, Landed,
 * TabPressed) check CurrentStep and move on only when they fit it. Page scrolling is off from the
 * start of the tour until its End step. That step also stores the done flag and clears the live
 * references, so a finished tour does not start again.
 */
#include "meta/TutorHub.h"

#include "meta/HubUI.h"
#include "meta/Item.h"
#include "meta/MoneyUI.h"
#include "meta/TutorHand.h"
#include "meta/catalogue/Catalogues.h"
#include "persistence/SLS.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"

namespace sd::meta {
namespace {
using persistence::SLS;

bool Done() {
    return SLS::Data().IsHubTutorDone.Value();
}

// Turns a null component into an empty reference, so callers need no check of their own.
Ref<Transform> TransformOf(Component* c) {
    return c ? Ref<Transform>(c->transform()) : Ref<Transform>();
}

// When the hand or the target is missing nothing happens, and the hand keeps whatever it was doing
// before.
void Follow(Component* c, HandState state) {
    TutorHand* hand = TutorHand::Instance.Get();
    if (hand && c)
        hand->HandPoint(TransformOf(c), Vec3(0.0f), false, state, 0.0f);
}

void HideHand() {
    if (TutorHand* hand = TutorHand::Instance.Get())
        hand->Hide();
}

// The null hub is folded into the lookup, so a missing hub or a missing demo picture both simply
// do nothing.
void ShowDemo(bool shown) {
    HubUI* hub = HubUI::Instance.Get();
    if (Image* demo = hub ? hub->BodyDemo.Get() : nullptr)
        demo->gameObject()->SetActive(shown);
}
}  // namespace

const char* TutorHubStepName(TutorHubSteps step) {
    switch (step) {
        case TutorHubSteps::SetBody:
            return "SetBody";
        case TutorHubSteps::OpenColors:
            return "OpenColors";
        case TutorHubSteps::SetColor:
            return "SetColor";
        case TutorHubSteps::OpenWeapons:
            return "OpenWeapons";
        case TutorHubSteps::BuyWeapons:
            return "BuyWeapons";
        case TutorHubSteps::ClickPlay:
            return "ClickPlay";
        case TutorHubSteps::End:
            return "End";
    }
    return "?";
}

// With the tour already done neither reference is set, so code that looks for a running tutorial
// finds none. Otherwise both are set, one for the full class and one for the HubTutorial base.
void TutorHub::Awake() {
    if (Done())
        return;
    Instance = Ref<TutorHub>(this);
    HubTutorial::Instance = Ref<HubTutorial>(this);
}

void TutorHub::Start() {
    if (!Done())
        StartRoutine(C_Start());
}

// Prepares the save record and the page before the first hint: money is raised if needed and
// weapon 0 is made unbought, so that the buying step has something to buy. With a price of 100, a
// balance of 30 becomes 100 and one of 250 stays.
Routine TutorHub::C_Start() {
    SetScrolls(false);
    persistence::SData& data = SLS::Data();
    // The first weapon is always affordable during the tour.
    if (const WeaponData* first = Catalogues::Weapon(0); first && data.Money.Value() < first->Price)
        MoneyUI::SetMoney(first->Price);
    if (data.WeaponBought.Get(0)) {
        data.WeaponBought.Set(0, false);
        // The tour ends on buying it, so its tile shows the lock and the buy button again.
        if (HubUI* hub = HubUI::Instance.Get())
            for (const Ref<Slot>& s : hub->WeaponsSlots)
                if (Item* tile = s.Get() ? s->Item.Get() : nullptr; tile && tile->ItemID == 0)
                    tile->SetData(ItemType::Weapon, 0);
    }
    // The first hint waits for the next frame and then, through the negative wait, for a physics
    // step as well.
    co_await NextFrame{};
    NextTutor(TutorHubSteps::SetBody, -1.0f);
}

// Each scroll view is checked separately, so a hub lacking one page still has the others switched.
void TutorHub::SetScrolls(bool on) {
    HubUI* hub = HubUI::Instance.Get();
    if (!hub)
        return;
    for (const Ref<ScrollRect>* s : {&hub->ColorsScroll, &hub->WeaponsScroll, &hub->BodiesScroll})
        if (ScrollRect* scroll = s->Get())
            scroll->SetEnabled(on);
}

void TutorHub::NextTutor(TutorHubSteps step, float wait) {
    StartRoutine(C_NextTutor(step, wait));
}

// A negative wait means "at the next physics step", and zero or more is a time in seconds. Callers
// here pass -1.
Routine TutorHub::C_NextTutor(TutorHubSteps step, float wait) {
    if (wait < 0.0f)
        co_await NextPhysicsStep{};
    else
        co_await Seconds{wait};
    NextTutor(step);
}

// Chooses the slot to start from and the equipment slot to aim at, then shows a drag or a tap
// depending on the hub's mode. If either slot is missing, the hand is left as it is.
void TutorHub::ShowSlotHint(bool bodies) {
    HubUI* hub = HubUI::Instance.Get();
    if (!hub)
        return;
    Slot* target = bodies ? hub->BodySlot.Get() : hub->ColorSlot.Get();
    Slot* from = nullptr;
    for (const Ref<Slot>& s : bodies ? hub->BodiesSlots : hub->ColorsSlots) {
        Slot* slot = s.Get();
        if (!slot)
            continue;
        // Bodies: the first slot with a tile; colours: the first slot, tile or not.
        if (!bodies || slot->Item) {
            from = slot;
            break;
        }
    }
    if (!from || !target)
        return;
    TutorHand* hand = TutorHand::Instance.Get();
    if (!hand)
        return;
    // In drag mode the hand presses at the page slot, moves for 1 second and lets go over the
    // equipment slot, resting in steps of 0.5 seconds, with no return trip. Both positions are
    // read once, so the gesture does not track a slot that moves later; the tap hint follows its
    // slot instead.
    if (hub->IsDragSystem)
        hand->MoveFromTo(from->transform()->position(), false, target->transform()->position(),
                         false, 1.0f, 0.0f, 0.5f, HandState::ClickDown, HandState::ClickUp,
                         HandState::ClickUp, HandState::ClickUp, 0.0f);
    else
        Follow(from, HandState::Clicking);
}

// Also serves as a check of the current step: the two equipping steps look at their slot first and
// pass straight on when it is filled. With a body already equipped, SetBody becomes OpenColors
// within the same call.
void TutorHub::NextTutor(TutorHubSteps step) {
    CurrentStep = step;
    log::Info("TutorHub: {}", TutorHubStepName(step));
    HubUI* hub = HubUI::Instance.Get();
    switch (step) {
        case TutorHubSteps::SetBody: {
            const Slot* equip = hub ? hub->BodySlot.Get() : nullptr;
            if (equip && equip->Item) {
                NextTutor(TutorHubSteps::OpenColors);
                return;
            }
            ShowSlotHint(true);
            return;
        }
        case TutorHubSteps::OpenColors:
            Follow(hub ? hub->ColorsBtn.Get() : nullptr, HandState::Clicking);
            return;
        case TutorHubSteps::SetColor: {
            const Slot* equip = hub ? hub->ColorSlot.Get() : nullptr;
            if (equip && equip->Item) {
                NextTutor(TutorHubSteps::OpenWeapons);
                return;
            }
            ShowSlotHint(false);
            return;
        }
        case TutorHubSteps::OpenWeapons:
            Follow(hub ? hub->WeaponsBtn.Get() : nullptr, HandState::Clicking);
            return;
        // Looks for the buy button on the first weapon slot's tile; any missing link gives null,
        // and Follow then does nothing.
        case TutorHubSteps::BuyWeapons: {
            const Slot* first =
                hub && !hub->WeaponsSlots.empty() ? hub->WeaponsSlots[0].Get() : nullptr;
            const Item* tile = first ? first->Item.Get() : nullptr;
            GameObject* buy = tile ? tile->BuyBtn.Get() : nullptr;
            Follow(buy ? buy->transform() : nullptr, HandState::Clicking);
            return;
        }
        // End follows at once, without waiting for the press on play. End does not hide the hand,
        // so it goes on pointing at the play button.
        case TutorHubSteps::ClickPlay: {
            GameObject* play = hub ? hub->PlayBtn.Get() : nullptr;
            Follow(play ? play->transform() : nullptr, HandState::Clicking);
            NextTutor(TutorHubSteps::End);
            return;
        }
        // Reached as soon as the weapon step is passed, so the tour counts as done from then on,
        // even if the player leaves before pressing play.
        case TutorHubSteps::End:
            SetScrolls(true);
            SLS::Data().IsHubTutorDone.Value(true);
            // The hub answers every press itself from now on.
            if (Instance.Get() == this)
                Instance = {};
            // Each reference is cleared only if it still names this object, so one that points
            // elsewhere is left alone.
            if (HubTutorial::Instance.Get() == this)
                HubTutorial::Instance = {};
            return;
    }
}

// Returns true only for a press during the buying step. By the time it returns, NextTutor has run
// through ClickPlay to End, so CurrentStep is already End.
bool TutorHub::BuyPressed(Item&) {
    if (CurrentStep != TutorHubSteps::BuyWeapons)
        return false;
    NextTutor(TutorHubSteps::ClickPlay);
    return true;
}

// Once the right kind of tile is picked up, the hand stops showing the drag and points at the slot
// to drop it on. For a body the demo picture is shown too, until a tile lands.
void TutorHub::DragStarted(Item& tile) {
    HubUI* hub = HubUI::Instance.Get();
    if (!hub)
        return;
    if (CurrentStep == TutorHubSteps::SetBody && tile.ItemType == ItemType::Body) {
        ShowDemo(true);
        Follow(hub->BodySlot.Get(), HandState::Clicking);
    } else if (CurrentStep == TutorHubSteps::SetColor && tile.ItemType == ItemType::Color) {
        Follow(hub->ColorSlot.Get(), HandState::Clicking);
    }
}

// Hides the hand for a tap on whichever tile, as the step itself is settled only when a tile
// lands.
void TutorHub::Tapped(Item&) {
    if (CurrentStep == TutorHubSteps::SetBody || CurrentStep == TutorHubSteps::SetColor)
        HideHand();
}

// Calls NextTutor with the same step on purpose: it moves on if the equipment slot is now filled,
// and repeats the hint if the tile went home instead. The demo picture is hidden for every kind of
// tile, but only a body brings the check.
void TutorHub::Landed(Item& tile, bool) {
    if (CurrentStep == TutorHubSteps::SetBody) {
        ShowDemo(false);
        if (tile.ItemType == ItemType::Body)
            NextTutor(TutorHubSteps::SetBody);
    } else if (CurrentStep == TutorHubSteps::SetColor && tile.ItemType == ItemType::Color) {
        NextTutor(TutorHubSteps::SetColor);
    }
}

// Returns true only when the tab is the one the current step asks for. The hand is hidden at once
// and the next step begins at the following physics step.
bool TutorHub::TabPressed(HubTab tab) {
    if (tab == HubTab::Colors && CurrentStep == TutorHubSteps::OpenColors) {
        HideHand();
        NextTutor(TutorHubSteps::SetColor, -1.0f);
        return true;
    }
    if (tab == HubTab::Weapons && CurrentStep == TutorHubSteps::OpenWeapons) {
        HideHand();
        NextTutor(TutorHubSteps::BuyWeapons, -1.0f);
        return true;
    }
    return false;
}

// ClickPlay turns into End within one call, so End has to count here as well as ClickPlay. In the
// earlier steps the answer is false.
bool TutorHub::PlayPressed() {
    return CurrentStep == TutorHubSteps::ClickPlay || CurrentStep == TutorHubSteps::End;
}

}  // namespace sd::meta
