#pragma once

// Shared by the narrow phase's source files: small vector helpers, the closest
// points on segments and triangles, and the sphere and capsule rays the sweeps
// reuse. Nothing outside engine/physics includes this.

#include <algorithm>
#include <cmath>

#include "engine/physics/NarrowPhase.h"

namespace engine::physics_detail {

using glm::cross;
using glm::dot;

inline double Length2(const dvec3& v) {
    return dot(v, v);
}

inline dvec3 Normalised(const dvec3& v, const dvec3& fallback) {
    const double l2 = Length2(v);
    return l2 > 1e-30 ? v / std::sqrt(l2) : fallback;
}

inline dvec3 ClosestOnSegment(const dvec3& a, const dvec3& b, const dvec3& p) {
    const dvec3 ab = b - a;
    const double l2 = Length2(ab);
    if (l2 <= 0.0) return a;
    const double t = std::clamp(dot(p - a, ab) / l2, 0.0, 1.0);
    return a + ab * t;
}

/// The nearest point of a point or segment core's axis to p (radius ignored).
inline dvec3 CoreClosestTo(const Core& c, const dvec3& p) {
    return c.kind == Core::Kind::Point ? c.p[0] : ClosestOnSegment(c.p[0], c.p[1], p);
}

/// Closest point of triangle abc to p, with its barycentric weights (Ericson's
/// region walk). Weights of vertices outside the closest feature are zero.
dvec3 ClosestOnTriangle(const dvec3& p, const dvec3& a, const dvec3& b, const dvec3& c,
                        double (&w)[3]);

/// A unit-direction ray against a sphere; misses when it starts inside.
bool RaySphere(const dvec3& centre, double r, const dvec3& o, const dvec3& d, double maxDistance,
               double& t, dvec3& normal);
/// A unit-direction ray against a capsule; misses when it starts inside.
bool RayCapsule(const dvec3& p0, const dvec3& p1, double r, const dvec3& o, const dvec3& d,
                double maxDistance, double& t, dvec3& normal);

}  // namespace engine::physics_detail
