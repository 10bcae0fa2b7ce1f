#pragma once
/// Event<Args...>: an ordered list of calls. Calls bound in scene data run first, in data
/// order, then listeners added at run time, in the order they were added. A listener may
/// add or remove listeners, and invoke the event again: one removed is not called again,
/// one added is called from the next Invoke that starts once the running ones have ended.
/// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Ref.h"

namespace sd {

/// Id of a run-time listener, for RemoveListener.
using ListenerId = std::uint64_t;

/// What an event hands to a call bound in data: its own argument when that is a truth value,
/// a whole or real number (enumerations as whole numbers) or text; nothing otherwise.
using EventValue = std::variant<std::monostate, int, float, bool, std::string>;

/// One call bound in data: a target object and what to call on it, resolved by the loader
/// from the target's registered methods. Skipped when the target is gone.
struct BoundCall {
    Ref<Object> target;
    std::function<void(Object&)> call;
    /// When set, called instead of `call` with the event's value.
    std::function<void(Object&, const EventValue&)> callWithValue;
    /// When set, finds the target each time the call runs (the live instance of a type)
    /// instead of `target`; null skips the call.
    std::function<Object*()> findTarget;
};

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    /// A copy has the same bound calls and listeners; it is not running.
    Event(const Event& other) : bound_(other.bound_), nextId_(other.nextId_) {
        CopyListeners(other);
    }
    Event& operator=(const Event& other) {
        SD_ASSERT(invoking_ == 0, "an event cannot be replaced while it runs");
        if (this != &other) {
            bound_ = other.bound_;
            nextId_ = other.nextId_;
            listeners_.clear();
            added_.clear();
            CopyListeners(other);
        }
        return *this;
    }

    /// Adds a run-time listener; returns its id. While the event runs, the new listener
    /// waits outside the list being walked and is called from the first Invoke after the
    /// running ones have ended.
    ListenerId AddListener(Listener listener) {
        SD_ASSERT_MAIN_THREAD();
        ListenerId id = ++nextId_;
        (invoking_ > 0 ? added_ : listeners_).push_back({id, std::move(listener)});
        return id;
    }
    /// Removes one run-time listener; false when the id is unknown. While the event runs,
    /// it is not called again (even in this pass) and is dropped when the pass ends.
    bool RemoveListener(ListenerId id) {
        SD_ASSERT_MAIN_THREAD();
        if (id == 0)
            return false;
        for (auto it = added_.begin(); it != added_.end(); ++it) {
            if (it->id == id) {
                added_.erase(it);
                return true;
            }
        }
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->id != id)
                continue;
            if (invoking_ > 0) {
                it->id = 0;  // the function may be running: it goes after the pass
                removed_ = true;
            } else {
                listeners_.erase(it);
            }
            return true;
        }
        return false;
    }
    /// Removes every run-time listener; calls bound in data stay.
    void RemoveAllListeners() {
        SD_ASSERT_MAIN_THREAD();
        added_.clear();
        if (invoking_ == 0) {
            listeners_.clear();
            return;
        }
        for (Entry& e : listeners_) e.id = 0;
        removed_ = true;
    }
    /// Number of run-time listeners.
    std::size_t ListenerCount() const {
        std::size_t n = added_.size();
        for (const Entry& e : listeners_)
            if (e.id != 0)
                ++n;
        return n;
    }

    /// Adds a call bound in data (the scene loader does this).
    void AddBoundCall(BoundCall call) {
        SD_ASSERT(invoking_ == 0, "bound calls cannot change while the event runs");
        bound_.push_back(std::move(call));
    }
    /// The calls bound in data.
    const std::vector<BoundCall>& BoundCalls() const { return bound_; }
    /// Replaces the calls bound in data (used when an object is copied).
    void SetBoundCalls(std::vector<BoundCall> calls) {
        SD_ASSERT(invoking_ == 0, "bound calls cannot change while the event runs");
        bound_ = std::move(calls);
    }

    /// Runs every bound call, then every listener. Nothing is copied: the list walked is
    /// the event's own, and it does not move while the pass runs.
    void Invoke(Args... args) const {
        SD_ASSERT_MAIN_THREAD();
        ++invoking_;
        for (const BoundCall& call : bound_) {
            Object* t = call.findTarget ? call.findTarget() : call.target.Get();
            if (!t)
                continue;
            if (call.callWithValue)
                call.callWithValue(*t, ValueOf(args...));
            else if (call.call)
                call.call(*t);
        }
        const std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Entry& entry = listeners_[i];
            if (entry.id != 0 && entry.fn)
                entry.fn(args...);
        }
        if (--invoking_ == 0 && (removed_ || !added_.empty()))
            Settle();
    }

    /// What this event hands a bound call that names no constant: an empty value of its
    /// argument's kind (nothing for events of no argument or of another type). The loader
    /// checks a call's method against it.
    static EventValue ValueKind() {
        if constexpr (sizeof...(Args) == 1)
            return KindOf<std::decay_t<Args>...>();
        else
            return {};
    }

private:
    template <typename D>
    static EventValue KindOf() {
        if constexpr (std::is_same_v<D, bool>)
            return false;
        else if constexpr (std::is_enum_v<D> || std::is_integral_v<D>)
            return 0;
        else if constexpr (std::is_floating_point_v<D>)
            return 0.0f;
        else if constexpr (std::is_convertible_v<const D&, std::string>)
            return std::string();
        else
            return {};
    }
    template <typename... A>
    static EventValue ValueOf(const A&... a) {
        if constexpr (sizeof...(A) == 1)
            return (OneValue(a), ...);
        else
            return {};
    }
    template <typename A>
    static EventValue OneValue(const A& a) {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, bool>)
            return a;
        else if constexpr (std::is_enum_v<D> || std::is_integral_v<D>)
            return static_cast<int>(a);
        else if constexpr (std::is_floating_point_v<D>)
            return static_cast<float>(a);
        else if constexpr (std::is_convertible_v<const D&, std::string>)
            return std::string(a);
        else
            return {};
    }

    struct Entry {
        ListenerId id;  // 0 once removed during a pass
        Listener fn;
    };
    void CopyListeners(const Event& other) {
        for (const Entry& e : other.listeners_)
            if (e.id != 0)
                listeners_.push_back(e);
        for (const Entry& e : other.added_) listeners_.push_back(e);
    }
    // After the outermost pass: drop what was removed, take in what was added.
    void Settle() const {
        if (removed_) {
            std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
            removed_ = false;
        }
        for (Entry& e : added_) listeners_.push_back(std::move(e));
        added_.clear();
    }

    std::vector<BoundCall> bound_;
    // Invoke is const to its callers; the pass bookkeeping below is not the event's value.
    mutable std::vector<Entry> listeners_;
    mutable std::vector<Entry> added_;  // added while a pass ran
    mutable int invoking_ = 0;          // passes running (a listener may invoke again)
    mutable bool removed_ = false;      // some entries of listeners_ were removed in a pass
    ListenerId nextId_ = 0;
};

}  // namespace sd
