#pragma once
/// SField<T>: one persistent value of the save record. It keeps the value in memory, writes it
/// to the preference store on every write and reads it back when it is built. Keys are not
/// names: a field built without a key takes the next number of SData::Count, so the order in
/// which fields are built is the storage contract. Main thread only.
///
///     SLS::Data().Money.Value(SLS::Data().Money.Value() + 10);  // written at once, then fired
///
/// Stored as: int32 -> whole number; float -> real number; std::string -> text; bool -> whole
/// number 1/0 (read back as true when not 0). Any other T stores nothing and logs
/// "[!!!] NOT SAVED TYPE: " (or "[!!!] NOT SET TYPE: " when loading) with STypeName<T>.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "persistence/STypeName.h"
#include "persistence/detail/KeyCounter.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace sd::persistence {

template <typename T>
class SField {
public:
    /// Fires after every write with the new value, also when the value did not change.
    Event<T> OnValueChanged;

    /// A counted field: takes the decimal text of SData::Count as its key, loads it (writing
    /// `defaultValue` when the store has no entry yet), then advances the counter.
    explicit SField(T defaultValue = T{}) : value(std::move(defaultValue)) {
        currentPrefix = detail::CurrentKeyText();
        Load();
        detail::AdvanceKey();
    }
    /// A field under `key` (array elements); loads it like the counted one, but the counter
    /// does not move.
    SField(T defaultValue, std::string key)
        : currentPrefix(std::move(key)), value(std::move(defaultValue)) {
        Load();
    }

    // Two fields on one key would race each other's writes, so a field is never copied;
    // moving (inside an array's element list) keeps one owner.
    SField(const SField&) = delete;
    SField& operator=(const SField&) = delete;
    SField(SField&&) noexcept = default;
    SField& operator=(SField&&) noexcept = default;

    /// The value in memory; never reads the store.
    const T& Value() const { return value; }
    /// Sets the value, writes it to the store at once, then fires OnValueChanged. Every call
    /// writes and fires, also when the value is the same.
    void Value(T newValue) {
        value = std::move(newValue);
        Save();
        OnValueChanged.Invoke(value);
    }

    /// The key in the preference store.
    const std::string& Key() const { return currentPrefix; }

    /// Reads the stored entry into the value; when the key is absent, writes the value in
    /// memory (the default, at first construction) instead.
    void Load() {
        PrefStore& store = PrefStore::Current();
        // A row the store could not read counts as absent and gets the default; the store
        // copies the file aside before that write, so the player's row is kept there.
        if (!store.HasKey(currentPrefix)) {
            Save();
            return;
        }
        // A stored entry of the wrong kind reads as the value held now, which is the default
        // while the field is being built (and is likewise kept in a copy before a write).
        if constexpr (std::is_same_v<T, std::int32_t>) {
            value = store.GetInt(currentPrefix, value);
        } else if constexpr (std::is_same_v<T, float>) {
            value = store.GetFloat(currentPrefix, value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            value = store.GetString(currentPrefix, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            value = store.GetInt(currentPrefix, value ? 1 : 0) != 0;
        } else {
            log::Error("[!!!] NOT SET TYPE: {}", STypeName<T>::Get());
        }
    }

    /// Writes the value in memory under the key.
    void Save() const {
        PrefStore& store = PrefStore::Current();
        // A failed write is logged by the store; the game plays on with the value in memory.
        [[maybe_unused]] bool written = true;
        if constexpr (std::is_same_v<T, std::int32_t>) {
            written = store.SetInt(currentPrefix, value);
        } else if constexpr (std::is_same_v<T, float>) {
            written = store.SetFloat(currentPrefix, value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            written = store.SetString(currentPrefix, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            written = store.SetInt(currentPrefix, value ? 1 : 0);
        } else {
            log::Error("[!!!] NOT SAVED TYPE: {}", STypeName<T>::Get());
        }
    }

private:
    std::string currentPrefix;
    T value;
};

}  // namespace sd::persistence
