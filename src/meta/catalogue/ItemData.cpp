#include "meta/catalogue/ItemData.h"

#include "platform/core/Assets.h"
#include "platform/core/Template.h"

namespace sd::meta {
namespace {
// A template path loads once; a broken one is logged once by the asset layer and reads as
// absent from then on.
std::shared_ptr<Template> OnFirstUse(const std::string& path, std::shared_ptr<Template>& held) {
    if (!held && !path.empty())
        held = Assets::Load<Template>(path);
    return held;
}
}  // namespace

const char* CatalogueName(ItemType kind) {
    switch (kind) {
        case ItemType::Weapon:
            return "Weapons";
        case ItemType::Color:
            return "Colors";
        case ItemType::Body:
            return "Bodies";
    }
    return "unknown";
}

std::shared_ptr<Template> WeaponData::SaberPrefab() const {
    return OnFirstUse(saberPrefab, saber_);
}

std::shared_ptr<Template> WeaponData::LeftSaberPrefab() const {
    return OnFirstUse(leftSaberPrefab, leftSaber_);
}

std::shared_ptr<Template> BodyData::Player() const {
    return OnFirstUse(PlayerPrefab, player_);
}

}  // namespace sd::meta
