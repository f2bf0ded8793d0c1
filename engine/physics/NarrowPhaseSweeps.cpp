#include "engine/physics/NarrowPhaseDetail.h"

// Casting one core along a straight path until it touches another: rounded pairs
// as a ray against the grown shape, everything else by conservative advancement.

namespace engine::physics_detail {
namespace {

// Sphere or capsule against sphere or capsule where one side is a point: a ray
// against the other side grown by both radii.
bool IsRoundPair(const Core& a, const Core& b) {
    const bool aRound = a.kind == Core::Kind::Point || a.kind == Core::Kind::Segment;
    const bool bRound = b.kind == Core::Kind::Point || b.kind == Core::Kind::Segment;
    return aRound && bRound && (a.kind == Core::Kind::Point || b.kind == Core::Kind::Point);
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
// `start` is the distance between the shapes where `moving` stands, which the cast
// has just found.
bool SinksWithin(const Core& moving, const dvec3& dir, double maxDistance, const Core& target,
                 const Closest& start, double gap, double closing, bool whenUnsure) {
    const double reach = moving.radius + target.radius - kContactTolerance - kSinkSlack;
    if (reach <= 0.0) {
        if (whenUnsure) return true;
        return closing > 0.0 && closing * maxDistance > kContactTolerance + gap;
    }
    Core a = moving;
    double t = 0.0;
    for (int iter = 0; iter < 64; ++iter) {
        const Closest c = iter == 0 ? start : CoreDistance(a, target);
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
                        const Core& target, SweepHit& hit, double lookAhead) {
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
                    ? RaySphere(still.p[0], reach, origin, rayDir, lookAhead, sinkAt, sinkNormal)
                    : RayCapsule(still.p[0], still.p[1], reach, origin, rayDir, lookAhead, sinkAt,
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

SweepOutcome Sweep(const Core& moving, const dvec3& dir, double maxDistance, const Core& target,
                   SweepHit& hit, double lookAhead) {
    lookAhead = std::max(lookAhead, maxDistance);
    if (IsRoundPair(moving, target))
        return SweepRound(moving, dir, maxDistance, target, hit, lookAhead);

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
                iter == 0 ? SinksWithin(moving, dir, lookAhead, target, c, gap, closing, false)
                          : SinksWithin(a, dir, kInfinity, target, c, gap, closing, true);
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

}  // namespace engine::physics_detail
