/*
 * Places the active children in rows from the top left, filling each row before the next. Arrange
 * gathers the cells, takes the column count from Columns, optionally resizes its own rectangle to
 * fit, then overwrites anchors, size and position of each cell.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sd {

int GridLayoutGroup::Columns() const {
    SD_ASSERT_MAIN_THREAD();
    if (constraint == GridConstraint::FixedColumnCount)
        return std::max(1, constraintCount);
    auto* rt = GetComponent<RectTransform>();
    float width = rt ? rt->rect().width : 0.0f;
    // A row of n cells has n - 1 gaps, so one extra gap makes the division even: width 320, cells
    // of 100 and spacing 10 give 330 / 110 = 3.
    float room = width - padding.left - padding.right + spacing.x;
    float step = cellSize.x + spacing.x;
    // The small addition stops rounding error from turning an exact fit such as 2.99999 into 2.
    return step > 0 ? std::max(1, static_cast<int>(std::floor(room / step + 1e-4f))) : 1;
}

void GridLayoutGroup::Arrange() {
    SD_ASSERT_MAIN_THREAD();
    auto* self = GetComponent<RectTransform>();
    if (!self)
        return;
    std::vector<RectTransform*> cells;
    for (const auto& child : transform()->ChildObjects())
        if (child->activeSelf())
            if (auto* rt = child->GetComponent<RectTransform>())
                cells.push_back(rt);
    int cols = Columns();
    // Rounds up: 7 cells in 3 columns give 9 / 3 = 3 rows.
    int rows = static_cast<int>((cells.size() + static_cast<std::size_t>(cols) - 1) /
                                static_cast<std::size_t>(cols));
    if (fitContent) {
        float h = padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
                  static_cast<float>(std::max(0, rows - 1)) * spacing.y;
        // An axis with separate anchors keeps its sizeDelta.
        if (self->anchorMin.y == self->anchorMax.y)
            self->sizeDelta.y = h;
        if (constraint == GridConstraint::FixedColumnCount &&
            self->anchorMin.x == self->anchorMax.x) {
            // Fewer cells than columns shrink the width to the cells present.
            int used = std::min(cols, static_cast<int>(cells.size()));
            self->sizeDelta.x = padding.left + padding.right +
                                static_cast<float>(used) * cellSize.x +
                                static_cast<float>(std::max(0, used - 1)) * spacing.x;
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        RectTransform* c = cells[i];
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        float left = padding.left + static_cast<float>(col) * (cellSize.x + spacing.x);
        float top = padding.top + static_cast<float>(row) * (cellSize.y + spacing.y);
        // Cells hang from the top-left corner of the grid.
        c->anchorMin = c->anchorMax = {0.0f, 1.0f};
        c->sizeDelta = cellSize;
        // Offsets by the pivot: a first cell of 100 by 100 with a centred pivot and no padding
        // lands at (50, -50).
        c->anchoredPosition = {left + c->pivot.x * cellSize.x,
                               -top - (1.0f - c->pivot.y) * cellSize.y};
    }
}

}  // namespace sd
