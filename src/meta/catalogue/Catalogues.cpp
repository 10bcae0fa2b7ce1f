/*
 * Resolves item IDs to catalogue records through the live MainScript, looking the catalogue up
 * afresh on each call. The typed lookups pass their list to At, which lets InCatalogue check the
 * ID and log a bad one. SkinOf, SabersOf and PlayerOf add the fallbacks for fighters on top.
 * Records come back as borrowed pointers into the asset's vector, so they must not outlive the
 * asset or a change to that list.
 */
#include "meta/catalogue/Catalogues.h"

#include <set>
#include <utility>

#include "flow/MainScript.h"
#include "platform/core/Log.h"

namespace sd::meta {
namespace {
// Reads one of MainScript's asset references, chosen by member pointer, and casts it to the wanted
// type; an empty reference or another type gives null.
template <typename T>
const T* Held(std::shared_ptr<Object> flow::MainScript::*field) {
    flow::MainScript* main = flow::MainScript::Instance.Get();
    if (!main)
        return nullptr;
    return dynamic_cast<const T*>((main->*field).get());
}

// Saved IDs are read every time a figure is rebuilt; one line per bad ID and kind is enough.
bool InCatalogue(ItemType kind, std::int32_t id, std::size_t size) {
    if (id >= 0 && static_cast<std::size_t>(id) < size)
        return true;
    // Kept for the whole run, so a pair once reported stays quiet even if the catalogue changes
    // later.
    static std::set<std::pair<ItemType, std::int32_t>> reported;
    if (reported.insert({kind, id}).second)
        log::Error("Item ID {} is not in the {} catalogue ({} items)", id, CatalogueName(kind),
                   size);
    return false;
}

template <typename R>
const R* At(ItemType kind, const std::vector<R>* list, std::int32_t id) {
    // An absent catalogue counts as one of size 0, so each ID fails the check and is logged
    // against 0 items.
    const std::size_t size = list ? list->size() : 0;
    if (!InCatalogue(kind, id, size))
        return nullptr;
    return &(*list)[static_cast<std::size_t>(id)];
}
}  // namespace

const WeaponsScrObj* Catalogues::Weapons() {
    return Held<WeaponsScrObj>(&flow::MainScript::Weapons);
}
const ColorsScrObj* Catalogues::Colors() {
    return Held<ColorsScrObj>(&flow::MainScript::Colors);
}
const BodiesScrObj* Catalogues::Bodies() {
    return Held<BodiesScrObj>(&flow::MainScript::Bodies);
}

std::int32_t Catalogues::Count(ItemType kind) {
    std::size_t n = 0;
    switch (kind) {
        case ItemType::Weapon:
            n = Weapons() ? Weapons()->WeaponsData.size() : 0;
            break;
        case ItemType::Color:
            n = Colors() ? Colors()->ColorsData.size() : 0;
            break;
        case ItemType::Body:
            n = Bodies() ? Bodies()->BodiesData.size() : 0;
            break;
    }
    return static_cast<std::int32_t>(n);
}

const WeaponData* Catalogues::Weapon(std::int32_t id) {
    const WeaponsScrObj* c = Weapons();
    return At(ItemType::Weapon, c ? &c->WeaponsData : nullptr, id);
}
const ColorData* Catalogues::Color(std::int32_t id) {
    const ColorsScrObj* c = Colors();
    return At(ItemType::Color, c ? &c->ColorsData : nullptr, id);
}
const BodyData* Catalogues::Body(std::int32_t id) {
    const BodiesScrObj* c = Bodies();
    return At(ItemType::Body, c ? &c->BodiesData : nullptr, id);
}

const ItemData* Catalogues::GetData(ItemType kind, std::int32_t id) {
    switch (kind) {
        case ItemType::Weapon:
            return Weapon(id);
        case ItemType::Color:
            return Color(id);
        case ItemType::Body:
            return Body(id);
    }
    log::Error("Bad ItemType!!!");
    return nullptr;
}

std::shared_ptr<Material> Catalogues::SkinOf(std::int32_t colorId) {
    flow::MainScript* main = flow::MainScript::Instance.Get();
    std::shared_ptr<Material> tutor = main ? main->TutorBodyMaterial : nullptr;
    // Below 0 returns before the lookup and logs nothing, while an ID past the end goes through
    // Color and is logged. A known colour whose Material is empty gives null, not the tutorial
    // material.
    if (colorId < 0)
        return tutor;
    const ColorData* c = Color(colorId);
    return c ? c->Material : tutor;
}

const WeaponData* Catalogues::SabersOf(std::int32_t weaponId) {
    return weaponId < 0 ? nullptr : Weapon(weaponId);
}

std::shared_ptr<Template> Catalogues::PlayerOf(std::int32_t bodyId) {
    const BodyData* b = Body(bodyId);
    // With 5 bodies, ID 9 is logged and body 0 is used. The count check keeps an empty catalogue
    // from logging ID 0 as well. A body that exists but has no loadable template gives null,
    // without falling back.
    if (!b && Count(ItemType::Body) > 0)
        b = Body(0);
    return b ? b->Player() : nullptr;
}

}  // namespace sd::meta
