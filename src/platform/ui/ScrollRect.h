#pragma once
/// ScrollRect: a scroll view. Dragging anywhere on it moves `content` inside `viewport`
/// along the allowed axes, clamped so the content covers the viewport (content smaller than
/// the viewport stays at its top-left); after release it coasts and slows down when
/// `inertia` is set. `content` must be a child of the viewport. Turning the component off
/// freezes the page: drags then pass to whatever is above it. Put a RectMask on the viewport
/// to clip the content. Tiles that take the pointer themselves forward their drags here.
/// Main thread only.

#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace sd {

class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    /// What scrolls.
    Ref<RectTransform> content;
    /// The visible window; null uses the scroll view's own rectangle.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    /// Coasting after release.
    bool inertia = true;
    /// Share of the coasting speed kept after one second.
    float decelerationRate = 0.135f;
    /// Coasting speed, canvas units per second.
    Vec2 velocity{0.0f};

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void LateUpdate() override;
    void OnDisable() override;
    /// True between begin drag and end drag.
    bool isDragging() const { return dragging_; }
    /// Puts the content back within its bounds now.
    void Clamp();

private:
    RectTransform* View();
    Vec2 ClampOffset();  // how far the content must move to be within bounds
    bool dragging_ = false;
    Vec2 pointerStart_{0.0f};
    Vec2 contentStart_{0.0f};
    Vec2 lastPosition_{0.0f};
};

}  // namespace sd
