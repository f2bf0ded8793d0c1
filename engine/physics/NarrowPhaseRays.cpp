/*
 * Finds where a ray first enters a core, with one routine per shape and RayCore choosing between
 * them. Directions are expected to be unit length, which the sphere and capsule equations rely on.
 * Solids report no hit when the origin is strictly inside them, and triangles are hit from both
 * sides. Outputs mean something only after a true return, since a miss can leave the distance
 * overwritten.
 */
#include "engine/physics/NarrowPhaseDetail.h"

// Rays against each kind of core.

#include <glm/matrix.hpp>

namespace engine::physics_detail {
namespace {

bool RayBox(const Core& box, const dvec3& o, const dvec3& d, double maxDistance, double& t,
            dvec3& normal) {
    // The box is the overlap of three slabs. The ray is inside all of them from the latest entry,
    // tMin, to the earliest exit, tMax, and misses when these cross.
    const dvec3 rel = o - box.p[0];
    double tMin = -kInfinity;
    double tMax = maxDistance;
    int hitAxis = -1;
    double hitSign = 0.0;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const double oi = dot(rel, box.axis[i]);
        const double di = dot(d, box.axis[i]);
        const double h = box.half[i];
        if (std::abs(oi) >= h) inside = false;
        if (std::abs(di) < 1e-15) {
            if (std::abs(oi) > h) return false;
            continue;
        }
        // With h = 1, an origin at -3 and di = 1, the slab is entered at 2 through the -h face and
        // left at 4. From +3 with di = -1 the two values come out swapped, so entry is through the
        // +h face.
        double t1 = (-h - oi) / di;
        double t2 = (h - oi) / di;
        double sign = -1.0;  // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0;
        }
        if (t1 > tMin) {
            tMin = t1;
            hitAxis = i;
            hitSign = sign;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    // An origin on a face and heading in enters at 0 and still hits. Heading out, its entry lies
    // behind it and it misses.
    if (inside || hitAxis < 0 || tMin < -1e-9) return false;
    t = std::max(tMin, 0.0);
    normal = box.axis[hitAxis] * hitSign;
    return true;
}

bool RayTriangle(const dvec3& a, const dvec3& b, const dvec3& c, const dvec3& o, const dvec3& d,
                 double maxDistance, double& t, dvec3& normal) {
    const dvec3 e1 = b - a;
    const dvec3 e2 = c - a;
    const dvec3 p = cross(d, e2);
    const double det = dot(e1, p);
    const dvec3 n = cross(e1, e2);
    const double n2 = Length2(n);
    // det is minus the dot product of d and n, so for a unit d this rejects rays whose cosine to
    // the normal is 1e-12 or less, whatever the triangle's size.
    if (n2 <= 0.0 || det * det <= 1e-24 * n2) return false;  // parallel or degenerate
    const double inv = 1.0 / det;
    const dvec3 s = o - a;
    // A hair of slack so rays along a shared edge don't slip between two triangles.
    constexpr double kEdgeSlack = 1e-9;
    // u and v are the weights of b and c at the hit; a gets 1 - u - v.
    const double u = dot(s, p) * inv;
    if (u < -kEdgeSlack || u > 1.0 + kEdgeSlack) return false;
    const dvec3 q = cross(s, e1);
    const double v = dot(d, q) * inv;
    if (v < -kEdgeSlack || u + v > 1.0 + kEdgeSlack) return false;
    const double ct = dot(e2, q) * inv;
    if (ct < 0.0 || ct > maxDistance) return false;
    t = ct;
    normal = n / std::sqrt(n2);
    if (dot(normal, d) > 0.0) normal = -normal;
    return true;
}

bool RayHull(const Core& hullCore, const dvec3& o, const dvec3& d, double maxDistance, double& t,
             dvec3& normal) {
    const HullData& h = *hullCore.hull;
    if (h.faceNormals.empty()) return false;
    const dmat3 inverse = glm::inverse(hullCore.basis);
    const dvec3 lo = inverse * (o - hullCore.p[0]);
    // d is transformed without being normalised again, so the plane parameters below are already
    // world distances.
    const dvec3 ld = inverse * d;  // same parameter as the world ray
    double tEnter = -kInfinity;
    double tExit = maxDistance;
    int enterFace = -1;
    bool inside = true;
    for (size_t i = 0; i < h.faceNormals.size(); ++i) {
        const dvec3& n = h.faceNormals[i];
        const double dist = dot(n, lo) - h.faceOffsets[i];  // > 0 outside this face
        const double denom = dot(n, ld);
        if (dist >= 0.0) inside = false;
        if (std::abs(denom) < 1e-15) {
            if (dist > 1e-12) return false;
            continue;
        }
        const double ft = -dist / denom;
        // Against the normal the ray enters the half-space, along it the ray leaves. The last
        // entry is the face that is hit.
        if (denom < 0.0) {
            if (ft > tEnter) {
                tEnter = ft;
                enterFace = static_cast<int>(i);
            }
        } else {
            tExit = std::min(tExit, ft);
        }
        if (tEnter > tExit + 1e-12) return false;
    }
    // The slack in the loop lets tEnter end a hair past tExit, hence the separate check against
    // maxDistance.
    if (inside || enterFace < 0 || tEnter < -1e-9 || tEnter > maxDistance) return false;
    t = std::max(tEnter, 0.0);
    const dmat3 normalMatrix = glm::transpose(inverse);
    normal = Normalised(normalMatrix * h.faceNormals[enterFace], -d);
    return true;
}

}  // namespace

bool RaySphere(const dvec3& centre, double r, const dvec3& o, const dvec3& d, double maxDistance,
               double& t, dvec3& normal) {
    const dvec3 m = o - centre;
    const double b = dot(m, d);
    const double c = Length2(m) - r * r;
    if (c < 0.0) return false;  // starts inside
    if (b > 0.0) return false;  // outside and pointing away
    const double disc = b * b - c;
    if (disc < 0.0) return false;
    // Smaller root of t * t + 2 * b * t + c = 0. From 5 units away straight at a sphere of radius
    // 1, b = -5, c = 24 and disc = 1, so t = 4.
    t = std::max(0.0, -b - std::sqrt(disc));
    if (t > maxDistance) return false;
    normal = Normalised(o + d * t - centre, -d);
    return true;
}

bool RayCapsule(const dvec3& p0, const dvec3& p1, double r, const dvec3& o, const dvec3& d,
                double maxDistance, double& t, dvec3& normal) {
    if (Length2(o - ClosestOnSegment(p0, p1, o)) < r * r) return false;  // starts inside
    bool hit = false;
    double bestT = kInfinity;
    dvec3 bestN(0.0);
    auto consider = [&](double ct, const dvec3& cn) {
        if (ct >= 0.0 && ct <= maxDistance && ct < bestT) {
            bestT = ct;
            bestN = cn;
            hit = true;
        }
    };
    const dvec3 ab = p1 - p0;
    const double dd = Length2(ab);
    if (dd > 0.0) {
        const dvec3 m = o - p0;
        const double md = dot(m, ab);
        const double nd = dot(d, ab);
        const double a = dd - nd * nd;  // |d| = 1
        const double k = Length2(m) - r * r;
        const double c = dd * k - md * md;
        const double b = dd * dot(m, d) - nd * md;
        // A ray parallel to the axis can't enter through the wall, so only the end spheres matter.
        if (a > 1e-12 * dd) {
            const double disc = b * b - a * c;
            if (disc >= 0.0) {
                const double ct = (-b - std::sqrt(disc)) / a;
                const double s = md + ct * nd;
                // s is the position along the axis times dd, so 0 to dd covers the wall between
                // the end points; beyond that the end spheres decide.
                if (s >= 0.0 && s <= dd) {
                    const dvec3 q = o + d * ct;
                    consider(ct, Normalised(q - (p0 + ab * (s / dd)), -d));
                }
            }
        }
    }
    double st;
    dvec3 sn;
    if (RaySphere(p0, r, o, d, maxDistance, st, sn)) consider(st, sn);
    // With equal end points the first sphere is the whole shape.
    if (dd > 0.0 && RaySphere(p1, r, o, d, maxDistance, st, sn)) consider(st, sn);
    if (!hit) return false;
    t = bestT;
    normal = bestN;
    return true;
}

bool RayCore(const Core& core, const dvec3& origin, const dvec3& dir, double maxDistance,
             double& distance, dvec3& normal) {
    switch (core.kind) {
        case Core::Kind::Point:
            return RaySphere(core.p[0], core.radius, origin, dir, maxDistance, distance, normal);
        case Core::Kind::Segment:
            return RayCapsule(core.p[0], core.p[1], core.radius, origin, dir, maxDistance, distance,
                              normal);
        case Core::Kind::Triangle:
            return RayTriangle(core.p[0], core.p[1], core.p[2], origin, dir, maxDistance, distance,
                               normal);
        case Core::Kind::Box:
            return RayBox(core, origin, dir, maxDistance, distance, normal);
        case Core::Kind::Hull:
            return RayHull(core, origin, dir, maxDistance, distance, normal);
    }
    // Reached only when the kind is none of the listed values.
    return false;
}

}  // namespace engine::physics_detail
