#pragma once
/// SList<T>: a growable persistent list stored as one text under one key: the items' text
/// forms joined by the separator (no separator before the first item or after the last; an
/// empty list is empty text). T is a whole number, real number, truth value or text; see
/// detail/TextForm.h for the text forms. Main thread only.
///
///     SList<std::int32_t> seen{std::vector<std::int32_t>{}};   // key from SData::Count
///     seen.Add(7);                                             // fires OnAdd, then writes
///
/// Reading back splits at every whole separator and drops empty pieces, so empty texts do
/// not survive a restart; a piece that does not read as T is logged and skipped.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/detail/KeyCounter.h"
#include "persistence/detail/TextForm.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace sd::persistence {

/// The separator a list uses unless it is given one: " {next}" and a line feed.
inline constexpr std::string_view kSListSeparator = " {next}\n";

template <typename T>
class SList {
    static_assert(detail::kHasTextForm<T>,
                  "SList holds 32-bit whole numbers, floats, bools or std::string");

    // Members stay in the order the record has always declared them: sep, the four events,
    // currentPrefix, list.
    std::string sep;

public:
    /// Fires with the item being added, before it is appended.
    Event<T> OnAdd;
    /// Fires with the removed item (before removal for RemoveAt, after it for Remove).
    Event<T> OnRemove;
    /// Fires with how many items RemoveAll removed, also 0.
    Event<std::int32_t> OnRemoveAll;
    /// Fires after an item is replaced through Set or the indexer.
    Event<> OnAnyValueChanged;

    /// A list with separator `separator` (an empty one is logged and the default is used);
    /// takes its key from SData::Count and advances it. Holds no items until LateInit.
    explicit SList(std::string_view separator = kSListSeparator)
        : sep(CheckedSeparator(separator)) {
        currentPrefix = detail::CurrentKeyText();
        detail::AdvanceKey();
    }
    /// As above, but starts with `defaults` and loads the stored list (writing the defaults
    /// when the key is absent) before the counter advances.
    explicit SList(std::vector<T> defaults, std::string_view separator = kSListSeparator)
        : sep(CheckedSeparator(separator)) {
        currentPrefix = detail::CurrentKeyText();
        list = std::move(defaults);
        Load();
        detail::AdvanceKey();
    }
    SList(const SList&) = delete;
    SList& operator=(const SList&) = delete;

    /// Starts the list with `defaults`, then loads the stored list over them.
    void LateInit(std::vector<T> defaults) {
        list = std::move(defaults);
        Load();
    }

    /// The list itself; changes made through it are written at the next saving operation.
    std::vector<T>& ListData() { return list; }
    /// Number of items.
    std::int32_t Count() const { return static_cast<std::int32_t>(list.size()); }
    /// The key in the preference store.
    const std::string& Key() const { return currentPrefix; }
    /// The separator written between items.
    const std::string& Separator() const { return sep; }

    /// Fires OnAdd, appends `item`, writes the list.
    void Add(const T& item) {
        OnAdd.Invoke(item);
        list.push_back(item);
        Save();
    }
    /// Removes the first item equal to `item` and writes the list (always); fires OnRemove
    /// only when one was removed. Returns whether one was.
    bool Remove(const T& item) {
        auto it = std::find(list.begin(), list.end(), item);
        const bool found = it != list.end();
        T removed{};
        if (found) {
            removed = *it;
            list.erase(it);
        }
        Save();
        if (found)
            OnRemove.Invoke(removed);
        return found;
    }
    /// Fires OnRemove with item `index`, removes it, writes the list.
    void RemoveAt(std::int32_t index) {
        if (!InRange(index))
            return;
        OnRemove.Invoke(T(list[static_cast<std::size_t>(index)]));
        list.erase(list.begin() + index);
        Save();
    }
    /// Removes every item for which `match(item)` is true, fires OnRemoveAll with the number
    /// removed (also 0), writes the list, returns the number.
    template <typename Match>
    std::int32_t RemoveAll(Match match) {
        const auto removed = static_cast<std::int32_t>(
            std::erase_if(list, [&](const T& item) { return static_cast<bool>(match(item)); }));
        OnRemoveAll.Invoke(removed);
        Save();
        return removed;
    }
    /// Empties the list and writes it; fires nothing.
    void Clear() {
        list.clear();
        Save();
    }

    /// Item i.
    T Get(std::int32_t i) const {
        if (!InRange(i))
            return T{};
        return list[static_cast<std::size_t>(i)];
    }
    /// Replaces item i, writes the list, fires OnAnyValueChanged.
    void Set(std::int32_t i, const T& v) {
        if (!InRange(i))
            return;
        list[static_cast<std::size_t>(i)] = v;
        Save();
        OnAnyValueChanged.Invoke();
    }

    /// Item i for reading (`T x = l[i]`) or writing (`l[i] = v`, as Set).
    class Item {
    public:
        /// The item, as Get.
        operator T() const { return list_->Get(index_); }
        /// Replaces the item, as Set.
        Item& operator=(const T& v) {
            list_->Set(index_, v);
            return *this;
        }

    private:
        friend class SList;
        Item(SList* list, std::int32_t index) : list_(list), index_(index) {}
        SList* list_;
        std::int32_t index_;
    };
    /// Item i for reading or writing; borrowed, valid while the list lives.
    Item operator[](std::int32_t i) { return Item(this, i); }
    /// Item i.
    T operator[](std::int32_t i) const { return Get(i); }

    /// The items' text forms joined by the separator.
    std::string ToString() const {
        std::string text;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0)
                text += sep;
            text += detail::ToText(T(list[i]));
        }
        return text;
    }

    /// Writes ToString() under the key as text.
    void Save() const {
        // A failed write is logged by the store; the list in memory stays as it is.
        [[maybe_unused]] const bool written =
            PrefStore::Current().SetString(currentPrefix, ToString());
    }

    /// Replaces the items with the stored list; when the key is absent, writes the items held
    /// now instead.
    void Load() {
        PrefStore& store = PrefStore::Current();
        if (!store.HasKey(currentPrefix)) {
            Save();
            return;
        }
        // An entry of another kind reads as the list held now, so the defaults stay.
        const std::string text = store.GetString(currentPrefix, ToString());
        list.clear();
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t at = rest.find(sep);
            const std::string_view piece = rest.substr(0, at);
            rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + sep.size());
            if (piece.empty())
                continue;
            T item{};
            if (detail::FromText(piece, item)) {
                list.push_back(std::move(item));
            } else {
                log::Error("persistence: list {} holds \"{}\", which is not a {}; item skipped",
                           currentPrefix, piece, TypeWord());
            }
        }
    }

private:
    static std::string CheckedSeparator(std::string_view separator) {
        // Splitting at an empty separator never ends, and joining with one merges the items.
        if (separator.empty()) {
            log::Error("persistence: a list cannot use an empty separator; using the default");
            return std::string(kSListSeparator);
        }
        return std::string(separator);
    }
    static const char* TypeWord() {
        if constexpr (std::is_same_v<T, std::int32_t>)
            return "whole number";
        else if constexpr (std::is_same_v<T, float>)
            return "real number";
        else if constexpr (std::is_same_v<T, bool>)
            return "truth value";
        else
            return "text";
    }
    bool InRange(std::int32_t i) const {
        if (i >= 0 && i < Count())
            return true;
        log::Error("persistence: index {} outside list {} of {} items", i, currentPrefix, Count());
        return false;
    }

    std::string currentPrefix;
    std::vector<T> list;
};

}  // namespace sd::persistence
