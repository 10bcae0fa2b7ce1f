/*
 * Moves the content by changing its anchoredPosition; its Transform follows when the RectTransform
 * is next applied. A drag places the content relative to where the drag began, while LateUpdate
 * measures the speed and, after release, uses it to coast. Both paths correct the result with
 * ClampOffset().
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace sd {

RectTransform* ScrollRect::View() {
    if (RectTransform* v = viewport.Get())
        return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* view = View();
    if (!content || !view || !isActiveAndEnabled())
        return;
    // Starting from the press position, not the current one, makes the first OnDrag include the
    // distance covered before the drag began.
    if (!ScreenPointToLocalPointInRectangle(*view, data.pressPosition, nullptr, pointerStart_))
        return;
    contentStart_ = content->anchoredPosition;
    lastPosition_ = contentStart_;
    velocity = Vec2(0.0f);
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* view = View();
    if (!dragging_ || !content || !view || !isActiveAndEnabled())
        return;
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(*view, data.position, nullptr, local))
        return;
    // Measured from the start and not added up per event, so after overshooting an edge the
    // content stays there until the pointer comes back. If 50 units are free, a pointer at 80 and
    // then 60 leaves it at 50; at 40 it follows again.
    Vec2 moved = local - pointerStart_;
    Vec2 p = contentStart_;
    if (horizontal)
        p.x += moved.x;
    if (vertical)
        p.y += moved.y;
    // The position must be stored before clamping, because ClampOffset() reads it through
    // PivotInParent().
    content->anchoredPosition = p;
    content->anchoredPosition += ClampOffset();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    // After the component is turned on again, OnDrag ignores events until a new OnBeginDrag sets a
    // fresh start.
    dragging_ = false;
    velocity = Vec2(0.0f);
}

Vec2 ScrollRect::ClampOffset() {
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c)
        return Vec2(0.0f);
    UiRect vr = view->rect();
    UiRect cr = c->rect();
    Vec2 at = c->PivotInParent();
    // The content's edges in the viewport's space. Its rotation and scale are not taken into
    // account.
    Vec2 lo = at + cr.min(), hi = at + cr.max();
    Vec2 shift(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        float vlo = vr.min()[axis], vhi = vr.max()[axis];
        // For a window from 0 to 100, content from 20 to 320 leaves a gap at the low edge and is
        // shifted by -20. Content from 0 to 40 is too short to cover it and moves up by 60.
        if (hi[axis] - lo[axis] >= vhi - vlo) {
            if (lo[axis] > vlo)
                shift[axis] = vlo - lo[axis];
            else if (hi[axis] < vhi)
                shift[axis] = vhi - hi[axis];
        } else {
            // Short content sits at the top-left of the window.
            shift[axis] = axis == 0 ? vlo - lo[axis] : vhi - hi[axis];
        }
    }
    if (!horizontal)
        shift.x = 0;
    if (!vertical)
        shift.y = 0;
    return shift;
}

void ScrollRect::Clamp() {
    SD_ASSERT_MAIN_THREAD();
    if (RectTransform* c = content.Get())
        c->anchoredPosition += ClampOffset();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c)
        return;
    float dt = Time::unscaledDeltaTime;
    if (dragging_) {
        // Averages the old speed with this frame's: from rest, 10 units in 0.02 seconds is 500 per
        // second and gives 250. Holding still halves the speed each frame, so a pause before
        // release weakens the coasting.
        if (dt > 0)
            velocity = glm::mix(velocity, (c->anchoredPosition - lastPosition_) / dt, 0.5f);
    } else if (inertia && glm::dot(velocity, velocity) > 1.0f && dt > 0) {
        Vec2 step = velocity * dt;
        if (!horizontal)
            step.x = 0;
        if (!vertical)
            step.y = 0;
        c->anchoredPosition += step;
        // Raising the rate to the power of dt makes the slowdown independent of frame rate: at
        // 0.135, a speed of 1000 is 135 after one second however many frames it took.
        velocity *= std::pow(decelerationRate, dt);
        Vec2 shift = ClampOffset();
        // Coasting into an edge stops on that axis.
        for (int axis = 0; axis < 2; ++axis)
            if (shift[axis] != 0.0f)
                velocity[axis] = 0.0f;
        c->anchoredPosition += shift;
    } else {
        velocity = Vec2(0.0f);
        Clamp();
    }
    // Taken after clamping, so the speed measured in a drag is the content's real movement, not
    // the pointer's.
    lastPosition_ = c->anchoredPosition;
}

}  // namespace sd
