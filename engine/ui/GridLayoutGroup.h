#pragma once

#include "engine/math/Vector2.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

/// Puts children into equal cells, row by row (or column by column), from a corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Corner startCorner = Corner::UpperLeft;
    /// Horizontal fills rows first.
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    /// Flexible fits as many columns as the width allows.
    Constraint constraint = Constraint::Flexible;
    /// Columns or rows for the fixed constraints; at least 1.
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);
};

}  // namespace engine
