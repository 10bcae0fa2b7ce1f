#pragma once
/// Pointer events: what the event system tells UI components about a finger (or the mouse),
/// and the handler interfaces a component implements to hear them. A component gets an event
/// when it implements the handler, is active and enabled, and sits on the object the pointer
/// hit or on its nearest ancestor that has such a handler. Main thread only.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {

/// One pointer's state as the handlers see it. Positions in pixels, origin bottom-left.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0.0f};
    /// Movement since the last event of this pointer, pixels.
    Vec2 delta{0.0f};
    /// Where and when (real seconds since start) the pointer went down.
    Vec2 pressPosition{0.0f};
    double pressTime = 0.0;
    /// The topmost raycast target under the pointer now (the drop target while dragging).
    Ref<GameObject> objectUnderPointer;
    /// The object whose handler took the press (cleared when a drag elsewhere takes over).
    Ref<GameObject> pointerPress;
    /// The object whose handler takes the drag.
    Ref<GameObject> pointerDrag;
    /// The object hit when the pointer went down.
    Ref<GameObject> pressRaycast;
    /// True between begin drag and end drag.
    bool dragging = false;
    /// Still a tap: up on the pressed object sends a click.
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
/// Down and up on the same object (the up may come after a drag that stayed on it).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

/// The handler of interface I on `object` or its nearest ancestor (active and enabled
/// components only); null when none has one. `owner` receives the object that has it.
template <typename I>
I* FindHandler(GameObject* object, GameObject** owner = nullptr) {
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        for (const auto& c : go->Components()) {
            auto* handler = dynamic_cast<I*>(c.get());
            if (handler && c->isActiveAndEnabled()) {
                if (owner)
                    *owner = go;
                return handler;
            }
        }
    }
    return nullptr;
}

}  // namespace sd
