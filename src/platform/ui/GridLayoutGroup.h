#pragma once
/// GridLayoutGroup: places the active children of its object in a grid of equal cells, row
/// by row from the top-left, in sibling order (pages of item slots). With `fitContent`
/// the element's own height (and width, for a fixed column count) grows to hold every row,
/// so a scroll view can scroll it. The layout pass runs it before its children are laid out.
/// Main thread only.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sd {

/// Inner margins, canvas units.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class GridConstraint { Flexible = 0, FixedColumnCount = 1 };

class GridLayoutGroup : public Behaviour {
public:
    /// Size of each cell, canvas units.
    Vec2 cellSize{100.0f};
    /// Gap between cells, canvas units.
    Vec2 spacing{0.0f};
    RectOffset padding;
    /// Flexible fits as many columns as the width allows.
    GridConstraint constraint = GridConstraint::Flexible;
    /// Columns for FixedColumnCount (at least 1).
    int constraintCount = 2;
    /// Grow the element to hold every row.
    bool fitContent = false;

    /// Places the children now.
    void Arrange();
    /// Columns for the current width.
    int Columns() const;
};

}  // namespace sd
