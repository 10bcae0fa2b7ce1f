#pragma once
/// Graphic: the base of everything a canvas draws (Image, Text). It has a colour, a tint that
/// buttons drive, and a raycast-target flag: only raycast targets receive pointer hits, and an
/// element with the flag off lets the pointer through to what is below it. Needs a
/// RectTransform on its object. Main thread only.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/DrawList.h"

namespace sd {

class RectTransform;

class Graphic : public Behaviour {
public:
    /// RGBA 0..1; alpha 0 still draws (and still takes hits).
    Vec4 color{1.0f};
    /// Whether pointer hits stop here.
    bool raycastTarget = true;
    /// Multiplied with `color` when drawn; set by a button's state, not saved.
    Vec4 tint{1.0f};

    /// Builds the triangles in the element's rect space (canvas units, pivot at the origin).
    /// Nothing for a zero-size rectangle.
    virtual void Populate(GraphicMesh& mesh, const UiRect& rect) = 0;
    /// The element's RectTransform, or null.
    RectTransform* rectTransform() const;
    /// Colour times tint.
    Vec4 drawColor() const { return color * tint; }
};

}  // namespace sd
