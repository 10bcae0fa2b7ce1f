/*
 * Describes the catalogue types to the type registry and filters the reward steps as their asset
 * loads. RegisterCatalogueTypes installs LoadRewards as the loader for RewardsItemScrObj; that
 * loader lets the general data loader build the object, then passes it to DropBadSteps. The filter
 * asks Catalogues for the sizes, so item IDs are checked against the catalogues reachable at that
 * moment.
 */
#include "meta/catalogue/CatalogueTypes.h"

#include <filesystem>
#include <string>
#include <vector>

#include "meta/catalogue/Catalogues.h"
#include "platform/anim/AnimatorOverrideController.h"
#include "platform/core/Assets.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/ui/Sprite.h"

namespace sd::meta {
namespace {

// Registers a record with the four fields it inherits from ItemData and returns the builder, so
// the caller can chain the fields of its own type. Being inherited, &R::Name is a member pointer
// of ItemData, not of R.
template <typename R>
TypeBuilder<R> AddItemRecord(const char* name) {
    auto b = TypeRegistry::Get().AddRecord<R>(name);
    b.template Field<std::string>("Name", &R::Name)
        .template Field<std::shared_ptr<Sprite>>("Sprite", &R::Sprite)
        .template Field<std::shared_ptr<Sprite>>("NewItemSprite", &R::NewItemSprite)
        .template Field<std::shared_ptr<Sprite>>("BackSprite", &R::BackSprite);
    return b;
}

// The file as the player's content folder names it ("content/catalogue/Rewards.json").
std::string ShownName(const std::filesystem::path& file, std::string_view path) {
    for (const std::filesystem::path& root : Assets::Roots()) {
        // A file outside this root gives a path starting with "..", or an empty one when no
        // relative path exists, and the next root is tried. With no match the asset path is shown
        // as given.
        std::filesystem::path rel = file.lexically_relative(root);
        if (!rel.empty() && *rel.begin() != "..")
            return (root.filename() / rel).generic_string();
    }
    return std::string(path);
}

// A step that cannot advance would stand as the current step for ever and block every later
// one, so it is left out of the list.
void DropBadSteps(RewardsItemScrObj& rewards, const std::string& file) {
    // Steps keep their authored order, which is the unlock order. The logged index counts the
    // original list, so it still points at the right entry after earlier drops.
    std::vector<RewardStep> kept;
    kept.reserve(rewards.RewardSteps.size());
    for (std::size_t i = 0; i < rewards.RewardSteps.size(); ++i) {
        const RewardStep& s = rewards.RewardSteps[i];
        if (s.RewardPercent <= 0 || s.RewardPercent > 100) {
            log::Error(
                "{}: RewardSteps[{}].RewardPercent is {}; a step unlocks 1 to 100 "
                "percent; step dropped",
                file, i, s.RewardPercent);
            continue;
        }
        // Colour steps work on the colour arrays, every other kind on the body arrays.
        const ItemType arrays = s.ItemType == ItemType::Color ? ItemType::Color : ItemType::Body;
        // Count gives 0 for an absent catalogue as well as an empty one, so the two are told apart
        // here. Without a catalogue the upper bound is skipped and negative IDs are still dropped;
        // with 5 items, ID 4 stays and ID 5 goes.
        const bool catalogueKnown = arrays == ItemType::Color ? Catalogues::Colors() != nullptr
                                                              : Catalogues::Bodies() != nullptr;
        const std::int32_t size = Catalogues::Count(arrays);
        if (s.ItemID < 0 || (catalogueKnown && s.ItemID >= size)) {
            log::Error(
                "{}: RewardSteps[{}].ItemID is {}; the {} catalogue has {} items; step "
                "dropped",
                file, i, s.ItemID, CatalogueName(arrays), size);
            continue;
        }
        kept.push_back(s);
    }
    rewards.RewardSteps = std::move(kept);
}

std::shared_ptr<Object> LoadRewards(const std::filesystem::path& file, std::string_view path) {
    std::shared_ptr<Object> built = Assets::LoadDataAsset(file, path);
    // The cast gives null for a null asset as well as for one of another type, and just the second
    // case is logged here. On success the pointer refers to the object built owns, so the filter
    // edits the asset that is returned.
    auto* rewards = dynamic_cast<RewardsItemScrObj*>(built.get());
    if (!rewards) {
        if (built)
            log::Error("{}: expected a data asset of type RewardsItemScrObj", path);
        return nullptr;
    }
    DropBadSteps(*rewards, ShownName(file, path));
    return built;
}

}  // namespace

void RegisterCatalogueTypes() {
    // A second registration would list every record field twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    auto& r = TypeRegistry::Get();
    // These numbers must match the values of the ItemType enum.
    r.AddEnum<ItemType>("ItemType", {{"Weapon", 0}, {"Color", 1}, {"Body", 2}});
    AddItemRecord<WeaponData>("WeaponData")
        .Field("Price", &WeaponData::Price)
        .Field("saberPrefab", &WeaponData::saberPrefab)
        .Field("leftSaberPrefab", &WeaponData::leftSaberPrefab)
        .Field("animOvveride", &WeaponData::animOvveride);
    AddItemRecord<ColorData>("ColorData").Field("Material", &ColorData::Material);
    AddItemRecord<BodyData>("BodyData").Field("PlayerPrefab", &BodyData::PlayerPrefab);
    r.AddRecord<RewardStep>("RewardStep")
        .Field("ItemType", &RewardStep::ItemType)
        .Field("ItemID", &RewardStep::ItemID)
        .Field("RewardPercent", &RewardStep::RewardPercent);
    r.Add<WeaponsScrObj>("WeaponsScrObj").Field("WeaponsData", &WeaponsScrObj::WeaponsData);
    r.Add<ColorsScrObj>("ColorsScrObj").Field("ColorsData", &ColorsScrObj::ColorsData);
    r.Add<BodiesScrObj>("BodiesScrObj").Field("BodiesData", &BodiesScrObj::BodiesData);
    r.Add<RewardsItemScrObj>("RewardsItemScrObj")
        .Field("RewardSteps", &RewardsItemScrObj::RewardSteps);
    Assets::RegisterLoader<RewardsItemScrObj>(LoadRewards);
}

}  // namespace sd::meta
