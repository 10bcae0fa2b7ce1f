#pragma once
/// SArray<T>: a fixed-length persistent array; element i is its own SField stored under
/// "A" + number + "-" + i (element 2 of array 3 is "A3-2"). The array takes its number from
/// SData::Count when built, but gets its length and defaults later from LateInit, which the hub
/// calls on every load. Main thread only.
///
///     SLS::Data().Weapons[slot] = itemId;      // writes A3-slot, then fires the events
///     int id = SLS::Data().Weapons.Get(slot);
///
/// Indices are the caller's to keep in range (0 to Length() - 1); one out of range is logged
/// and does nothing (a read gives T's default).

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "persistence/SField.h"

namespace sd::persistence {

template <typename T>
class SArray {
public:
    /// Fires after any element is set through the array, after that element's own events.
    /// Survives LateInit.
    Event<> OnAnyValueChanged;
    /// One event per element, carrying that element's new value. Rebuilt by every LateInit,
    /// which drops whatever listened to the previous ones.
    std::vector<Event<T>> OnThatValueChanged;

    /// An array with no elements yet: takes its number from SData::Count and advances it.
    SArray() {
        currentPrefix = detail::CurrentKeyText();
        detail::AdvanceKey();
    }
    /// Takes its number from SData::Count, builds the elements as LateInit does, then advances.
    explicit SArray(const std::vector<T>& defaults) {
        currentPrefix = detail::CurrentKeyText();
        LateInit(defaults);
        detail::AdvanceKey();
    }
    SArray(const SArray&) = delete;
    SArray& operator=(const SArray&) = delete;

    /// Rebuilds the elements, one per default: element i loads its stored value, or writes
    /// default i when its key is absent. Keys above the new length stay in the store untouched.
    void LateInit(const std::vector<T>& defaults) {
        std::vector<Event<T>> events(defaults.size());
        std::vector<SField<T>> fields;
        fields.reserve(defaults.size());
        for (std::size_t i = 0; i < defaults.size(); ++i) {
            fields.emplace_back(T(defaults[i]), ElementKey(i));
        }
        OnThatValueChanged = std::move(events);
        values = std::move(fields);
    }

    /// Number of elements (0 until the first LateInit).
    std::int32_t Length() const { return static_cast<std::int32_t>(values.size()); }
    /// The array's number (its key counter value), e.g. "3".
    const std::string& Number() const { return currentPrefix; }
    /// The key of element `i`, e.g. "A3-2".
    std::string ElementKey(std::size_t i) const {
        return "A" + currentPrefix + "-" + std::to_string(i);
    }

    /// Element i's value from memory.
    T Get(std::int32_t i) const {
        if (!InRange(i))
            return T{};
        return values[static_cast<std::size_t>(i)].Value();
    }
    /// Sets element i (which writes it and fires its own OnValueChanged), then fires
    /// OnThatValueChanged[i] with `v`, then OnAnyValueChanged.
    void Set(std::int32_t i, const T& v) {
        if (!InRange(i))
            return;
        const auto at = static_cast<std::size_t>(i);
        values[at].Value(v);
        // A listener may have rebuilt the array (a hub reload); its old events are gone then.
        if (at < OnThatValueChanged.size())
            OnThatValueChanged[at].Invoke(v);
        OnAnyValueChanged.Invoke();
    }

    /// Element i for reading (`T x = a[i]`) or writing (`a[i] = v`, as Set).
    class Element {
    public:
        /// Element's value, as Get.
        operator T() const { return array_->Get(index_); }
        /// Sets the element, as Set.
        Element& operator=(const T& v) {
            array_->Set(index_, v);
            return *this;
        }

    private:
        friend class SArray;
        Element(SArray* array, std::int32_t index) : array_(array), index_(index) {}
        SArray* array_;
        std::int32_t index_;
    };
    /// Element i for reading or writing; borrowed, valid while the array lives.
    Element operator[](std::int32_t i) { return Element(this, i); }
    /// Element i's value.
    T operator[](std::int32_t i) const { return Get(i); }

    /// The element fields, to listen to one element's own OnValueChanged; valid until the
    /// next LateInit.
    std::span<SField<T>> Elements() { return values; }

private:
    bool InRange(std::int32_t i) const {
        if (i >= 0 && i < Length())
            return true;
        log::Error("persistence: index {} outside array {} of length {}", i, currentPrefix,
                   Length());
        return false;
    }

    std::string currentPrefix;
    std::vector<SField<T>> values;
};

}  // namespace sd::persistence
