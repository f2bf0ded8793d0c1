/*
 * Builds the world-space cores and answers the basic questions the distance search asks of them.
 * The factories fill only the fields their kind uses and leave the rest at their defaults.
 * Support, Centroid and Translate work on the sharp core and ignore the radius; Extent alone adds
 * it, at the end. Hull cores read their points through a borrowed pointer, so the HullData must
 * stay alive as long as the core is used.
 */
#include "engine/physics/NarrowPhaseDetail.h"

// The convex cores every query works on: making them, their support points,
// centres and boxes.

#include <glm/matrix.hpp>

namespace engine::physics_detail {

Core Core::Point(const dvec3& centre, double r) {
    Core c;
    c.kind = Kind::Point;
    c.p[0] = centre;
    c.radius = r;
    return c;
}

Core Core::Segment(const dvec3& a, const dvec3& b, double r) {
    Core c;
    c.kind = Kind::Segment;
    c.p[0] = a;
    c.p[1] = b;
    c.radius = r;
    return c;
}

Core Core::Triangle(const dvec3& a, const dvec3& b, const dvec3& cc) {
    Core c;
    c.kind = Kind::Triangle;
    c.p[0] = a;
    c.p[1] = b;
    c.p[2] = cc;
    return c;
}

Core Core::Box(const dvec3& centre, const dvec3 (&axes)[3], const dvec3& halfExtents) {
    Core c;
    c.kind = Kind::Box;
    c.p[0] = centre;
    for (int i = 0; i < 3; ++i)
        c.axis[i] = axes[i];
    c.half = halfExtents;
    return c;
}

Core Core::Hull(const HullData& data, const dvec3& origin, const dmat3& basisMatrix) {
    Core c;
    c.kind = Kind::Hull;
    c.hull = &data;
    c.p[0] = origin;
    c.basis = basisMatrix;
    return c;
}

// Only the sign and relative size of the dot products matter, which is why d needs no normalising.
// Ties settle on a fixed choice, such as p[0] for a segment at right angles to d.
dvec3 Core::Support(const dvec3& d) const {
    switch (kind) {
        case Kind::Point:
            return p[0];
        case Kind::Segment:
            return dot(d, p[1] - p[0]) > 0.0 ? p[1] : p[0];
        case Kind::Triangle: {
            const double d0 = dot(d, p[0]);
            const double d1 = dot(d, p[1]);
            const double d2 = dot(d, p[2]);
            if (d0 >= d1 && d0 >= d2) return p[0];
            return d1 >= d2 ? p[1] : p[2];
        }
        case Kind::Box: {
            dvec3 out = p[0];
            for (int i = 0; i < 3; ++i)
                out += axis[i] * (dot(d, axis[i]) >= 0.0 ? half[i] : -half[i]);
            return out;
        }
        case Kind::Hull: {
            // dot(basis * q, d) equals dot(q, transpose(basis) * d), so turning d once lets the
            // scan run on unscaled local points. This holds for uneven scale too, where an inverse
            // would give the wrong direction.
            const dvec3 local = glm::transpose(basis) * d;
            const std::vector<dvec3>& pts = hull->points;
            size_t best = 0;
            // The scan starts from the first point, so the hull must hold at least one.
            double bestDot = dot(pts[0], local);
            for (size_t i = 1; i < pts.size(); ++i) {
                const double v = dot(pts[i], local);
                if (v > bestDot) {
                    bestDot = v;
                    best = i;
                }
            }
            return p[0] + basis * pts[best];
        }
    }
    return p[0];
}

dvec3 Core::Centroid() const {
    switch (kind) {
        case Kind::Segment:
            return (p[0] + p[1]) * 0.5;
        case Kind::Triangle:
            return (p[0] + p[1] + p[2]) / 3.0;
        case Kind::Hull:
            // This is the middle of the local box, not the mean of the points; CoreDistance needs
            // it only as a starting guess.
            return p[0] + basis * ((hull->localMin + hull->localMax) * 0.5);
        default:
            return p[0];
    }
}

void Core::Translate(const dvec3& offset) {
    // Moving all three entries suits each kind: unused ones are not read, and box axes and hull
    // basis are relative to p[0].
    for (dvec3& v : p)
        v += offset;
}

void Core::Extent(dvec3& lo, dvec3& hi) const {
    switch (kind) {
        case Kind::Point:
            lo = hi = p[0];
            break;
        case Kind::Segment:
            lo = glm::min(p[0], p[1]);
            hi = glm::max(p[0], p[1]);
            break;
        case Kind::Triangle:
            lo = glm::min(p[0], glm::min(p[1], p[2]));
            hi = glm::max(p[0], glm::max(p[1], p[2]));
            break;
        case Kind::Box: {
            // Each axis adds its absolute reach. With half extents 1 and 2 on axes turned 45
            // degrees in the xy plane, the reach along x is 0.707 * 1 + 0.707 * 2, about 2.12.
            dvec3 e(0.0);
            for (int i = 0; i < 3; ++i)
                e += glm::abs(axis[i]) * half[i];
            lo = p[0] - e;
            hi = p[0] + e;
            break;
        }
        case Kind::Hull:
            for (int i = 0; i < 3; ++i) {
                // Support along plus and minus each world axis gives the exact bounds, at the cost
                // of six scans over the points.
                dvec3 u(0.0);
                u[i] = 1.0;
                hi[i] = Support(u)[i];
                lo[i] = Support(-u)[i];
            }
            break;
    }
    // Support left the radius out, so the box grows by it here; for sharp cores it is zero.
    lo -= dvec3(radius);
    hi += dvec3(radius);
}

}  // namespace engine::physics_detail
