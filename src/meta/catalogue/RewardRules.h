#pragma once
/// The reward-progress rules on the save record: how far an item is unlocked, whether it is
/// owned, and the advance one won level makes along the reward steps. The kind `Color` works
/// on the colour arrays (`ColorOpen`, `Colors`); every other kind on the body arrays
/// (`BodyOpen`, `Bodies`). Main thread only.

#include <cstdint>
#include <optional>
#include <span>

#include "meta/catalogue/ItemData.h"

namespace sd::meta {

/// What one won level did to the reward progress (the end screen shows it).
struct RewardAdvance {
    ItemType kind = ItemType::Color;
    std::int32_t itemId = -1;
    /// Unlock percentage before and after the win.
    std::int32_t startPercent = 0;
    std::int32_t endPercent = 0;
    /// The item reached 100 and now stands in a hub slot of its kind.
    bool placed = false;
};

class RewardRules {
public:
    /// The item's unlock percentage.
    static std::int32_t GetPercent(ItemType kind, std::int32_t itemId);
    /// True when the item stands in a hub slot of its kind (slots scanned from 0).
    static bool CheckAlreadyHave(ItemType kind, std::int32_t itemId);
    /// Adds to the unlock percentage and writes it; a result above 100 is written again as 100.
    static void AddPercent(ItemType kind, std::int32_t itemId, std::int32_t added);
    /// Writes the item into the first empty (-1) hub slot of its kind; false when none is empty.
    static bool AddItem(ItemType kind, std::int32_t itemId);

    /// The first step neither unlocked to 100 nor already owned; null when all are finished.
    static const RewardStep* CurrentStep(std::span<const RewardStep> steps);
    /// Advances the current step by its percentage and, at 100, places its item. The slot is
    /// written before the percentage, so a game killed between the two writes keeps the item
    /// (owned counts as finished) instead of reaching 100 with the item nowhere. Nothing when
    /// every step is finished.
    static std::optional<RewardAdvance> AdvanceReward(std::span<const RewardStep> steps);
};

}  // namespace sd::meta
