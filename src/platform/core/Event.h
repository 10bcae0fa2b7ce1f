#pragma once
/// Event<Args...>: an ordered list of calls. Calls bound in scene data run first, in data
/// order, then listeners added at run time, in the order they were added. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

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

    /// Adds a run-time listener; returns its id.
    ListenerId AddListener(Listener listener) {
        ListenerId id = ++nextId_;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }
    /// Removes one run-time listener; false when the id is unknown.
    bool RemoveListener(ListenerId id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->id == id) {
                listeners_.erase(it);
                return true;
            }
        }
        return false;
    }
    /// Removes every run-time listener; calls bound in data stay.
    void RemoveAllListeners() { listeners_.clear(); }
    /// Number of run-time listeners.
    std::size_t ListenerCount() const { return listeners_.size(); }

    /// Adds a call bound in data (the scene loader does this).
    void AddBoundCall(BoundCall call) { bound_.push_back(std::move(call)); }
    /// The calls bound in data.
    const std::vector<BoundCall>& BoundCalls() const { return bound_; }
    /// Replaces the calls bound in data (used when an object is copied).
    void SetBoundCalls(std::vector<BoundCall> calls) { bound_ = std::move(calls); }

    /// Runs every bound call, then every listener. A listener added or removed while the
    /// event runs takes effect from the next Invoke.
    void Invoke(Args... args) const {
        for (const BoundCall& call : bound_) {
            Object* t = call.findTarget ? call.findTarget() : call.target.Get();
            if (!t)
                continue;
            if (call.callWithValue)
                call.callWithValue(*t, ValueOf(args...));
            else if (call.call)
                call.call(*t);
        }
        if (listeners_.empty())
            return;
        auto snapshot = listeners_;
        for (auto& entry : snapshot) {
            if (entry.fn)
                entry.fn(args...);
        }
    }

private:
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
        ListenerId id;
        Listener fn;
    };
    std::vector<BoundCall> bound_;
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 0;
};

}  // namespace sd
