#pragma once
/// EventSystem: turns pointers into UI events. Each frame it takes every pointer sample,
/// raycasts the UI under it (the topmost raycast target: canvases by sort order, then draw
/// order) and sends, through the handler interfaces of PointerEvents.h:
///   pointer down on a press; drag start after the pointer has moved `dragThreshold` pixels
///   from where it went down, then drag on each move; on release pointer up, click (when the
///   release is over the object that took the press and the press is still a tap) and end
///   drag. A drag taken by an ancestor (the scroll view around a button) sends the button its
///   pointer up at once and no click follows.
/// One per application (the UI system owns it). Main thread only.

#include <map>
#include <span>
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/PointerEvents.h"

namespace sd {

/// Where a pointer is in its life this frame.
enum class PointerPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

/// One pointer this frame (a touch, or the mouse playing touch 0).
struct PointerSample {
    int id = 0;
    /// Pixels, origin bottom-left.
    Vec2 position{0.0f};
    PointerPhase phase = PointerPhase::Began;
};

class EventSystem {
public:
    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    /// The live event system, or null.
    static EventSystem* current();

    /// Pixels a pointer must travel from its press before a drag starts.
    float dragThreshold = 10.0f;

    /// Sends the events of this frame's pointer samples, in order.
    void Process(std::span<const PointerSample> samples);
    /// The topmost raycast target under a screen point, or null.
    GameObject* Raycast(Vec2 screenPoint) const;
    /// Every raycast target under a screen point, topmost first.
    std::vector<GameObject*> RaycastAll(Vec2 screenPoint) const;
    /// True while pointer `id` is down on a UI element.
    bool IsPointerOverUI(int id) const;
    /// The state of a pointer that is down, or null.
    const PointerEventData* Pointer(int id) const;

private:
    void Press(PointerEventData& data);
    void Move(PointerEventData& data);
    void Release(PointerEventData& data);

    std::map<int, PointerEventData> pointers_;
};

}  // namespace sd
