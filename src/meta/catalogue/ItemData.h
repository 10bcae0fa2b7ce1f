#pragma once
/// The records of the item catalogues and of the reward steps. An item is known by its kind
/// and its index in the catalogue of that kind (its item ID); the save record keeps IDs only,
/// so catalogue entries are only ever added at the end. Records hold data only. Main thread.

#include <cstdint>
#include <memory>
#include <string>

namespace sd {
class AnimatorOverrideController;
class Material;
class Sprite;
class Template;
}  // namespace sd

namespace sd::meta {

enum class ItemType : std::int32_t { Weapon = 0, Color = 1, Body = 2 };

/// The name of a kind's catalogue ("Weapons", "Colors", "Bodies"), for log lines.
const char* CatalogueName(ItemType kind);

/// What every catalogue entry has: its name and its pictures.
struct ItemData {
    /// The authored name; the game shows pictures, never this.
    std::string Name;
    /// The picture on the item's hub tile.
    std::shared_ptr<::sd::Sprite> Sprite;
    /// Shown while the item is being unlocked on the end screen; absent: `Sprite`.
    std::shared_ptr<::sd::Sprite> NewItemSprite;
    /// Shown behind the unlock progress; absent: the new-item picture as a black silhouette.
    std::shared_ptr<::sd::Sprite> BackSprite;
};

/// A saber set with its price and fighting animations.
struct WeaponData : ItemData {
    /// Money needed to buy it in the hub.
    std::int32_t Price = 200;
    /// Template path of the right-hand saber; empty for none. Loaded when first built.
    std::string saberPrefab;
    /// Template path of the left-hand saber; empty for one-saber weapons.
    std::string leftSaberPrefab;
    /// Replaces the fighter's animation controller while equipped; may be absent.
    std::shared_ptr<AnimatorOverrideController> animOvveride;

    /// The right-hand saber template, loaded on first use; null when there is none.
    std::shared_ptr<Template> SaberPrefab() const;
    /// The left-hand saber template, loaded on first use; null when there is none.
    std::shared_ptr<Template> LeftSaberPrefab() const;

private:
    mutable std::shared_ptr<Template> saber_;
    mutable std::shared_ptr<Template> leftSaber_;
};

/// A skin colour: the material of the fighter's skinned mesh.
struct ColorData : ItemData {
    std::shared_ptr<::sd::Material> Material;
};

/// A player body: the whole player character built when it is equipped.
struct BodyData : ItemData {
    /// Template path of the player character. Loaded when first built.
    std::string PlayerPrefab;

    /// The player template, loaded on first use; null when the path is empty or broken.
    std::shared_ptr<Template> Player() const;

private:
    mutable std::shared_ptr<Template> player_;
};

/// One step of the unlock order: which item a won level advances, and by how much.
struct RewardStep {
    meta::ItemType ItemType = meta::ItemType::Color;
    std::int32_t ItemID = 1;
    /// Percentage points of the item one won level unlocks.
    std::int32_t RewardPercent = 25;
};

}  // namespace sd::meta
