#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/NarrowPhase.h"

namespace engine::physics_detail {
namespace {

// Random convex shapes around the origin, every kind the queries meet.
class Shapes {
public:
    explicit Shapes(unsigned seed) : rng_(seed) {
        std::vector<Vector3> points;
        for (int i = 0; i < 12; ++i)
            points.push_back(ToF(Point(0.6)));
        hull_.Build(points);
    }

    double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    dvec3 Point(double r) { return {U(-r, r), U(-r, r), U(-r, r)}; }
    dvec3 Unit() { return glm::normalize(Point(1.0) + dvec3(1e-9)); }

    Core Any(const dvec3& at) {
        switch (std::uniform_int_distribution<int>(0, 4)(rng_)) {
            case 0:
                return Core::Point(at, U(0.1, 0.8));
            case 1:
                return Core::Segment(at + Point(0.7), at + Point(0.7), U(0.05, 0.6));
            case 2:
                return Core::Triangle(at + Point(1.0), at + Point(1.0), at + Point(1.0));
            case 3: {
                const dvec3 x = Unit();
                const dvec3 y = glm::normalize(glm::cross(x, Unit()));
                const dvec3 axes[3] = {x, y, glm::cross(x, y)};
                return Core::Box(at, axes, dvec3(U(0.1, 0.8), U(0.1, 0.8), U(0.1, 0.8)));
            }
            default: {
                const dvec3 x = Unit();
                const dvec3 y = glm::normalize(glm::cross(x, Unit()));
                return Core::Hull(hull_, at, dmat3(x, y, glm::cross(x, y)) * U(0.5, 1.5));
            }
        }
    }
    // Casts only ever move spheres and capsules.
    Core Mover(const dvec3& at) {
        return U(0, 1) < 0.5 ? Core::Point(at, U(0.1, 0.6))
                             : Core::Segment(at + Point(0.6), at + Point(0.6), U(0.1, 0.6));
    }

private:
    std::mt19937 rng_;
    HullData hull_;
};

double Gap(const Core& a, const Core& b) {
    const Closest c = CoreDistance(a, b);
    return (c.intersect ? 0.0 : c.distance) - a.radius - b.radius;
}

TEST(NarrowPhase, SweepsStopTouchingAndNeverPassThrough) {
    Shapes shapes(7);
    int hits = 0;
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(i);
        const Core target = shapes.Any(dvec3(0.0));
        const Core mover = shapes.Mover(shapes.Unit() * 4.0);
        const dvec3 dir = glm::normalize(shapes.Point(0.8) - mover.Centroid());
        SweepHit hit;
        const SweepOutcome outcome = Sweep(mover, dir, 10.0, target, hit);
        ASSERT_NE(outcome, SweepOutcome::StartOverlap);
        // Nowhere along the way does the mover sink into the target.
        const double end = outcome == SweepOutcome::Hit ? hit.distance : 10.0;
        for (int k = 0; k <= 50; ++k) {
            Core at = mover;
            at.Translate(dir * (end * k / 50.0));
            ASSERT_GT(Gap(at, target), -kContactTolerance) << "step " << k;
        }
        if (outcome != SweepOutcome::Hit) continue;
        ++hits;
        Core at = mover;
        at.Translate(dir * hit.distance);
        EXPECT_NEAR(Gap(at, target), 0.0, 2e-5);
        EXPECT_NEAR(glm::length(hit.normal), 1.0, 1e-9);
        EXPECT_LE(glm::dot(hit.normal, dir), 1e-9);  // the normal faces the mover
        EXPECT_NEAR(Gap(Core::Point(hit.point, 0.0), target), 0.0, 1e-4);
    }
    EXPECT_GT(hits, 300);  // the directions aim near the target
}

// Spheres and capsules against triangles take a closed form. The reference is
// independent of it: the distance from a point of the axis to the triangle is
// convex along the axis, so a ternary search over the axis with the nearest point
// on the triangle finds the least. Segments that pass through, lie parallel to or
// end on the triangle are among the cases.
TEST(NarrowPhase, RoundAgainstTriangleMatchesASearchAlongTheAxis) {
    Shapes shapes(11);
    for (int i = 0; i < 2000; ++i) {
        SCOPED_TRACE(i);
        const dvec3 a = shapes.Point(1.0), b = shapes.Point(1.0), c = shapes.Point(1.0);
        const Core tri = Core::Triangle(a, b, c);
        const dvec3 normal = glm::cross(b - a, c - a);
        Core round = shapes.Mover(shapes.Point(1.5));
        switch (i % 4) {
            case 1:  // through the face
                round = Core::Segment((a + b + c) / 3.0 + shapes.Unit() * 0.8,
                                      (a + b + c) / 3.0 - shapes.Unit() * 0.8, 0.3);
                break;
            case 2:  // parallel to the face, off it
                round = Core::Segment(a + normal * 0.5, b + normal * 0.5, 0.3);
                break;
            case 3:  // ending on an edge
                round = Core::Segment((a + b) * 0.5, (a + b) * 0.5 + shapes.Unit(), 0.3);
                break;
        }
        const dvec3 p0 = round.p[0];
        const dvec3 p1 = round.kind == Core::Kind::Segment ? round.p[1] : round.p[0];
        auto at = [&](double s) {
            const dvec3 p = p0 + (p1 - p0) * s;
            return glm::length(ClosestPointOnCore(tri, p) - p);
        };
        double lo = 0.0, hi = 1.0;
        for (int k = 0; k < 200; ++k) {
            const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
            if (at(m1) < at(m2)) {
                hi = m2;
            } else {
                lo = m1;
            }
        }
        const double expected = std::min({at(0.0), at(1.0), at((lo + hi) * 0.5)});

        const Closest fast = CoreDistance(round, tri);
        if (expected < 1e-9) {
            EXPECT_TRUE(fast.intersect) << expected;
            continue;
        }
        ASSERT_FALSE(fast.intersect) << expected;
        EXPECT_NEAR(fast.distance, expected, 1e-9);
        EXPECT_NEAR(glm::length(fast.onA - fast.onB), fast.distance, 1e-9);
        const Closest swapped = CoreDistance(tri, round);
        EXPECT_NEAR(swapped.distance, fast.distance, 1e-12);
        EXPECT_NEAR(glm::length(swapped.onA - fast.onB), 0.0, 1e-12);
        // A stop distance short of the gap is reported as beyond it.
        EXPECT_TRUE(CoreDistance(round, tri, fast.distance * 0.5).beyond);
    }
}

TEST(NarrowPhase, PenetrationIsTheShortestWayOut) {
    Shapes shapes(11);
    int overlapping = 0;
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(i);
        const Core a = shapes.Any(shapes.Point(0.5));
        const Core b = shapes.Any(dvec3(0.0));
        dvec3 dir;
        double depth;
        const bool got = Penetration(a, b, dir, depth);
        ASSERT_EQ(got, Overlaps(a, b));
        if (!got) continue;
        ++overlapping;
        Core out = a;
        out.Translate(dir * (depth + 2e-4));
        EXPECT_FALSE(Overlaps(out, b));
        // Short of the full push they still overlap: no needless distance.
        Core shy = a;
        shy.Translate(dir * (depth - 2e-3));
        if (depth > 3e-3) {
            EXPECT_TRUE(Overlaps(shy, b));
        }
    }
    EXPECT_GT(overlapping, 200);
}

TEST(NarrowPhase, RaysAgreeWithDistances) {
    Shapes shapes(3);
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        const Core c = shapes.Any(dvec3(0.0));
        const dvec3 origin = shapes.Unit() * 3.0;
        const dvec3 dir = glm::normalize(shapes.Point(0.7) - origin);
        double t;
        dvec3 n;
        if (!RayCore(c, origin, dir, 10.0, t, n)) {
            // A miss: the whole ray stays clear (triangles are thin, so they are skipped).
            if (c.kind == Core::Kind::Triangle) continue;
            for (int k = 0; k <= 100; ++k)
                EXPECT_GT(Gap(Core::Point(origin + dir * (k * 0.1), 0.0), c), -1e-9);
            continue;
        }
        EXPECT_NEAR(Gap(Core::Point(origin + dir * t, 0.0), c), 0.0, 1e-6);
        EXPECT_LE(glm::dot(n, dir), 1e-9);
        // Starting just inside a solid core, the ray misses it.
        if (c.kind != Core::Kind::Triangle && t > 1e-3) {
            EXPECT_FALSE(RayCore(c, origin + dir * (t + 1e-3), dir, 10.0, t, n));
        }
    }
}

}  // namespace
}  // namespace engine::physics_detail
