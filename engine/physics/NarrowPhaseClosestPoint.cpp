/*
 * Finds the nearest point of a core to a given point. The triangle routine also yields barycentric
 * weights, which the distance search uses to drop simplex vertices that don't contribute. Points
 * and segments are solved on their axis and then pushed out by the radius, boxes by clamping, and
 * hulls by running CoreDistance with a zero-radius point.
 */
#include "engine/physics/NarrowPhaseDetail.h"

// The nearest point of a core to a given point.

namespace engine::physics_detail {

dvec3 ClosestOnTriangle(const dvec3& p, const dvec3& a, const dvec3& b, const dvec3& c,
                        double (&w)[3]) {
    const dvec3 ab = b - a;
    const dvec3 ac = c - a;
    const dvec3 ap = p - a;
    const double d1 = dot(ab, ap);
    const double d2 = dot(ac, ap);
    // The vertex regions come before their edges, so the edge tests below can rely on p not
    // belonging to a corner already ruled out.
    if (d1 <= 0.0 && d2 <= 0.0) {
        w[0] = 1, w[1] = 0, w[2] = 0;
        return a;
    }
    const dvec3 bp = p - b;
    const double d3 = dot(ab, bp);
    const double d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) {
        w[0] = 0, w[1] = 1, w[2] = 0;
        return b;
    }
    const double vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of ab, so the last condition keeps a zero-length edge out of
    // the division. For a = (0, 0, 0), b = (4, 0, 0), c = (0, 4, 0) and p = (1, -1, 0), d1 = 4, d3
    // = -12 and vc = -64, so v = 0.25 and the result is (1, 0, 0).
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0 && d1 - d3 > 0.0) {
        const double v = d1 / (d1 - d3);
        w[0] = 1 - v, w[1] = v, w[2] = 0;
        return a + ab * v;
    }
    const dvec3 cp = p - c;
    const double d5 = dot(ab, cp);
    const double d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) {
        w[0] = 0, w[1] = 0, w[2] = 1;
        return c;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0 && d2 - d6 > 0.0) {
        const double t = d2 / (d2 - d6);
        w[0] = 1 - t, w[1] = 0, w[2] = t;
        return a + ac * t;
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0 && (d4 - d3) + (d5 - d6) > 0.0) {
        const double t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        w[0] = 0, w[1] = 1 - t, w[2] = t;
        return b + (c - b) * t;
    }
    const double sum = va + vb + vc;
    // p projects inside the face, and va, vb and vc are in proportion to the weights of a, b and
    // c. With the same triangle and p = (1, 1, 5) they are 128, 64 and 64, giving weights 0.5,
    // 0.25, 0.25 and the point (1, 1, 0).
    if (sum > 0.0) {
        const double v = vb / sum;
        const double t = vc / sum;
        w[0] = 1 - v - t, w[1] = v, w[2] = t;
        return a + ab * v + ac * t;
    }
    // Degenerate (collinear) triangle: the best of its edges.
    const dvec3 e[3] = {ClosestOnSegment(a, b, p), ClosestOnSegment(a, c, p),
                        ClosestOnSegment(b, c, p)};
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        if (Length2(e[i] - p) < Length2(e[best] - p)) best = i;
    }
    // ClosestOnSegment returns only the point, so its weight is recovered by projecting it back
    // onto the edge. A zero-length edge gives 0, which puts the full weight on its first vertex.
    auto along = [](const dvec3& from, const dvec3& to, const dvec3& q) {
        const double l2 = Length2(to - from);
        return l2 > 0.0 ? dot(q - from, to - from) / l2 : 0.0;
    };
    if (best == 0) {
        const double t = along(a, b, e[0]);
        w[0] = 1 - t, w[1] = t, w[2] = 0;
    } else if (best == 1) {
        const double t = along(a, c, e[1]);
        w[0] = 1 - t, w[1] = 0, w[2] = t;
    } else {
        const double t = along(b, c, e[2]);
        w[0] = 0, w[1] = 1 - t, w[2] = t;
    }
    return e[best];
}

dvec3 ClosestPointOnCore(const Core& core, const dvec3& p) {
    switch (core.kind) {
        case Core::Kind::Point:
        case Core::Kind::Segment: {
            const dvec3 axisPoint = CoreClosestTo(core, p);
            const dvec3 rel = p - axisPoint;
            const double l2 = Length2(rel);
            // Inside or on the surface p is its own answer. Outside, the offset shrinks to the
            // radius: radius 2 around the origin and p = (6, 0, 0) give (2, 0, 0).
            if (l2 <= core.radius * core.radius) return p;
            return axisPoint + rel * (core.radius / std::sqrt(l2));
        }
        case Core::Kind::Triangle: {
            double w[3];
            return ClosestOnTriangle(p, core.p[0], core.p[1], core.p[2], w);
        }
        case Core::Kind::Box: {
            const dvec3 rel = p - core.p[0];
            dvec3 out = core.p[0];
            for (int i = 0; i < 3; ++i) {
                // Clamping each axis separately leaves an inside point where it is, and moves an
                // outside one to the nearest face, edge or corner. It relies on the axes being
                // unit length and perpendicular.
                const double d = std::clamp(dot(rel, core.axis[i]), -core.half[i], core.half[i]);
                out += core.axis[i] * d;
            }
            return out;
        }
        case Core::Kind::Hull: {
            // The query point is core A, so onB lies on the hull. On intersect the closest points
            // carry no meaning, hence p itself.
            const Closest c = CoreDistance(Core::Point(p, 0.0), core);
            return c.intersect ? p : c.onB;
        }
    }
    return p;
}

}  // namespace engine::physics_detail
