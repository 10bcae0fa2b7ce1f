/*
 * Turns presses on hub tiles into purchases and equipment changes, and keeps the slots and the
 * save record in step. A tap, or a drop when dragging is on, sends a body or colour through
 * EquipTo, which flies a copy to the equipment slot while the original stays in its grid. The slot
 * saves the new ID as soon as it takes the copy; the flight is only for show, and the last landing
 * there rebuilds the fighter. Weapons skip the flight and are equipped on the spot. MovingItems,
 * shared by all tiles, must go up and down once per flight, or the last landing is missed.
 */
#include "meta/Item.h"

#include <string>

#include <glm/geometric.hpp>

#include "flow/AudioHelper.h"
#include "flow/MainScript.h"
#include "meta/HubTutorial.h"
#include "meta/HubUI.h"
#include "meta/MoneyUI.h"
#include "meta/catalogue/Catalogues.h"
#include "persistence/SLS.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/haptics/Haptics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace sd::meta {
namespace {
using persistence::SLS;

void SetShown(const Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.Get())
        g->SetActive(shown);
}

void LightTap() {
    Haptics::Instance().LightImpact();
}

// Pointer travel is measured in canvas units, so a tap means the same on every screen.
float CanvasScale() {
    if (const flow::MainScript* main = flow::MainScript::Instance.Get())
        if (const Canvas* canvas = main->MainCanvas.Get()) {
            const float s = canvas->scaleFactor();
            // A missing canvas or a scale of 0 falls back to 1, which also keeps OnDrag from
            // dividing by zero.
            if (s > 0.0f)
                return s;
        }
    return 1.0f;
}

// The fighter standing in the hub plays its demonstration attacks.
Animator* PlayerAnimator() {
    for (GameObject* player : GameObject::FindGameObjectsWithTag("Player"))
        if (Animator* a = player->GetComponentInChildren<Animator>())
            return a;
    return nullptr;
}
}  // namespace

const char* KindWord(meta::ItemType kind) {
    switch (kind) {
        case meta::ItemType::Weapon:
            return "Weapon";
        case meta::ItemType::Color:
            return "Color";
        case meta::ItemType::Body:
            return "Body";
    }
    return "Item";
}

HubTutorial* HubTutorial::Active() {
    HubTutorial* t = Instance.Get();
    return t && !SLS::Data().IsHubTutorDone.Value() ? t : nullptr;
}

// ---- the tile ----

void Item::Awake() {
    if (!raycastImage)
        raycastImage = gameObject()->GetComponent<Image>();
}

void Item::OnDestroy() {
    // A tile gone mid-flight (the scene changed, a newer copy took its slot) is no longer
    // flying.
    if (IsMoving) {
        IsMoving = false;
        --MovingItems;
    }
}

void Item::SetData(meta::ItemType itemType, std::int32_t itemID) {
    ItemType = itemType;
    ItemID = itemID;
    const ItemData* record = GetData();
    std::shared_ptr<Sprite> picture = record ? record->Sprite : nullptr;
    // Falls back to the normal picture when the record has no separate new-item picture. The
    // silhouette below uses the same choice.
    std::shared_ptr<Sprite> newPicture =
        record && record->NewItemSprite ? record->NewItemSprite : picture;
    if (Image* i = image.Get())
        i->sprite = picture;
    if (Image* i = newItemImage.Get())
        i->sprite = newPicture;
    if (Image* back = backImage.Get()) {
        if (record && record->BackSprite) {
            back->sprite = record->BackSprite;
        } else {
            // No back picture: the new-item picture as a black silhouette.
            back->color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
            back->sprite = newPicture;
        }
    }
    // Only weapons are bought, so a body or colour tile never shows the lock, whatever its ID.
    const bool locked = itemType == meta::ItemType::Weapon && !SLS::Data().WeaponBought.Get(itemID);
    // The buy button stands over the lock and comes and goes with it.
    SetShown(lockUI, locked);
    SetShown(BuyBtn, locked);
    if (locked)
        if (Text* t = priceText.Get()) {
            const WeaponData* weapon = Catalogues::Weapon(itemID);
            t->text = MoneyUI::MoneyLabel(weapon ? weapon->Price : 0);
        }
}

const ItemData* Item::GetData() const {
    return Catalogues::GetData(ItemType, ItemID);
}

// Swaps the normal picture for the back and new-item pictures that SetData has already filled in.
void Item::NewItemUILogic() {
    if (Image* i = image.Get())
        i->gameObject()->SetActive(false);
    if (Image* i = backImage.Get())
        i->gameObject()->SetActive(true);
    if (Image* i = newItemImage.Get())
        i->gameObject()->SetActive(true);
}

void Item::TryBuyWeapon() {
    if (HubTutorial* tutorial = HubTutorial::Active())
        if (!tutorial->BuyPressed(*this))
            return;
    if (ItemType != meta::ItemType::Weapon)
        return;
    const WeaponData* weapon = Catalogues::Weapon(ItemID);
    if (!weapon)
        return;
    persistence::SData& data = SLS::Data();
    // A second press before the lock hides (two fingers, a press queued in the same frame)
    // finds the weapon bought and charges nothing.
    if (data.WeaponBought.Get(ItemID))
        return;
    HubUI* hub = HubUI::Instance.Get();
    // A balance equal to the price is enough: with 100 in hand, a weapon at 100 is sold and one at
    // 101 is refused. A refusal changes nothing in the record.
    if (data.Money.Value() < weapon->Price) {
        Haptics::Instance().Warning();
        if (hub)
            PlaySound(hub->deniedSound);
        return;
    }
    MoneyUI::AddMoney(-weapon->Price);
    data.WeaponBought.Set(ItemID, true);
    SetShown(lockUI, false);
    SetShown(BuyBtn, false);
    if (hub)
        PlaySound(hub->buySound);
    // A weapon just bought is equipped at once, with the same sound and demo attack as a tap on
    // one already owned.
    WeaponClick();
}

void Item::WeaponClick() {
    LightTap();
    ActiveWeapon();
    HubUI* hub = HubUI::Instance.Get();
    if (!hub)
        return;
    PlaySound(hub->equipSound);
    // Steps through the attacks 0, 1, 2 and back to 0. The hub starts at -1, so the first press
    // plays attack 0.
    hub->CurrentDemoAttack = hub->CurrentDemoAttack + 1 > 2 ? 0 : hub->CurrentDemoAttack + 1;
    if (Animator* anim = PlayerAnimator()) {
        anim->SetInteger("Rand", hub->CurrentDemoAttack);
        anim->SetTrigger("DemoAttack");
    }
}

// Moves the highlight to this tile, then saves the weapon and has the fighter re-armed. The save
// must come first, because PlayerWeaponUpdate reads the ID back from the record. HubUI::LoadData
// also calls this to restore the equipped weapon.
void Item::ActiveWeapon() {
    HubUI* hub = HubUI::Instance.Get();
    if (!hub)
        return;
    if (GameObject* effect = hub->ChoosenWeaponEffect.Get()) {
        effect->transform()->SetParent(transform(), false);
        effect->transform()->SetLocalPosition(Vec3(0.0f));
        if (auto* rt = effect->GetComponent<RectTransform>()) {
            // Anchors at the tile's centre with no offset, so the highlight stays centred whatever
            // anchors it had under its previous tile.
            rt->anchorMin = rt->anchorMax = Vec2(0.5f);
            rt->anchoredPosition = Vec2(0.0f);
        }
    }
    SLS::Data().WeaponSlot.Value(ItemID);
    hub->PlayerWeaponUpdate();
}

void Item::ColorClick() {
    if (HubUI* hub = HubUI::Instance.Get())
        EquipTo(hub->ColorSlot.Get());
}

void Item::BodyClick() {
    if (HubUI* hub = HubUI::Instance.Get())
        EquipTo(hub->BodySlot.Get());
}

void Item::EquipTo(meta::Slot* equipment) {
    if (!equipment)
        return;
    // A copy still flying into the slot gives way to this one.
    equipment->SetItem(nullptr, true);
    // The copy starts under the same parent as the original, so its flight begins where the
    // original stands: in its grid slot after a tap, at the drop point after a drag.
    GameObject* copy = Instantiate(*gameObject(), transform()->parent());
    Item* flying = copy ? copy->GetComponent<Item>() : nullptr;
    if (!flying)
        return;
    copy->name = std::string(KindWord(ItemType)) + "TileCopy";
    // The copy must not claim the original's slot: PutIntoEmptySlot would then empty that slot,
    // destroying the original and saving -1 there. The flags are cleared because a drop copies a
    // tile still marked as dragged, and a copied IsMoving would make BackToHome take off a flight
    // that was never counted.
    flying->Slot = {};
    flying->IsDragging = false;
    flying->IsMoving = false;
    if (HubUI* hub = HubUI::Instance.Get())
        PlaySound(hub->equipSound);
    flying->PutIntoEmptySlot(*equipment);
}

void Item::PutIntoEmptySlot(meta::Slot& slot) {
    if (meta::Slot* old = Slot.Get())
        old->SetItem(nullptr, false);
    // Passing false saves the ID now, before the flight. Leaving the hub while the tile is in the
    // air therefore does not lose the choice.
    slot.SetItem(this, false);
    BackToHome(false);
}

void Item::BackToHome(bool instant) {
    meta::Slot* home = Slot.Get();
    if (!home)
        return;
    if (instant) {
        transform()->SetParent(home->transform(), true);
        transform()->SetPosition(home->transform()->position());
        return;
    }
    // A new flight replaces the one under way. The stopped routine never reaches its own
    // decrement, so its flight is taken off the count here.
    if (IsMoving) {
        StopRoutine(flight_);
        IsMoving = false;
        --MovingItems;
    }
    // An inactive tile starts no flight, so it is not counted and reports no landing.
    if (gameObject()->activeInHierarchy())
        flight_ = StartRoutine(C_BackToHome());
}

Routine Item::C_BackToHome() {
    HubUI* hub = HubUI::Instance.Get();
    if (hub)
        transform()->SetParent(hub->transform(), true);
    IsMoving = true;
    ++MovingItems;
    const float flyTime = hub ? hub->FlyTime : 0.5f;
    if (flyTime <= 0.0f)
        log::Error("HubUI {}: FlyTime {} is not above 0; the tile lands next frame",
                   hub ? hub->gameObject()->Path() : std::string("?"), flyTime);
    float t = 0.0f;
    const Vec3 start = transform()->position();
    while (t < 1.0f) {
        // With FlyTime 0.5 and frames of 0.02 s, t grows by 0.04 a frame and the flight takes
        // about 25 frames. A FlyTime of 0 or less goes straight to 1, which avoids the division
        // and lands on the next frame.
        t = flyTime > 0.0f ? t + Time::deltaTime / flyTime : 1.0f;
        co_await NextFrame{};
        meta::Slot* home = Slot.Get();
        if (!home)
            break;
        // The target is read again each frame because the slot can move or vanish during the
        // flight. Clamping t puts the last step exactly on the slot: 1.02 counts as 1.
        const Vec3 target = home->transform()->position();
        transform()->SetPosition(start + (target - start) * math::Clamp01(t));
    }
    meta::Slot* home = Slot.Get();
    if (home)
        transform()->SetParent(home->transform(), true);
    IsMoving = false;
    --MovingItems;
    LightTap();
    // Taken after this tile's own decrement. If a body and a colour fly together, the first to
    // land sees 1 left and stops below; the second sees 0 and rebuilds the fighter once for both.
    const bool last = MovingItems == 0;
    if (HubTutorial* tutorial = HubTutorial::Active())
        tutorial->Landed(*this, last);
    if (!last || !home)
        co_return;
    // Looked up again, since frames have passed since the routine began. Only a landing in an
    // equipment slot changes the fighter; a tile flying back to its grid ends here.
    hub = HubUI::Instance.Get();
    if (hub && (hub->ColorSlot == home || hub->BodySlot == home))
        PuffUpdate();
}

void Item::PuffUpdate() {
    HubUI* hub = HubUI::Instance.Get();
    if (!hub)
        return;
    // The rebuild works from the IDs already saved, so the tiles in the equipment slots are no
    // longer needed and are removed without saving. One of them is the tile that just landed,
    // which is why this call is the last step of its flight.
    hub->PlayerItemsUpdate();
    if (meta::Slot* s = hub->ColorSlot.Get())
        s->SetItem(nullptr, true);
    if (meta::Slot* s = hub->BodySlot.Get())
        s->SetItem(nullptr, true);
}

// Decides a drop by slot ID: -1 and -2 are the equipment slots, and anything else sends the tile
// flying back to its own slot.
void Item::EquipCheck(meta::Slot* slot) {
    if (!slot || (slot->SlotID != -1 && slot->SlotID != -2)) {
        BackToHome(false);
        return;
    }
    // Either equipment slot takes the drop; the tile's kind decides what is equipped.
    if (ItemType == meta::ItemType::Body)
        BodyClick();
    else if (ItemType == meta::ItemType::Color)
        ColorClick();
    // Must follow the click above: the copy takes its starting point from this tile, so the tile
    // may snap home only once the copy exists.
    BackToHome(true);
}

// ---- pointer handling ----

bool Item::Draggable() const {
    const HubUI* hub = HubUI::Instance.Get();
    return hub && hub->IsDragSystem &&
           (ItemType == meta::ItemType::Color || ItemType == meta::ItemType::Body);
}

bool Item::TakesPointer() const {
    const meta::Slot* home = Slot.Get();
    // Refuses a tile that is already dragged or flying, and one without a slot. Equipment slots
    // have negative IDs, so the copies in them cannot be pressed either.
    return HubUI::Instance && !IsDragging && !IsMoving && home && home->SlotID >= 0;
}

ScrollRect* Item::Scroll() const {
    const meta::Slot* home = Slot.Get();
    return home ? home->scroll.Get() : nullptr;
}

void Item::OnPointerDown(PointerEventData& data) {
    if (!TakesPointer())
        return;
    LightTap();
    if (Draggable()) {
        if (HubTutorial* tutorial = HubTutorial::Active())
            tutorial->DragStarted(*this);
        transform()->SetParent(HubUI::Instance->transform(), true);
        IsDragging = true;
        // The dragged tile sits under the pointer and would be found as the drop target itself.
        // With its frame ignored, OnPointerUp sees the tile or slot beneath; the frame is switched
        // back on there.
        if (Image* frame = raycastImage.Get())
            frame->raycastTarget = false;
        OnDrag(data);
        return;
    }
    clickMoveDist = 0.0f;
    startClickTime = static_cast<float>(Time::time);
    scrolling_ = false;
    if (ScrollRect* scroll = Scroll()) {
        // The press lands on the tile, not on the scroll area, so the tile passes the gesture on
        // for the page to scroll. The flag makes sure drag and end events are passed on only after
        // a begin.
        scroll->OnBeginDrag(data);
        scrolling_ = true;
    }
}

void Item::OnDrag(PointerEventData& data) {
    if (Draggable()) {
        if (IsDragging)
            transform()->SetPosition(Vec3(data.position.x, data.position.y, 0.0f));
        return;
    }
    // Adds up the whole path, not the distance from the start. At scale 1, moving 150 out and 150
    // back gives 300, over the default limit of 250; at scale 2 the same pixels count as 150.
    clickMoveDist += glm::length(data.delta) / CanvasScale();
    if (ScrollRect* scroll = Scroll(); scroll && scrolling_)
        scroll->OnDrag(data);
}

void Item::OnPointerUp(PointerEventData& data) {
    if (Draggable()) {
        if (!IsDragging)
            return;
        GameObject* under = data.objectUnderPointer.Get();
        if (!under)
            BackToHome(false);
        else if (Item* other = under->GetComponent<Item>(); other && other != this)
            EquipCheck(other->Slot.Get());
        else if (meta::Slot* slot = under->GetComponent<meta::Slot>())
            EquipCheck(slot);
        else
            BackToHome(false);
        IsDragging = false;
        if (Image* frame = raycastImage.Get())
            frame->raycastTarget = true;
        return;
    }
    if (ScrollRect* scroll = Scroll(); scroll && scrolling_)
        scroll->OnEndDrag(data);
    scrolling_ = false;
}

void Item::OnPointerClick(PointerEventData&) {
    if (Draggable())
        return;
    const HubUI* hub = HubUI::Instance.Get();
    // Both limits are exclusive: with the default of 0.15 s, a press held for exactly that long is
    // no longer a tap. The two values compared here were reset by OnPointerDown.
    if (!hub || !TakesPointer() || clickMoveDist >= hub->ClickMoveDistMax ||
        static_cast<float>(Time::time) - startClickTime >= hub->ClickTimeDeltaMax)
        return;
    if (ItemType == meta::ItemType::Color || ItemType == meta::ItemType::Body)
        if (HubTutorial* tutorial = HubTutorial::Active())
            tutorial->Tapped(*this);
    LightTap();
    switch (ItemType) {
        case meta::ItemType::Body:
            BodyClick();
            break;
        case meta::ItemType::Color:
            ColorClick();
            break;
        case meta::ItemType::Weapon:
            // A tap on a weapon not yet bought gives the light haptic and nothing more; buying
            // goes through TryBuyWeapon.
            if (SLS::Data().WeaponBought.Get(ItemID))
                WeaponClick();
            break;
        default:
            log::Error("BAD ItemType!");
    }
}

// ---- the slot ----

void Slot::Awake() {
    // A slot outside a scroll area finds none, and its tiles then pass no scroll events on.
    scroll = gameObject()->GetComponentInParent<ScrollRect>(true);
}

void Slot::Init(std::int32_t slotID, meta::ItemType itemType, std::int32_t itemID) {
    log::Debug("slotID:{} itemID:{}", slotID, itemID);
    SlotID = slotID;
    // Kept because an empty slot has no tile to tell Save which array it belongs to.
    kind_ = itemType;
    // A stored ID the catalogue does not have (logged by the lookup) shows the slot empty.
    if (itemID >= 0 && Catalogues::GetData(itemType, itemID)) {
        // Passing true fills the slot from the record without writing the same ID back. A negative
        // ID means an empty slot, which shows its lock picture instead.
        InsertItem(itemType, itemID, true);
    } else if (Image* lock = lockImage.Get()) {
        lock->gameObject()->SetActive(true);
    }
}

void Slot::InsertItem(meta::ItemType itemType, std::int32_t itemID, bool init) {
    if (Image* lock = lockImage.Get())
        lock->gameObject()->SetActive(false);
    const HubUI* hub = HubUI::Instance.Get();
    if (!hub || !hub->ItemPrefabs)
        return;
    GameObject* tile = Instantiate(*hub->ItemPrefabs, transform());
    meta::Item* item = tile ? tile->GetComponent<meta::Item>() : nullptr;
    if (!item)
        return;
    tile->name = std::string(KindWord(itemType)) + "Tile" + std::to_string(itemID);
    // SetData must come before SetItem, since Save reads the kind and ID from the tile.
    item->SetData(itemType, itemID);
    SetItem(item, init);
}

// Puts a tile in the slot, or empties it when given null, and saves unless init is true. A
// different tile already here is destroyed; setting the same tile again keeps it.
void Slot::SetItem(meta::Item* item, bool init) {
    if (meta::Item* old = Item.Get(); old && old != item)
        Object::Destroy(old->gameObject());
    Item = Ref<meta::Item>(item);
    if (item) {
        item->Slot = Ref<Slot>(this);
        // The world position is kept, so a tile handed over from elsewhere does not jump and
        // BackToHome can fly it in from where it was.
        item->transform()->SetParent(transform(), true);
    }
    if (!init)
        Save();
}

void Slot::Save() {
    const meta::Item* item = Item.Get();
    // An empty slot is stored as -1, which Init reads back as no item. Negative slot IDs go to
    // single fields of the record, while IDs from 0 up are array indices.
    const std::int32_t id = item ? item->ItemID : -1;
    persistence::SData& data = SLS::Data();
    switch (SlotID) {
        case -1:
            data.ColorSlot.Value(id);
            return;
        case -2:
            data.BodySlot.Value(id);
            return;
        case -3:
            data.WeaponSlot.Value(id);
            return;
        default:
            break;
    }
    if (SlotID < 0) {
        log::Error("WRONG SlotID ({})", SlotID);
        return;
    }
    // The tile's own kind picks the array, or the kind given to Init when the slot is empty:
    // emptying colour slot 4 writes -1 at index 4 of Colors.
    switch (item ? item->ItemType : kind_) {
        case meta::ItemType::Weapon:
            data.Weapons.Set(SlotID, id);
            return;
        case meta::ItemType::Color:
            data.Colors.Set(SlotID, id);
            return;
        case meta::ItemType::Body:
            data.Bodies.Set(SlotID, id);
            return;
    }
    log::Error("Bad ItemType!!!");
}

}  // namespace sd::meta
