#pragma once
/// The catalogue data assets and the one way the game reaches them: the typed views of the
/// `Weapons`, `Colors` and `Bodies` references of the live MainScript, and the lookups by
/// item ID. IDs come from the save record and from authored lists, so every lookup checks
/// its ID: one outside the catalogue logs "Item ID 9 is not in the Bodies catalogue (5
/// items)" once per ID and kind and yields no record. Main thread only.
///
///     if (const ColorData* c = Catalogues::Color(SLS::Data().ColorSlot.Value())) ...

#include <cstdint>
#include <memory>
#include <vector>

#include "meta/catalogue/ItemData.h"
#include "platform/core/Object.h"

namespace sd::meta {

class WeaponsScrObj : public Object {
public:
    std::vector<WeaponData> WeaponsData;
};

class ColorsScrObj : public Object {
public:
    std::vector<ColorData> ColorsData;
};

class BodiesScrObj : public Object {
public:
    std::vector<BodyData> BodiesData;
};

/// The unlock order of colours and bodies.
class RewardsItemScrObj : public Object {
public:
    std::vector<RewardStep> RewardSteps;
};

class Catalogues {
public:
    /// The catalogues MainScript holds; null without a live MainScript or when its reference
    /// is empty or of another type.
    static const WeaponsScrObj* Weapons();
    static const ColorsScrObj* Colors();
    static const BodiesScrObj* Bodies();

    /// Entries in a kind's catalogue (0 when it is absent).
    static std::int32_t Count(ItemType kind);

    /// The record of an item; null for an ID outside its catalogue (logged once).
    static const WeaponData* Weapon(std::int32_t id);
    static const ColorData* Color(std::int32_t id);
    static const BodyData* Body(std::int32_t id);
    /// The record of an item of any kind; a kind other than the three logs "Bad ItemType!!!".
    static const ItemData* GetData(ItemType kind, std::int32_t id);

    /// The skin of a fighter wearing colour `colorId`: below 0, or outside the catalogue,
    /// MainScript's `TutorBodyMaterial`.
    static std::shared_ptr<Material> SkinOf(std::int32_t colorId);
    /// The weapon a fighter carries for `weaponId`: null (no sabers) below 0 or outside the
    /// catalogue.
    static const WeaponData* SabersOf(std::int32_t weaponId);
    /// The player template of body `bodyId`; outside the catalogue, body 0's.
    static std::shared_ptr<Template> PlayerOf(std::int32_t bodyId);
};

}  // namespace sd::meta
