#pragma once
/// RectTransform: the 2D layout of a UI element, an ordinary component beside the object's
/// Transform. It owns anchors, pivot, anchored position and size delta, computes the element's
/// rectangle from its parent's rectangle (or the canvas's), and writes the x and y of the
/// Transform's local position so that world corners, rotation and scale follow the Transform.
/// Inside a canvas, world units are screen pixels (origin bottom-left).
///
/// The Transform stays the truth for everything else: when code moves the Transform itself
/// (a tile placed under the finger, SetParent keeping the world position), the next layout
/// takes the new place into the anchored position, so the element stays where it was put.
/// A changed anchored position wins over a moved Transform.
///
/// Sibling order of the Transform is draw order: later siblings are drawn over earlier ones.
///
///     auto* rt = go->AddComponent<RectTransform>();
///     rt->anchorMin = rt->anchorMax = {0.5f, 0.0f};
///     rt->sizeDelta = {200, 80};
///     rt->anchoredPosition = {0, 120};
///
/// Main thread only.

#include <array>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/DrawList.h"

namespace sd {

class Canvas;

class RectTransform : public Component {
public:
    /// Lower-left and upper-right anchors as fractions of the parent's rectangle.
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    /// The point of the rectangle that sits at the anchored position, 0..1 across it.
    Vec2 pivot{0.5f};
    /// Pivot offset from the anchor reference point, canvas units.
    Vec2 anchoredPosition{0.0f};
    /// Size minus the distance between the anchors, canvas units.
    Vec2 sizeDelta{100.0f};

    /// The rectangle in the element's own space (the pivot is the origin), canvas units.
    /// Computed from the fields now, through the parents.
    UiRect rect() const;
    /// The parent's rectangle in the parent's own space (the canvas's for a canvas child).
    UiRect parentRect() const;
    /// Where the pivot goes in the parent's space under the current fields.
    Vec2 PivotInParent() const;
    /// Lays the element out now (writes the Transform's local x, y) and returns its corners
    /// in world space (pixels for a canvas): lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> GetWorldCorners();
    /// The screen-aligned bounding box of the world corners, pixels.
    UiRect ScreenRect();

    /// Draw order helpers (forwarded to the Transform).
    void SetAsLastSibling();
    void SetAsFirstSibling();
    void SetSiblingIndex(int index);

    /// Brings the Transform and the fields into step (see the class comment). The layout
    /// pass calls this parents first. Main thread only.
    void Apply();

    /// The RectTransform of the parent object, or null.
    RectTransform* parentRectTransform() const;

private:
    Vec2 writtenLocal_{0.0f};
    Vec2 writtenAnchored_{0.0f};
    bool applied_ = false;
};

/// Converts a screen point (pixels, origin bottom-left) to a point in `rect`'s own space.
/// `camera` is the canvas's camera or null: camera canvases fill their camera's view and are
/// laid out in screen pixels like overlay canvases, so both give the same point. False when
/// the element is turned edge-on (no point of its plane is under the screen point).
[[nodiscard]] bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vec2 screenPoint,
                                                      const Component* camera, Vec2& localPoint);
/// A world point of a canvas to a screen point (pixels, origin bottom-left).
Vec2 WorldToScreenPoint(const Component* camera, const Vec3& worldPoint);
/// True when a screen point lies on the element's rectangle.
bool RectangleContainsScreenPoint(RectTransform& rect, Vec2 screenPoint,
                                  const Component* camera = nullptr);

}  // namespace sd
