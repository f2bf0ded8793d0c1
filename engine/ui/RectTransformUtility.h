#pragma once

#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class RectTransform;

/// Conversions between screen points and user-interface rectangles. Screen points are
/// pixels with the origin at the bottom left; elements of screen-space canvases live
/// in that same space, so no camera is involved.
struct RectTransformUtility {
    /// The point in the rectangle's local space (relative to its pivot) that the screen
    /// point lands on; false when the rectangle is edge-on to the screen.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                   const Vector2& screenPoint, Vector2& localPoint);
    /// The same as a world point on the rectangle's plane.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                   const Vector2& screenPoint, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint);
    /// The same for a rectangle placed by `localToWorld`.
    static bool ScreenPointToLocalPoint(const Matrix4x4& localToWorld, const Vector2& screenPoint,
                                        Vector2& localPoint);
    /// Edges count as inside on every side, so a point on the edge two touching
    /// buttons share hits the one on top rather than neither.
    static constexpr bool ContainsInclusive(const Rect& r, const Vector2& p) {
        return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
    }
    /// The screen point of a user-interface world position.
    static Vector2 WorldToScreenPoint(const Vector3& worldPoint) {
        return {worldPoint.x, worldPoint.y};
    }
};

}  // namespace engine
