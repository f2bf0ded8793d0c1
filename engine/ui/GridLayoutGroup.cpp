/*
 * Arranges children in a grid of equal cells and reports how much room that grid needs. The
 * horizontal steps come before the vertical ones: the flexible row count depends on the width the
 * group has been given, and cells are positioned only in the vertical pass. The constraint fixes
 * the number of columns or rows, or lets the available space decide.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <climits>
#include <cmath>

#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

static const bool gridEnums =
    ReflectEnum<GridLayoutGroup::Corner>("Corner",
                                         {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                                          {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                                          {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                                          {"LowerRight", GridLayoutGroup::Corner::LowerRight}}) &&
    ReflectEnum<GridLayoutGroup::Axis>("GridAxis",
                                       {{"Horizontal", GridLayoutGroup::Axis::Horizontal},
                                        {"Vertical", GridLayoutGroup::Axis::Vertical}}) &&
    ReflectEnum<GridLayoutGroup::Constraint>(
        "Constraint", {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                       {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                       {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});
ROLVEX_REFLECT(GridLayoutGroup, LayoutGroup, startCorner, startAxis, cellSize, spacing, constraint,
               constraintCount);

namespace {

// Rounds up, so 7 items at 3 per line need 3 lines. The sum is made in long long because b can be
// INT_MAX, which would overflow an int.
int CeilDiv(int a, int b) {
    if (b <= 0) return a;
    return static_cast<int>((static_cast<long long>(a) + b - 1) / b);
}

}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    // A count of zero or less is treated as one, which also keeps the divisors positive.
    const int fixed = Math::Max(1, constraintCount);
    int minColumns = 0;
    int preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = fixed;
    } else if (constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, fixed);
    } else {
        minColumns = 1;
        // Prefers a roughly square grid: 10 children give a root of 3.16, hence 4 columns. The
        // minimum stays at a single column.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float pad = static_cast<float>(padding.horizontal());
    // Each cell is counted with a gap and the surplus one is taken off, so 3 columns of 100 with
    // spacing 10 need 3 * 110 - 10 = 320 plus padding.
    SetLayoutInputForAxis(
        pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
        pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    const int fixed = Math::Max(1, constraintCount);
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count, fixed);
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = fixed;
    } else {
        // Reads the group's actual width, so the horizontal layout has to be applied before this
        // runs, or the rows are counted for an outdated width.
        const float width = rectTransform()->rect().width;
        // One gap is added to the width because n cells have only n - 1 gaps, and the 0.001 keeps
        // rounding errors from losing a column. An inner width of 320 with cells of 100 and
        // spacing 10 gives 330.001 / 110, so 3 columns.
        const int cellCountX = Math::Max(
            1, static_cast<int>(std::floor(
                   (width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                   (cellSize.x + spacing.x))));
        minRows = CeilDiv(count, cellCountX);
    }
    const float minSpace = static_cast<float>(padding.vertical()) +
                           (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    SetCellsAlongAxis(0);
}

void GridLayoutGroup::SetLayoutVertical() {
    SetCellsAlongAxis(1);
}

// Axis 0 sizes the children and axis 1 places them on both axes, so a full layout needs both
// calls, in that order.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    const int count = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes only; positions come with the vertical pass, once both are known.
        for (RectTransform* child : children) {
            // Both anchors go to the same point, so the child does not stretch with the group.
            child->SetAnchorMin(Vector2::up);
            child->SetAnchorMax(Vector2::up);
            child->SetSizeDelta(cellSize);
        }
        return;
    }
    const Rect r = rectTransform()->rect();
    const float width = r.width;
    const float height = r.height;
    const int fixed = Math::Max(1, constraintCount);
    int cellCountX = 1;
    int cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = fixed;
        cellCountY = count > 0 ? CeilDiv(count, cellCountX) : 1;
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = fixed;
        cellCountX = count > 0 ? CeilDiv(count, cellCountY) : 1;
    } else {
        auto fit = [](float space, float pad, float cell, float gap) {
            // Cells that take up no space fit without limit. The huge count is cut down to the
            // number of children further on, before it is used for sizes.
            if (cell + gap <= 0) return INT_MAX;
            return Math::Max(
                1, static_cast<int>(std::floor((space - pad + gap + 0.001f) / (cell + gap))));
        };
        cellCountX = fit(width, static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        cellCountY = fit(height, static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
    }
    // Relies on the numeric values of the corners: odd ones fill columns from the far side, and 2
    // or 3 fill rows from the far side.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        // cellsPerMainAxis is how many children go by before a new line starts, while actualX and
        // actualY count the cells really occupied. With 5 children and room for 3 columns and 4
        // rows, a line holds 3 and the grid occupies 3 by 2.
        cellsPerMainAxis = cellCountX;
        actualX = Math::Clamp(cellCountX, 1, Math::Max(1, count));
        actualY = Math::Clamp(cellCountY, 1, Math::Max(1, CeilDiv(count, cellsPerMainAxis)));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = Math::Clamp(cellCountY, 1, Math::Max(1, count));
        actualX = Math::Clamp(cellCountX, 1, Math::Max(1, CeilDiv(count, cellsPerMainAxis)));
    }
    // Only occupied cells count, so that GetStartOffset aligns the block of children rather than
    // the empty capacity. The 3 by 2 grid with cells of 100 and spacing 10 measures 320 by 210.
    const Vector2 required(
        static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
        static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < count; ++i) {
        int posX, posY;
        if (startAxis == Axis::Horizontal) {
            posX = i % cellsPerMainAxis;
            posY = i / cellsPerMainAxis;
        } else {
            posX = i / cellsPerMainAxis;
            posY = i % cellsPerMainAxis;
        }
        // Mirrors within the occupied columns, not the available ones. In that grid child 3 lands
        // in column 0 of row 1, and starting from the other side moves it to column 3 - 1 - 0 = 2.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        RectTransform& child = *children[static_cast<size_t>(i)];
        // The step from cell to cell includes the gap, so column 2 begins 220 after the start. The
        // size is passed again along with the position.
        SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(posX),
                          cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(posY),
                          cellSize.y);
    }
}

}  // namespace engine
