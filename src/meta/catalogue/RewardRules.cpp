/*
 * Moves unlock progress along the reward steps by reading and writing the save arrays.
 * AdvanceReward takes the first unfinished step from CurrentStep, fills a hub slot through AddItem
 * when the step completes, then raises the percentage through AddPercent. Nothing else remembers
 * the position in the list: it follows from the saved arrays each time.
 */
#include "meta/catalogue/RewardRules.h"

#include "persistence/SLS.h"

namespace sd::meta {
namespace {
using persistence::SArray;
using persistence::SLS;

// Indexed by item ID and holds percentages, whereas the array from SlotsOf is indexed by hub slot
// and holds item IDs.
SArray<std::int32_t>& OpenOf(ItemType kind) {
    return kind == ItemType::Color ? SLS::Data().ColorOpen : SLS::Data().BodyOpen;
}
SArray<std::int32_t>& SlotsOf(ItemType kind) {
    return kind == ItemType::Color ? SLS::Data().Colors : SLS::Data().Bodies;
}
}  // namespace

std::int32_t RewardRules::GetPercent(ItemType kind, std::int32_t itemId) {
    return OpenOf(kind).Get(itemId);
}

bool RewardRules::CheckAlreadyHave(ItemType kind, std::int32_t itemId) {
    const SArray<std::int32_t>& slots = SlotsOf(kind);
    for (std::int32_t i = 0; i < slots.Length(); ++i)
        if (slots.Get(i) == itemId)
            return true;
    return false;
}

void RewardRules::AddPercent(ItemType kind, std::int32_t itemId, std::int32_t added) {
    SArray<std::int32_t>& open = OpenOf(kind);
    open.Set(itemId, open.Get(itemId) + added);
    // From 90, adding 25 stores 115 and then 100; each Set fires the array's events, so listeners
    // see both values.
    if (open.Get(itemId) > 100)
        open.Set(itemId, 100);
}

bool RewardRules::AddItem(ItemType kind, std::int32_t itemId) {
    SArray<std::int32_t>& slots = SlotsOf(kind);
    for (std::int32_t i = 0; i < slots.Length(); ++i) {
        if (slots.Get(i) == -1) {
            slots.Set(i, itemId);
            return true;
        }
    }
    return false;
}

const RewardStep* RewardRules::CurrentStep(std::span<const RewardStep> steps) {
    for (const RewardStep& step : steps) {
        if (GetPercent(step.ItemType, step.ItemID) >= 100 ||
            CheckAlreadyHave(step.ItemType, step.ItemID))
            continue;
        // Points into the caller's list, so it is valid only while that list stands unchanged.
        return &step;
    }
    return nullptr;
}

std::optional<RewardAdvance> RewardRules::AdvanceReward(std::span<const RewardStep> steps) {
    const RewardStep* step = CurrentStep(steps);
    if (!step)
        return std::nullopt;
    RewardAdvance a;
    a.kind = step->ItemType;
    a.itemId = step->ItemID;
    a.startPercent = GetPercent(a.kind, a.itemId);
    // Tests the sum before it is stored: at 25 per win, the fourth win finds 75 + 25 = 100 and
    // places the item.
    if (a.startPercent + step->RewardPercent >= 100)
        a.placed = AddItem(a.kind, a.itemId);
    AddPercent(a.kind, a.itemId, step->RewardPercent);
    a.endPercent = GetPercent(a.kind, a.itemId);
    return a;
}

}  // namespace sd::meta
