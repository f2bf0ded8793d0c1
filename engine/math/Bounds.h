#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

/// Axis-aligned box given by its centre and half size.
struct Bounds {
    Vector3 center;
    /// Half the size on each axis; never negative for a well-formed box.
    Vector3 extents;

    constexpr Bounds() = default;
    /// size is the full size on each axis.
    constexpr Bounds(const Vector3& boundsCenter, const Vector3& size)
        : center(boundsCenter), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr void SetSize(const Vector3& size) { extents = size * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetMinMax(const Vector3& minCorner, const Vector3& maxCorner) {
        extents = (maxCorner - minCorner) * 0.5f;
        center = minCorner + extents;
    }
    /// Grows the box to include point.
    constexpr void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
    }
    /// Grows the box to include other.
    constexpr void Encapsulate(const Bounds& other) {
        Encapsulate(other.center - other.extents);
        Encapsulate(other.center + other.extents);
    }
    /// Grows the full size by amount on every axis (half of it on each side).
    constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    /// Points on the surface count as inside.
    constexpr bool Contains(const Vector3& point) const {
        Vector3 lo = min();
        Vector3 hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
               point.z >= lo.z && point.z <= hi.z;
    }
    /// Touching boxes intersect.
    constexpr bool Intersects(const Bounds& other) const {
        Vector3 lo = min();
        Vector3 hi = max();
        Vector3 otherLo = other.min();
        Vector3 otherHi = other.max();
        return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
               lo.z <= otherHi.z && hi.z >= otherLo.z;
    }
    /// The point in or on the box nearest to point (point itself when inside).
    constexpr Vector3 ClosestPoint(const Vector3& point) const {
        return Vector3::Min(Vector3::Max(point, min()), max());
    }
    /// Squared distance from point to the box; 0 inside.
    constexpr float SqrDistance(const Vector3& point) const {
        return (ClosestPoint(point) - point).sqrMagnitude();
    }
    bool IntersectRay(const Ray& ray) const {
        float distance = 0.0f;
        return IntersectRay(ray, distance);
    }
    /// True when the ray meets the box; distance is how far along the ray it enters, 0 when the
    /// ray starts inside. distance is left alone on a miss.
    bool IntersectRay(const Ray& ray, float& distance) const;
};

constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}
constexpr bool operator!=(const Bounds& a, const Bounds& b) {
    return !(a == b);
}

}  // namespace engine
