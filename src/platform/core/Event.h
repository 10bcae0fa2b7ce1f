#pragma once
/// Event<Args...>: an ordered list of calls. Calls bound in scene data run first, in data
/// order, then listeners added at run time, in the order they were added. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace sd {

/// Id of a run-time listener, for RemoveListener.
using ListenerId = std::uint64_t;

/// One call bound in data: a target object and what to call on it, resolved by the loader
/// from the target's registered methods. Skipped when the target is gone.
struct BoundCall {
    Ref<Object> target;
    std::function<void(Object&)> call;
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
            if (Object* t = call.target.Get(); t && call.call)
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
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    std::vector<BoundCall> bound_;
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 0;
};

}  // namespace sd
