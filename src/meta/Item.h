#pragma once
/// Item and Slot: a hub tile showing one catalogue item, and the square it stands in. Page
/// slots keep their tiles for the whole visit; equipping a colour or a body sends a copy of
/// the tile flying into the matching equipment slot, after which the fighter is rebuilt and
/// the equipment slot empties again. Weapons are bought through the tile's buy button and
/// equipped by a tap. The hub screen (HubUI) holds the settings both read. Main thread only.

#include <cstdint>

#include "meta/catalogue/ItemData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace sd {
class Image;
class ScrollRect;
class Text;
}  // namespace sd

namespace sd::meta {

class Slot;

class Item : public Behaviour,
             public IPointerDownHandler,
             public IPointerUpHandler,
             public IPointerClickHandler,
             public IDragHandler {
public:
    /// Tiles flying to a slot now; the work after a flight runs when the last one lands.
    static inline std::int32_t MovingItems = 0;

    Ref<Image> image;
    /// The picture the new-item display fills from the bottom.
    Ref<Image> newItemImage;
    Ref<Image> backImage;
    /// The lock of an unbought weapon, holding the price and the buy button.
    Ref<GameObject> lockUI;
    Ref<GameObject> BuyBtn;
    Ref<Text> priceText;
    /// The slot the tile belongs to; empty while a fresh copy is placed.
    Ref<meta::Slot> Slot;
    meta::ItemType ItemType = meta::ItemType::Weapon;
    std::int32_t ItemID = -1;
    bool IsDragging = false;
    bool IsMoving = false;
    /// The tile's own frame, which takes the pointer (found at creation).
    Ref<Image> raycastImage;
    float startClickTime = 0.0f;
    float clickMoveDist = 0.0f;

    /// Shows an item: its pictures and, for an unbought weapon, the lock with the price.
    void SetData(meta::ItemType itemType, std::int32_t itemID);
    /// The tile's catalogue record; null outside the catalogue.
    const ItemData* GetData() const;
    /// The new-item display's look: the back and filled pictures instead of the picture.
    void NewItemUILogic();
    /// Bound to the buy button.
    void TryBuyWeapon();

    void ColorClick();
    void BodyClick();
    void WeaponClick();
    /// Moves the equipped-weapon highlight here, stores the weapon and re-arms the fighter.
    void ActiveWeapon();
    /// Puts this tile (a fresh copy) into `slot`, saving it, and sends it flying there.
    void PutIntoEmptySlot(meta::Slot& slot);
    /// Back to its slot: at once, or as a flight.
    void BackToHome(bool instant);
    /// A drop on `slot`: an equipment slot equips, anything else sends the tile home.
    void EquipCheck(meta::Slot* slot);
    /// After the last flight into an equipment slot: rebuild the fighter, empty both slots.
    void PuffUpdate();

    void Awake() override;
    void OnDestroy() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;

private:
    Routine C_BackToHome();
    /// Colours and bodies are dragged in drag mode; everything else is tapped.
    bool Draggable() const;
    /// A press is taken when the tile is idle in a page slot.
    bool TakesPointer() const;
    void EquipTo(meta::Slot* equipment);
    ScrollRect* Scroll() const;
    RoutineHandle flight_;
    // The press was handed to the page's scroll view, which then gets the drag and its end.
    bool scrolling_ = false;
};

class Slot : public Behaviour {
public:
    /// Shown on a slot that starts empty; may be absent.
    Ref<Image> lockImage;
    /// 0, 1, 2 ... on a page; -1 the colour slot, -2 the body slot, -3 the weapon slot.
    std::int32_t SlotID = -1;
    Ref<meta::Item> Item;
    /// The page's scroll view around the slot, found at creation; empty outside one.
    Ref<ScrollRect> scroll;

    /// Takes its ID and shows its item (display only); an ID outside the catalogue shows
    /// the slot empty.
    void Init(std::int32_t slotID, meta::ItemType itemType, std::int32_t itemID);
    /// Builds a tile of the item from the hub's tile template in this slot.
    void InsertItem(meta::ItemType itemType, std::int32_t itemID, bool init);
    /// Holds `item` (null empties), destroying a tile it held before; saves unless `init`.
    void SetItem(meta::Item* item, bool init);
    /// Writes the slot's item to the save record.
    void Save();

    void Awake() override;

private:
    // The kind of the page the slot is on (from Init), for saving it empty.
    meta::ItemType kind_ = meta::ItemType::Weapon;
};

/// "Weapon", "Color", "Body": the kind's word in tile names ("WeaponTile1", "ColorTileCopy").
const char* KindWord(meta::ItemType kind);

}  // namespace sd::meta
