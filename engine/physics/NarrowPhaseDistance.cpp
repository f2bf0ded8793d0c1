#include "engine/physics/NarrowPhaseDetail.h"

// Distance between convex cores by GJK, and the overlap test built on it.

namespace engine::physics_detail {
namespace {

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

// Closest points of segments p0p1 and q0q1 (either may be a point), written to
// s and t along each.
void SegmentSegment(const dvec3& p0, const dvec3& p1, const dvec3& q0, const dvec3& q1, double& s,
                    double& t) {
    const dvec3 d1 = p1 - p0;
    const dvec3 d2 = q1 - q0;
    const dvec3 r = p0 - q0;
    const double a = Length2(d1);
    const double e = Length2(d2);
    const double f = dot(d2, r);
    if (a <= 1e-30 && e <= 1e-30) {
        s = t = 0.0;
        return;
    }
    if (a <= 1e-30) {
        s = 0.0;
        t = std::clamp(f / e, 0.0, 1.0);
        return;
    }
    const double c = dot(d1, r);
    if (e <= 1e-30) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
        return;
    }
    const double b = dot(d1, d2);
    const double denom = a * e - b * b;
    s = denom > 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
    t = (b * s + f) / e;
    if (t < 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1.0) {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
    }
}

// A point or segment against a triangle in closed form: the pair is apart unless
// the segment passes through the triangle, and then the nearest points lie at an
// end of the segment against the triangle or on the segment against an edge.
// False for a flat triangle or a segment lying in the triangle's plane, which go
// through the general search.
bool SegmentTriangleDistance(const Core& seg, const Core& tri, double stopBeyond, Closest& out) {
    const dvec3& p0 = seg.p[0];
    const dvec3& p1 = seg.kind == Core::Kind::Segment ? seg.p[1] : seg.p[0];
    const dvec3& a = tri.p[0];
    const dvec3& b = tri.p[1];
    const dvec3& c = tri.p[2];
    const dvec3 n = cross(b - a, c - a);
    const double n2 = Length2(n);
    const double scale = std::max({Length2(b - a), Length2(c - a), Length2(c - b)});
    if (!(n2 > 1e-18 * scale * scale)) return false;
    const double d0 = dot(p0 - a, n);
    const double d1 = dot(p1 - a, n);
    double w[3];
    // Touching closer than the general search can tell counts as meeting.
    auto finish = [&](double d2) {
        if (d2 < 1e-20) {
            out.intersect = true;
        } else {
            out.distance = std::sqrt(d2);
        }
        return true;
    };
    // The ends' closest points on the triangle, once found.
    dvec3 onTri[2];
    bool known[2] = {false, false};
    if ((d0 <= 0.0 && d1 >= 0.0) || (d0 >= 0.0 && d1 <= 0.0)) {
        if (d0 == d1) return false;
        const dvec3 q = p0 + (p1 - p0) * (d0 / (d0 - d1));
        if (Length2(ClosestOnTriangle(q, a, b, c, w) - q) < 1e-20) {
            out.intersect = true;
            return true;
        }
    }
    // Wholly on one side: the end nearer the plane, when it lies over the
    // triangle's face, is the answer, as nothing of the segment comes closer to
    // the plane.
    if ((d0 > 0.0 && d1 > 0.0) || (d0 < 0.0 && d1 < 0.0)) {
        const double planeGap = std::min(std::abs(d0), std::abs(d1)) / std::sqrt(n2);
        if (planeGap > stopBeyond) {
            out.distance = planeGap;
            return true;
        }
        const bool firstNearer = std::abs(d0) <= std::abs(d1);
        const dvec3& near = firstNearer ? p0 : p1;
        const int end = firstNearer ? 0 : 1;
        const dvec3 onFace = ClosestOnTriangle(near, a, b, c, w);
        onTri[end] = onFace;
        known[end] = true;
        if (w[0] > 0.0 && w[1] > 0.0 && w[2] > 0.0) {
            out.onA = near;
            out.onB = onFace;
            return finish(Length2(near - onFace));
        }
    }
    double best = kInfinity;
    auto consider = [&](const dvec3& onSeg, const dvec3& onTri) {
        const double d2 = Length2(onSeg - onTri);
        if (d2 < best) {
            best = d2;
            out.onA = onSeg;
            out.onB = onTri;
        }
    };
    consider(p0, known[0] ? onTri[0] : ClosestOnTriangle(p0, a, b, c, w));
    if (seg.kind == Core::Kind::Segment) {
        consider(p1, known[1] ? onTri[1] : ClosestOnTriangle(p1, a, b, c, w));
        const dvec3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
        for (const auto& edge : edges) {
            double s, t;
            SegmentSegment(p0, p1, *edge[0], *edge[1], s, t);
            consider(p0 + (p1 - p0) * s, *edge[0] + (*edge[1] - *edge[0]) * t);
        }
    }
    return finish(best);
}

bool IsRound(const Core& c) {
    return c.kind == Core::Kind::Point || c.kind == Core::Kind::Segment;
}

}  // namespace

Closest CoreDistance(const Core& a, const Core& b, double stopBeyond) {
    Closest out;
    // Capsules and spheres against triangles (terrain, meshes): closed form.
    const bool roundFirst = IsRound(a) && b.kind == Core::Kind::Triangle;
    if (roundFirst || (a.kind == Core::Kind::Triangle && IsRound(b))) {
        if (SegmentTriangleDistance(roundFirst ? a : b, roundFirst ? b : a, stopBeyond, out)) {
            if (!roundFirst) std::swap(out.onA, out.onB);
            out.beyond = !out.intersect && out.distance > stopBeyond;
            return out;
        }
        out = Closest{};
    }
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

}  // namespace engine::physics_detail
