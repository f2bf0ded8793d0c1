#include "engine/physics/NarrowPhase.h"

#include <algorithm>
#include <cmath>

#include <LinearMath/btConvexHullComputer.h>
#include <glm/matrix.hpp>

namespace engine::physics_detail {
namespace {

using glm::cross;
using glm::dot;

double Length2(const dvec3& v) {
    return dot(v, v);
}

dvec3 Normalised(const dvec3& v, const dvec3& fallback) {
    const double l2 = Length2(v);
    return l2 > 1e-30 ? v / std::sqrt(l2) : fallback;
}

dvec3 ClosestOnSegment(const dvec3& a, const dvec3& b, const dvec3& p) {
    const dvec3 ab = b - a;
    const double l2 = Length2(ab);
    if (l2 <= 0.0) return a;
    const double t = std::clamp(dot(p - a, ab) / l2, 0.0, 1.0);
    return a + ab * t;
}

// Closest point of triangle abc to p, with its barycentric weights (Ericson's
// region walk). Weights of vertices outside the closest feature are zero.
dvec3 ClosestOnTriangle(const dvec3& p, const dvec3& a, const dvec3& b, const dvec3& c,
                        double (&w)[3]) {
    const dvec3 ab = b - a;
    const dvec3 ac = c - a;
    const dvec3 ap = p - a;
    const double d1 = dot(ab, ap);
    const double d2 = dot(ac, ap);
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

// ---- GJK ---------------------------------------------------------------------------

struct SimplexVertex {
    dvec3 w, a, b;
};

struct Simplex {
    SimplexVertex v[4];
    double bary[4] = {1, 0, 0, 0};
    int n = 0;

    dvec3 Point() const {
        dvec3 p(0.0);
        for (int i = 0; i < n; ++i)
            p += v[i].w * bary[i];
        return p;
    }
    // Keeps the vertices whose weight is positive.
    void Compact() {
        int k = 0;
        for (int i = 0; i < n; ++i) {
            if (bary[i] > 0.0) {
                v[k] = v[i];
                bary[k] = bary[i];
                ++k;
            }
        }
        if (k == 0) {
            k = 1;
            bary[0] = 1;
        }
        n = k;
    }
};

void ReduceSegment(Simplex& s) {
    const dvec3 ab = s.v[1].w - s.v[0].w;
    const double l2 = Length2(ab);
    const double t = l2 > 0.0 ? std::clamp(-dot(s.v[0].w, ab) / l2, 0.0, 1.0) : 1.0;
    s.bary[0] = 1 - t;
    s.bary[1] = t;
    s.Compact();
}

void ReduceTriangle(Simplex& s) {
    double w[3];
    ClosestOnTriangle(dvec3(0.0), s.v[0].w, s.v[1].w, s.v[2].w, w);
    for (int i = 0; i < 3; ++i)
        s.bary[i] = w[i];
    s.Compact();
}

// False when the origin is inside the tetrahedron.
bool ReduceTetrahedron(Simplex& s) {
    const dvec3& a = s.v[0].w;
    const dvec3& b = s.v[1].w;
    const dvec3& c = s.v[2].w;
    const dvec3& d = s.v[3].w;
    static constexpr int kFaces[4][4] = {{0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {1, 3, 2, 0}};
    double scale = 0.0;
    for (const dvec3& e : {b - a, c - a, d - a, c - b, d - b, d - c})
        scale = std::max(scale, Length2(e));
    const double volume = std::abs(dot(d - a, cross(b - a, c - a)));
    const bool flat = volume <= 1e-12 * scale * std::sqrt(scale);

    bool any = false;
    double best = kInfinity;
    Simplex bestSimplex;
    for (const auto& f : kFaces) {
        const dvec3& p0 = s.v[f[0]].w;
        const dvec3 normal = cross(s.v[f[1]].w - p0, s.v[f[2]].w - p0);
        const double originSide = dot(-p0, normal);
        const double oppositeSide = dot(s.v[f[3]].w - p0, normal);
        if (!flat && originSide * oppositeSide >= 0.0) continue;
        Simplex face;
        face.n = 3;
        for (int i = 0; i < 3; ++i)
            face.v[i] = s.v[f[i]];
        ReduceTriangle(face);
        const double d2 = Length2(face.Point());
        any = true;
        if (d2 < best) {
            best = d2;
            bestSimplex = face;
        }
    }
    if (!any) return false;
    s = bestSimplex;
    return true;
}

bool Reduce(Simplex& s) {
    switch (s.n) {
        case 1:
            s.bary[0] = 1;
            return true;
        case 2:
            ReduceSegment(s);
            return true;
        case 3:
            ReduceTriangle(s);
            return true;
        default:
            return ReduceTetrahedron(s);
    }
}

// ---- separating axes ---------------------------------------------------------------

struct AxisSet {
    std::vector<dvec3> faces;
    std::vector<dvec3> edges;
};

void CollectAxes(const Core& c, AxisSet& out) {
    switch (c.kind) {
        case Core::Kind::Point:
            break;
        case Core::Kind::Segment:
            out.edges.push_back(c.p[1] - c.p[0]);
            break;
        case Core::Kind::Triangle: {
            const dvec3 e[3] = {c.p[1] - c.p[0], c.p[2] - c.p[1], c.p[0] - c.p[2]};
            const dvec3 n = cross(e[0], c.p[2] - c.p[0]);
            out.faces.push_back(n);
            for (const dvec3& edge : e) {
                out.edges.push_back(edge);
                out.faces.push_back(cross(n, edge));
            }
            break;
        }
        case Core::Kind::Box:
            for (const dvec3& a : c.axis) {
                out.faces.push_back(a);
                out.edges.push_back(a);
            }
            break;
        case Core::Kind::Hull: {
            const dmat3 normalMatrix = glm::transpose(glm::inverse(c.basis));
            for (const dvec3& n : c.hull->faceNormals)
                out.faces.push_back(normalMatrix * n);
            for (const dvec3& e : c.hull->edgeDirections)
                out.edges.push_back(c.basis * e);
            break;
        }
    }
}

// Smallest push of a out of b over the candidate axes (rounded projections).
bool SeparatingAxisPush(const Core& a, const Core& b, dvec3& direction, double& depth) {
    AxisSet sa, sb;
    CollectAxes(a, sa);
    CollectAxes(b, sb);
    std::vector<dvec3> axes;
    axes.reserve(sa.faces.size() + sb.faces.size() + sa.edges.size() * sb.edges.size());
    for (const dvec3& f : sa.faces)
        axes.push_back(f);
    for (const dvec3& f : sb.faces)
        axes.push_back(f);
    for (const dvec3& ea : sa.edges) {
        for (const dvec3& eb : sb.edges)
            axes.push_back(cross(ea, eb));
    }
    bool found = false;
    double best = kInfinity;
    auto tryAxis = [&](const dvec3& raw) {
        const double l2 = Length2(raw);
        if (l2 < 1e-18) return;
        const dvec3 u = raw / std::sqrt(l2);
        const double aMin = dot(u, a.Support(-u)) - a.radius;
        const double aMax = dot(u, a.Support(u)) + a.radius;
        const double bMin = dot(u, b.Support(-u)) - b.radius;
        const double bMax = dot(u, b.Support(u)) + b.radius;
        const double up = bMax - aMin;    // moving a along +u by this separates them
        const double down = aMax - bMin;  // moving a along -u by this separates them
        const double push = std::min(up, down);
        if (push < best) {
            best = push;
            direction = up <= down ? u : -u;
            found = true;
        }
    };
    for (const dvec3& axis : axes)
        tryAxis(axis);
    if (!found) {
        // Two points or a point on a segment: no face or edge to choose from.
        tryAxis(Normalised(a.Centroid() - b.Centroid(), dvec3(0, 1, 0)));
    }
    depth = best;
    return found || best < kInfinity;
}

bool RaySphere(const dvec3& centre, double r, const dvec3& o, const dvec3& d, double maxDistance,
               double& t, dvec3& normal) {
    const dvec3 m = o - centre;
    const double b = dot(m, d);
    const double c = Length2(m) - r * r;
    if (c < 0.0) return false;  // starts inside
    if (b > 0.0) return false;  // outside and pointing away
    const double disc = b * b - c;
    if (disc < 0.0) return false;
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
        if (a > 1e-12 * dd) {
            const double disc = b * b - a * c;
            if (disc >= 0.0) {
                const double ct = (-b - std::sqrt(disc)) / a;
                const double s = md + ct * nd;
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
    if (dd > 0.0 && RaySphere(p1, r, o, d, maxDistance, st, sn)) consider(st, sn);
    if (!hit) return false;
    t = bestT;
    normal = bestN;
    return true;
}

bool RayBox(const Core& box, const dvec3& o, const dvec3& d, double maxDistance, double& t,
            dvec3& normal) {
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
    if (n2 <= 0.0 || det * det <= 1e-24 * n2) return false;  // parallel or degenerate
    const double inv = 1.0 / det;
    const dvec3 s = o - a;
    // A hair of slack so rays along a shared edge don't slip between two triangles.
    constexpr double kEdgeSlack = 1e-9;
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
    if (inside || enterFace < 0 || tEnter < -1e-9 || tEnter > maxDistance) return false;
    t = std::max(tEnter, 0.0);
    const dmat3 normalMatrix = glm::transpose(inverse);
    normal = Normalised(normalMatrix * h.faceNormals[enterFace], -d);
    return true;
}

// Sphere or capsule against sphere or capsule where one side is a point: a ray
// against the other side grown by both radii.
bool IsRoundPair(const Core& a, const Core& b) {
    const bool aRound = a.kind == Core::Kind::Point || a.kind == Core::Kind::Segment;
    const bool bRound = b.kind == Core::Kind::Point || b.kind == Core::Kind::Segment;
    return aRound && bRound && (a.kind == Core::Kind::Point || b.kind == Core::Kind::Point);
}

dvec3 CoreClosestTo(const Core& c, const dvec3& p) {
    return c.kind == Core::Kind::Point ? c.p[0] : ClosestOnSegment(c.p[0], c.p[1], p);
}

// How much deeper than kContactTolerance a touching cast has to reach to count as
// sinking in, so that rounding at exactly the tolerance doesn't decide it.
constexpr double kSinkSlack = 1e-9;

// For shapes that touch: whether moving `moving` along the unit `dir` for up to
// maxDistance would sink them more than kContactTolerance into each other. The
// distance between convex shapes is convex along a straight path, so advancing
// towards the shapes grown inwards by the tolerance never steps past the deepest
// point. `gap` and `closing` describe the start, for sharp pairs whose distance
// can't be shrunk: there the tangent at the start is the only bound, used unless
// `whenUnsure` is true, which is also the answer when the advance doesn't settle.
bool SinksWithin(const Core& moving, const dvec3& dir, double maxDistance, const Core& target,
                 double gap, double closing, bool whenUnsure) {
    const double reach = moving.radius + target.radius - kContactTolerance - kSinkSlack;
    if (reach <= 0.0) {
        if (whenUnsure) return true;
        return closing > 0.0 && closing * maxDistance > kContactTolerance + gap;
    }
    Core a = moving;
    double t = 0.0;
    for (int iter = 0; iter < 64; ++iter) {
        const Closest c = CoreDistance(a, target);
        if (c.intersect) return true;
        const double shrunkGap = c.distance - reach;
        if (shrunkGap <= kSinkSlack) return true;
        const dvec3 n = (c.onA - c.onB) / c.distance;
        const double speed = -dot(dir, n);
        if (speed <= 1e-12) return false;
        const double step = shrunkGap / speed;
        if (t + step > maxDistance) return false;
        t += step;
        a.Translate(dir * step);
    }
    return whenUnsure;
}

SweepOutcome SweepRound(const Core& moving, const dvec3& dir, double maxDistance,
                        const Core& target, SweepHit& hit) {
    const double r = moving.radius + target.radius;
    // Put the point side on the ray: either the target's point travels backwards
    // against the moving shape, or the moving point travels forwards.
    const bool movingIsPoint = moving.kind == Core::Kind::Point;
    const Core& still = movingIsPoint ? target : moving;
    const dvec3 origin = movingIsPoint ? moving.p[0] : target.p[0];
    const dvec3 rayDir = movingIsPoint ? dir : -dir;

    const dvec3 nearest = CoreClosestTo(still, origin);
    const double startGap = std::sqrt(Length2(origin - nearest)) - r;
    if (startGap < -kContactTolerance) return SweepOutcome::StartOverlap;
    double t = 0.0;
    dvec3 n;
    if (startGap <= kContactTolerance) {
        // Touching: a hit only when the path enters the shapes deeper than the
        // tolerance, which is the ray meeting the core grown by less than r.
        const double reach = r - kContactTolerance - kSinkSlack;
        if (reach <= 0.0) {
            const dvec3 outward = Normalised(origin - nearest, -rayDir);
            if (dot(outward, rayDir) >= 0.0) return SweepOutcome::Miss;
        } else {
            double sinkAt;
            dvec3 sinkNormal;
            const bool sinks =
                still.kind == Core::Kind::Point
                    ? RaySphere(still.p[0], reach, origin, rayDir, maxDistance, sinkAt, sinkNormal)
                    : RayCapsule(still.p[0], still.p[1], reach, origin, rayDir, maxDistance, sinkAt,
                                 sinkNormal);
            if (!sinks) return SweepOutcome::Miss;
        }
    } else {
        const bool got =
            still.kind == Core::Kind::Point
                ? RaySphere(still.p[0], r, origin, rayDir, maxDistance, t, n)
                : RayCapsule(still.p[0], still.p[1], r, origin, rayDir, maxDistance, t, n);
        if (!got) return SweepOutcome::Miss;
    }
    // Contact geometry at the moment of touching.
    Core movedA = moving;
    movedA.Translate(dir * t);
    const dvec3 onTarget = movingIsPoint ? CoreClosestTo(target, movedA.p[0]) : target.p[0];
    const dvec3 onMoving = movingIsPoint ? movedA.p[0] : CoreClosestTo(movedA, target.p[0]);
    const dvec3 normal = Normalised(onMoving - onTarget, -dir);
    hit.distance = t;
    hit.normal = normal;
    hit.point = onTarget + normal * target.radius;
    return SweepOutcome::Hit;
}

}  // namespace

// ---- HullData ----------------------------------------------------------------------

bool HullData::Build(const std::vector<Vector3>& source) {
    points.clear();
    faceNormals.clear();
    faceOffsets.clear();
    edgeDirections.clear();
    if (source.empty()) return false;

    btConvexHullComputer computer;
    computer.compute(&source[0].x, static_cast<int>(sizeof(Vector3)),
                     static_cast<int>(source.size()), 0.0f, 0.0f);
    for (int i = 0; i < computer.vertices.size(); ++i) {
        const btVector3& v = computer.vertices[i];
        points.emplace_back(v.x(), v.y(), v.z());
    }
    if (points.empty()) {
        for (const Vector3& v : source)
            points.push_back(ToD(v));
    }
    localMin = localMax = points[0];
    for (const dvec3& p : points) {
        localMin = glm::min(localMin, p);
        localMax = glm::max(localMax, p);
    }

    auto addUnique = [](std::vector<dvec3>& list, const dvec3& v, bool eitherSign) {
        for (const dvec3& e : list) {
            const double c = dot(e, v);
            if (c > 1.0 - 1e-9 || (eitherSign && c < -1.0 + 1e-9)) return false;
        }
        list.push_back(v);
        return true;
    };
    for (int f = 0; f < computer.faces.size(); ++f) {
        // Newell's normal over the face polygon.
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        dvec3 normal(0.0);
        dvec3 centre(0.0);
        int count = 0;
        do {
            const dvec3 a = points[e->getSourceVertex()];
            const dvec3 b = points[e->getTargetVertex()];
            normal += dvec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                            (a.x - b.x) * (a.y + b.y));
            centre += a;
            ++count;
            e = e->getNextEdgeOfFace();
        } while (e != first && count < 100000);
        if (Length2(normal) <= 1e-30) continue;
        normal = glm::normalize(normal);
        centre /= count;
        // Point it away from the hull whatever the winding. A flat hull has two faces
        // through the same points; their windings already give opposite normals.
        double highest = -kInfinity;
        double lowest = kInfinity;
        for (const dvec3& p : points) {
            highest = std::max(highest, dot(normal, p));
            lowest = std::min(lowest, dot(normal, p));
        }
        const double at = dot(normal, centre);
        if (highest - at > at - lowest) {
            normal = -normal;
            std::swap(highest, lowest);
            highest = -highest;
        }
        const double offset = highest;
        if (addUnique(faceNormals, normal, false)) faceOffsets.push_back(offset);
    }
    for (int i = 0; i < computer.edges.size(); ++i) {
        const btConvexHullComputer::Edge& e = computer.edges[i];
        const dvec3 dir = points[e.getTargetVertex()] - points[e.getSourceVertex()];
        if (Length2(dir) <= 1e-30) continue;
        addUnique(edgeDirections, glm::normalize(dir), true);
    }
    return true;
}

// ---- Core --------------------------------------------------------------------------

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
            const dvec3 local = glm::transpose(basis) * d;
            const std::vector<dvec3>& pts = hull->points;
            size_t best = 0;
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
            return p[0] + basis * ((hull->localMin + hull->localMax) * 0.5);
        default:
            return p[0];
    }
}

void Core::Translate(const dvec3& offset) {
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
            dvec3 e(0.0);
            for (int i = 0; i < 3; ++i)
                e += glm::abs(axis[i]) * half[i];
            lo = p[0] - e;
            hi = p[0] + e;
            break;
        }
        case Kind::Hull:
            for (int i = 0; i < 3; ++i) {
                dvec3 u(0.0);
                u[i] = 1.0;
                hi[i] = Support(u)[i];
                lo[i] = Support(-u)[i];
            }
            break;
    }
    lo -= dvec3(radius);
    hi += dvec3(radius);
}

// ---- queries -----------------------------------------------------------------------

Closest CoreDistance(const Core& a, const Core& b, double stopBeyond) {
    Closest out;
    Simplex s;
    dvec3 v = a.Centroid() - b.Centroid();
    if (Length2(v) < 1e-30) v = dvec3(1, 0, 0);
    const double stop2 = stopBeyond < kInfinity ? std::max(stopBeyond, 0.0) * stopBeyond : -1.0;
    double previous = kInfinity;
    for (int iter = 0; iter < 96; ++iter) {
        const dvec3 pa = a.Support(-v);
        const dvec3 pb = b.Support(v);
        const dvec3 w = pa - pb;
        const double vv = Length2(v);
        const double vw = dot(v, w);
        // Everything of a - b lies at least vw / |v| along v: a proof of distance.
        if (stop2 >= 0.0 && vw > 0.0 && vw * vw > stop2 * vv) {
            out.beyond = true;
            out.distance = vw / std::sqrt(vv);
            return out;
        }
        if (s.n > 0) {
            if (vv - vw <= 1e-13 * vv) break;
            bool duplicate = false;
            for (int i = 0; i < s.n; ++i) {
                if (Length2(s.v[i].w - w) <= 1e-26 * std::max(1.0, vv)) duplicate = true;
            }
            if (duplicate) break;
        }
        const Simplex before = s;
        s.v[s.n++] = {w, pa, pb};
        if (!Reduce(s)) {
            out.intersect = true;
            return out;
        }
        v = s.Point();
        const double nv = Length2(v);
        if (nv < 1e-20) {
            out.intersect = true;
            return out;
        }
        if (nv >= previous) {
            // No progress: rounding has the last word. Keep the better simplex.
            if (nv > previous) {
                s = before;
                v = s.Point();
            }
            break;
        }
        previous = nv;
    }
    out.onA = dvec3(0.0);
    out.onB = dvec3(0.0);
    for (int i = 0; i < s.n; ++i) {
        out.onA += s.v[i].a * s.bary[i];
        out.onB += s.v[i].b * s.bary[i];
    }
    out.distance = std::sqrt(Length2(v));
    return out;
}

bool Overlaps(const Core& a, const Core& b) {
    const double reach = a.radius + b.radius - kContactTolerance;
    const Closest c = CoreDistance(a, b, std::max(reach, 0.0));
    if (c.beyond) return false;
    if (c.intersect) return true;
    return c.distance < reach;
}

bool Penetration(const Core& a, const Core& b, dvec3& direction, double& depth, bool upOnly) {
    const double r = a.radius + b.radius;
    const Closest c = CoreDistance(a, b, std::max(r - kContactTolerance, 0.0));
    if (c.beyond) return false;
    if (!c.intersect && c.distance >= r - kContactTolerance) return false;

    if (upOnly && b.kind == Core::Kind::Triangle) {
        const dvec3 n = Normalised(cross(b.p[1] - b.p[0], b.p[2] - b.p[0]), dvec3(0, 1, 0));
        const double plane = dot(n, b.p[0]);
        const double lowest = dot(n, a.Support(-n)) - a.radius;
        if (lowest < plane) {
            direction = n;
            depth = plane - lowest;
            return depth > kContactTolerance;
        }
    }
    if (!c.intersect && c.distance > 1e-9) {
        direction = (c.onA - c.onB) / c.distance;
        depth = r - c.distance;
        return true;
    }
    if (!SeparatingAxisPush(a, b, direction, depth)) return false;
    return depth > 0.0;
}

SweepOutcome Sweep(const Core& moving, const dvec3& dir, double maxDistance, const Core& target,
                   SweepHit& hit) {
    if (IsRoundPair(moving, target)) return SweepRound(moving, dir, maxDistance, target, hit);

    // Conservative advancement: the gap along the current closest-point normal can
    // shrink no faster than the motion along it, so stepping by gap / closing speed
    // never passes through the target.
    const double r = moving.radius + target.radius;
    Core a = moving;
    double t = 0.0;
    for (int iter = 0; iter < 64; ++iter) {
        const Closest c = CoreDistance(a, target);
        if (c.intersect) {
            if (iter == 0) return SweepOutcome::StartOverlap;
            hit.distance = t;
            hit.normal = -dir;
            hit.point = a.Support(dir);
            return SweepOutcome::Hit;
        }
        const double gap = c.distance - r;
        if (iter == 0 && gap < -kContactTolerance) return SweepOutcome::StartOverlap;
        const dvec3 n = c.distance > 1e-12 ? (c.onA - c.onB) / c.distance : -dir;
        const double closing = -dot(dir, n);
        if (gap <= kContactTolerance) {
            // Touching is a hit only when going on would sink in: within the cast
            // at its start, or anywhere ahead once it has moved, so that sliding
            // onto the next triangle of a flat floor is no hit.
            const bool sinks =
                iter == 0 ? SinksWithin(moving, dir, maxDistance, target, gap, closing, false)
                          : SinksWithin(a, dir, kInfinity, target, gap, closing, true);
            if (!sinks) return SweepOutcome::Miss;
            hit.distance = t;
            hit.normal = n;
            hit.point = c.onB + n * target.radius;
            return SweepOutcome::Hit;
        }
        if (closing <= 1e-12) return SweepOutcome::Miss;
        const double step = gap / closing;
        if (t + step > maxDistance) return SweepOutcome::Miss;
        t += step;
        a.Translate(dir * step);
    }
    return SweepOutcome::Miss;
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
    return false;
}

dvec3 ClosestPointOnCore(const Core& core, const dvec3& p) {
    switch (core.kind) {
        case Core::Kind::Point:
        case Core::Kind::Segment: {
            const dvec3 axisPoint = CoreClosestTo(core, p);
            const dvec3 rel = p - axisPoint;
            const double l2 = Length2(rel);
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
                const double d = std::clamp(dot(rel, core.axis[i]), -core.half[i], core.half[i]);
                out += core.axis[i] * d;
            }
            return out;
        }
        case Core::Kind::Hull: {
            const Closest c = CoreDistance(Core::Point(p, 0.0), core);
            return c.intersect ? p : c.onB;
        }
    }
    return p;
}

}  // namespace engine::physics_detail
