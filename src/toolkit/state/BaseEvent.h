#pragma once
/// BaseEvent: an event list a scene can silence. While `Locked` is true, Invoke does nothing;
/// otherwise it runs the list like any Event. `Locked` is a registered field, so scenes set it
/// and live links reach it ("OnSenderFocused.Locked"). In scene data the event is written as
/// its list of calls, or as {"Locked": true, "calls": [...]}. Main thread only.

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/detail/TypeCodecs.h"

namespace sd::toolkit {

template <typename... Args>
class BaseEvent {
public:
    bool Locked = false;
    /// The list run when not locked.
    Event<Args...> event;

    void Invoke(Args... args) const {
        if (!Locked)
            event.Invoke(args...);
    }
    ListenerId AddListener(typename Event<Args...>::Listener listener) {
        return event.AddListener(std::move(listener));
    }
    bool RemoveListener(ListenerId id) { return event.RemoveListener(id); }
};

}  // namespace sd::toolkit

namespace sd {

template <typename... A>
struct CodecOps<toolkit::BaseEvent<A...>> {
    static bool Read(const Json& j, toolkit::BaseEvent<A...>& v, LoadContext& ctx) {
        if (j.is_array())
            return CodecOps<Event<A...>>::Read(j, v.event, ctx);
        if (!j.is_object()) {
            ctx.Error("expected a list of calls or {\"Locked\": ..., \"calls\": [...]}");
            return false;
        }
        bool ok = true;
        if (auto it = j.find("Locked"); it != j.end())
            ok = CodecOps<bool>::Read(*it, v.Locked, ctx) && ok;
        if (auto it = j.find("calls"); it != j.end())
            ok = CodecOps<Event<A...>>::Read(*it, v.event, ctx) && ok;
        return ok;
    }
    static void Copy(toolkit::BaseEvent<A...>& d, const toolkit::BaseEvent<A...>& s,
                     const CopyContext& ctx) {
        d.Locked = s.Locked;
        CodecOps<Event<A...>>::Copy(d.event, s.event, ctx);
    }
};

}  // namespace sd
