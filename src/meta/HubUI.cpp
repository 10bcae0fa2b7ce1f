/*
 * Runs the hub screen: it fills three pages of slots from the save record, switches between the
 * pages and passes equipment changes on to the fighter. Awake finds the scroll areas and calls
 * LoadData, which collects the slots, sizes the saved arrays to match and only then reads them
 * into tiles. Start opens the bodies page and resets the count of flying tiles. Tab and play
 * presses first ask the active tutorial, which can refuse them. Tiles call back into
 * PlayerItemsUpdate and PlayerWeaponUpdate once a choice has been saved.
 */
#include "meta/HubUI.h"

#include "flow/AudioHelper.h"
#include "flow/GameScript.h"
#include "flow/SceneLoader.h"
#include "meta/Item.h"
#include "meta/catalogue/Catalogues.h"
#include "meta/catalogue/RewardRules.h"
#include "persistence/SLS.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace sd::meta {
namespace {
using persistence::SLS;

// The page's slots in hierarchy order: those that stand switched on below the grid, whether
// or not their page is the one open now.
std::vector<Ref<Slot>> SlotsBelow(const Ref<GridLayoutGroup>& grid) {
    std::vector<Ref<Slot>> out;
    const GridLayoutGroup* g = grid.Get();
    if (!g)
        return out;
    const Transform* top = g->transform();
    // Inactive objects are searched too, because closed pages are switched off. The order of the
    // result matters: a slot's position in the list becomes its SlotID and its index in the saved
    // array.
    for (Slot* s : g->gameObject()->GetComponentsInChildren<Slot>(true)) {
        bool on = s->IsEnabled();
        // The walk up stops short of the grid, so only switches between the slot and the grid
        // count. A page switched off higher up still yields its slots.
        for (const Transform* t = s->transform(); on && t && t != top; t = t->parent())
            on = t->gameObject()->activeSelf();
        if (on)
            out.emplace_back(s);
    }
    return out;
}

ScrollRect* ScrollBelow(const Ref<GameObject>& page) {
    return page ? page->GetComponentInChildren<ScrollRect>(true) : nullptr;
}
}  // namespace

void PlaySound(const Ref<flow::AudioHelper>& sound) {
    if (flow::AudioHelper* s = sound.Get())
        s->Play();
}

HubUI::HubUI() {
    // Set in the constructor because LoadData, run from Awake, creates tiles through
    // Slot::InsertItem, and that reads the prefab from HubUI::Instance.
    Instance = Ref<HubUI>(this);
}

void HubUI::Awake() {
    if (Image* demo = BodyDemo.Get())
        demo->gameObject()->SetActive(false);
    ColorsScroll = ScrollBelow(ColorsTab);
    WeaponsScroll = ScrollBelow(WeaponsTab);
    BodiesScroll = ScrollBelow(BodiesTab);
    LoadData();
}

void HubUI::Start() {
    OpenBodiesTab(true);
    // The counter is static and outlives the scene. A leftover count would keep a landing tile
    // from ever being the last one, and the fighter would not be rebuilt.
    Item::MovingItems = 0;
}

void HubUI::LoadData() {
    WeaponsSlots = SlotsBelow(WeaponsContentGrid);
    ColorsSlots = SlotsBelow(ColorsContentGrid);
    BodiesSlots = SlotsBelow(BodiesContentGrid);
    persistence::SData& data = SLS::Data();
    // Must come after the slots are collected, since their counts are passed in, and before the
    // first Get below, which reads the arrays being sized here.
    data.LateInitHubArrays({.colours = Catalogues::Count(ItemType::Color),
                            .bodies = Catalogues::Count(ItemType::Body),
                            .weapons = Catalogues::Count(ItemType::Weapon),
                            .weaponSlots = static_cast<std::int32_t>(WeaponsSlots.size()),
                            .colourSlots = static_cast<std::int32_t>(ColorsSlots.size()),
                            .bodySlots = static_cast<std::int32_t>(BodiesSlots.size())});
    const std::int32_t equipped = data.WeaponSlot.Value();
    for (std::size_t j = 0; j < WeaponsSlots.size(); ++j) {
        Slot* slot = WeaponsSlots[j].Get();
        if (!slot)
            continue;
        const auto at = static_cast<std::int32_t>(j);
        slot->Init(at, ItemType::Weapon, data.Weapons.Get(at));
        // ActiveWeapon rather than WeaponClick: the highlight and the fighter's weapon are
        // restored without the sound and demo attack of a press.
        if (Item* tile = slot->Item.Get(); tile && tile->ItemID == equipped)
            tile->ActiveWeapon();
    }
    for (std::size_t j = 0; j < ColorsSlots.size(); ++j)
        if (Slot* slot = ColorsSlots[j].Get())
            slot->Init(static_cast<std::int32_t>(j), ItemType::Color,
                       data.Colors.Get(static_cast<std::int32_t>(j)));
    for (std::size_t j = 0; j < BodiesSlots.size(); ++j)
        if (Slot* slot = BodiesSlots[j].Get())
            slot->Init(static_cast<std::int32_t>(j), ItemType::Body,
                       data.Bodies.Get(static_cast<std::int32_t>(j)));
    if (Slot* s = ColorSlot.Get()) {
        // The IDs -1 and -2 mark the equipment slots; Slot::Save and Item::EquipCheck depend on
        // them. Init puts in a tile for the saved item and the next call removes it again. Passing
        // true skips the save, so the slot looks empty while the item stays equipped in the
        // record.
        s->Init(-1, ItemType::Color, data.ColorSlot.Value());
        s->SetItem(nullptr, true);
    }
    if (Slot* s = BodySlot.Get()) {
        s->Init(-2, ItemType::Body, data.BodySlot.Value());
        s->SetItem(nullptr, true);
    }
}

void HubUI::OpenBodiesTab(bool init) {
    OpenTab(HubTab::Bodies, init);
}
void HubUI::OpenColorsTab(bool init) {
    OpenTab(HubTab::Colors, init);
}
void HubUI::OpenWeaponsTab(bool init) {
    OpenTab(HubTab::Weapons, init);
}

void HubUI::OpenTab(HubTab tab, bool init) {
    // The opening call from Start passes true, so the tutorial is asked about real presses only
    // and cannot block the first page.
    if (!init)
        if (HubTutorial* tutorial = HubTutorial::Active())
            if (!tutorial->TabPressed(tab))
                return;
    struct Page {
        HubTab tab;
        Button* button;
        GameObject* page;
    };
    const Page pages[] = {{HubTab::Bodies, BodiesBtn.Get(), BodiesTab.Get()},
                          {HubTab::Colors, ColorsBtn.Get(), ColorsTab.Get()},
                          {HubTab::Weapons, WeaponsBtn.Get(), WeaponsTab.Get()}};
    // The open tab's button stands out cyan (its disabled tint) with dark text on it.
    const Vec4 darkText{0x14 / 255.0f, 0x1A / 255.0f, 0x2E / 255.0f, 1.0f};
    for (const Page& p : pages) {
        const bool open = p.tab == tab;
        if (p.button) {
            // The open page's button is disabled, so pressing it again does nothing, and the other
            // two are enabled again in the same pass.
            p.button->SetInteractable(!open);
            if (Text* label = p.button->gameObject()->GetComponentInChildren<Text>())
                label->color = open ? darkText : Vec4(1.0f);
        }
        if (p.page)
            p.page->SetActive(open);
    }
}

void HubUI::PlayClick() {
    if (HubTutorial* tutorial = HubTutorial::Active())
        if (!tutorial->PlayPressed())
            return;
    flow::SceneLoader::LoadCurrentLevel();
}

void HubUI::PlayerItemsUpdate() {
    if (ParticleSystem* puff = craftEffect.Get())
        puff->Play();
    PlaySound(craftSound);
    // The hook takes no arguments, unlike Rearm below, which is handed the weapon ID from the
    // record. Either hook may be unset, and the call is then skipped.
    if (flow::PlayerHooks::Rebuild)
        flow::PlayerHooks::Rebuild();
}

void HubUI::PlayerWeaponUpdate() {
    if (flow::PlayerHooks::Rearm)
        flow::PlayerHooks::Rearm(SLS::Data().WeaponSlot.Value());
}

bool HubUI::AddItem(ItemType itemType, std::int32_t itemID) {
    return RewardRules::AddItem(itemType, itemID);
}

}  // namespace sd::meta
