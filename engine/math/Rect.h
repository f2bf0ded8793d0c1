#pragma once

#include "engine/math/Vector2.h"

namespace engine {

/// An axis-aligned rectangle: position of its minimum corner and its size. In screen
/// and canvas space y points up, so the minimum corner is the bottom left; in GUI
/// space y points down and it is the top left.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float xValue, float yValue, float w, float h)
        : x(xValue), y(yValue), width(w), height(h) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }

    /// Minimum edges inclusive, maximum edges exclusive, as for pixel cells.
    constexpr bool Contains(const Vector2& p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
    /// The overlapping part; zero-sized when the two don't overlap.
    static constexpr Rect Intersect(const Rect& a, const Rect& b) {
        const float x0 = Math::Max(a.x, b.x);
        const float y0 = Math::Max(a.y, b.y);
        const float x1 = Math::Min(a.xMax(), b.xMax());
        const float y1 = Math::Min(a.yMax(), b.yMax());
        return {x0, y0, Math::Max(0.0f, x1 - x0), Math::Max(0.0f, y1 - y0)};
    }

    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

/// Insets on four sides, in pixels (layout padding, style margins).
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    constexpr int horizontal() const { return left + right; }
    constexpr int vertical() const { return top + bottom; }
    friend constexpr bool operator==(const RectOffset&, const RectOffset&) = default;
};

/// Where content sits in its box. The numbering (row * 3 + column, rows from the top)
/// is relied on by the layout code.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

}  // namespace engine
