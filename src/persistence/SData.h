#pragma once
/// SData: the save record, all of the player's progress and settings. Reached only through
/// SLS::Data(). Every member is persistent and takes its key from the key counter `Count` in
/// declaration order, so THE ORDER OF THE MEMBERS BELOW IS THE STORAGE CONTRACT: reordering,
/// inserting or removing one shifts every later key and misreads saved progress. Add new
/// members only at the end. Main thread only.
///
/// Scalar keys: "0", "1", "2", "6" to "12", "16"; the arrays take the numbers 3, 4, 5, 13,
/// 14 and 15 and store their elements as "A<number>-<index>".

#include <cstdint>

#include "persistence/SArray.h"
#include "persistence/SField.h"
#include "persistence/SList.h"

namespace sd::persistence {

class SData {
public:
    /// The key counter: each counted field, array and list takes its decimal text as key or
    /// number and advances it. 0 when the record is first built.
    static inline std::int32_t Count = 0;

    /// The hub tutorial has been finished; until then the hub hides the player. Key "0".
    SField<bool> IsHubTutorDone{false};
    /// The current level number; 0 is the tutorial level. Key "1".
    SField<std::int32_t> Level{0};
    /// Level plays that reached the end screen, won or lost. Key "2".
    SField<std::int32_t> LevelsPassed{0};
    /// Weapon item ID in each hub weapon slot; -1 = empty. Keys "A3-slot".
    SArray<std::int32_t> Weapons;
    /// Colour item ID in each hub colour slot; -1 = empty. Keys "A4-slot".
    SArray<std::int32_t> Colors;
    /// Body item ID in each hub body slot; -1 = empty. Keys "A5-slot".
    SArray<std::int32_t> Bodies;
    /// Item ID of the equipped colour; -1 = none. Key "6".
    SField<std::int32_t> ColorSlot{-1};
    /// Item ID of the equipped body (index into the body catalogue). Key "7".
    SField<std::int32_t> BodySlot{0};
    /// Item ID of the equipped weapon; -1 = none. Key "8".
    SField<std::int32_t> WeaponSlot{-1};
    /// The player's money. Key "9".
    SField<std::int32_t> Money{50};
    /// Music on. Key "10".
    SField<bool> MusicActive{true};
    /// Other sounds on. Key "11".
    SField<bool> OtherSoundActive{true};
    /// Vibration on. Key "12".
    SField<bool> VibroActive{true};
    /// Weapon bought, by weapon item ID. Keys "A13-id".
    SArray<bool> WeaponBought;
    /// Unlock percentage (0 to 100) of each colour, by colour item ID. Keys "A14-id".
    SArray<std::int32_t> ColorOpen;
    /// Unlock percentage (0 to 100) of each body, by body item ID. Keys "A15-id".
    SArray<std::int32_t> BodyOpen;
    /// The first-level tutorial has been finished. Key "16".
    SField<bool> IsGameTutorDone{false};

    /// What the hub knows when it sizes the item arrays: catalogue sizes and slot counts.
    struct HubSizes {
        std::int32_t colours = 0;      ///< colours in the colour catalogue
        std::int32_t bodies = 0;       ///< bodies in the body catalogue
        std::int32_t weapons = 0;      ///< weapons in the weapon catalogue
        std::int32_t weaponSlots = 0;  ///< slots on the hub's weapon page
        std::int32_t colourSlots = 0;  ///< slots on the hub's colour page
        std::int32_t bodySlots = 0;    ///< slots on the hub's body page
    };
    /// Runs LateInit on the six item arrays in the hub's order (ColorOpen, BodyOpen,
    /// WeaponBought, Weapons, Colors, Bodies) with their defaults: nothing open or bought,
    /// weapon slot j holds weapon j while both exist, colour and body slot 0 hold item 0, every
    /// other slot is empty (-1). The hub calls this on every load. Negative sizes count as 0.
    void LateInitHubArrays(const HubSizes& sizes);

    SData(const SData&) = delete;
    SData& operator=(const SData&) = delete;

private:
    // Exactly one record exists in a run; SLS builds it.
    friend class SLS;
    SData() = default;
};

}  // namespace sd::persistence
