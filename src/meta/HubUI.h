#pragma once
/// HubUI: the hub screen. Three tab pages of slots (bodies, colours, weapons) filled from the
/// save record on every visit, the colour and body equipment slots, the money display and
/// the play button. It holds the settings the tiles read. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "meta/HubTutorial.h"
#include "meta/catalogue/ItemData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class Button;
class GridLayoutGroup;
class Image;
class ParticleSystem;
class ScrollRect;
class Template;
}  // namespace sd

namespace sd::flow {
class AudioHelper;
}

namespace sd::meta {

class Slot;

class HubUI : public Behaviour {
public:
    HubUI();
    /// The live hub screen; empty outside the hub.
    static inline Ref<HubUI> Instance;

    /// Plays when the fighter is rebuilt; may be absent.
    Ref<ParticleSystem> craftEffect;
    /// The highlight on the equipped weapon's tile.
    Ref<GameObject> ChoosenWeaponEffect;
    /// Colours and bodies are dragged onto their equipment slot (else tapped).
    bool IsDragSystem = false;
    float ClickTimeDeltaMax = 0.15f;
    /// Canvas units.
    float ClickMoveDistMax = 250.0f;
    float FlyTime = 0.5f;
    std::shared_ptr<Template> ItemPrefabs;
    Ref<GameObject> PlayBtn;
    Ref<GameObject> ColorsTab;
    Ref<GameObject> WeaponsTab;
    Ref<GameObject> BodiesTab;
    Ref<Button> ColorsBtn;
    Ref<Button> WeaponsBtn;
    Ref<Button> BodiesBtn;
    Ref<GridLayoutGroup> ColorsContentGrid;
    Ref<GridLayoutGroup> WeaponsContentGrid;
    Ref<GridLayoutGroup> BodiesContentGrid;
    Ref<meta::Slot> ColorSlot;
    Ref<meta::Slot> BodySlot;
    Ref<Image> BodyDemo;
    std::vector<Ref<meta::Slot>> ColorsSlots;
    std::vector<Ref<meta::Slot>> WeaponsSlots;
    std::vector<Ref<meta::Slot>> BodiesSlots;
    Ref<ScrollRect> ColorsScroll;
    Ref<ScrollRect> WeaponsScroll;
    Ref<ScrollRect> BodiesScroll;
    std::int32_t CurrentDemoAttack = -1;
    /// Sounds, each optional.
    Ref<flow::AudioHelper> buySound;
    Ref<flow::AudioHelper> deniedSound;
    Ref<flow::AudioHelper> equipSound;
    Ref<flow::AudioHelper> craftSound;

    void OpenBodiesTab(bool init);
    void OpenColorsTab(bool init);
    void OpenWeaponsTab(bool init);
    /// The tab buttons' presses.
    void BodiesTabClick() { OpenBodiesTab(false); }
    void ColorsTabClick() { OpenColorsTab(false); }
    void WeaponsTabClick() { OpenWeaponsTab(false); }
    void PlayClick();
    /// Sizes the item arrays of the save record and fills every slot from it.
    void LoadData();
    /// The craft puff, then the fighter rebuilt with the equipped body and colour.
    void PlayerItemsUpdate();
    /// The fighter re-armed with the equipped weapon.
    void PlayerWeaponUpdate();
    /// Grants an unlocked item into the first empty slot of its kind.
    static bool AddItem(ItemType itemType, std::int32_t itemID);

    void Awake() override;
    void Start() override;

private:
    void OpenTab(HubTab tab, bool init);
};

/// Plays an optional sound.
void PlaySound(const Ref<flow::AudioHelper>& sound);

}  // namespace sd::meta
