/*
 * Answers scene queries: rays, swept spheres and capsules, overlaps, and penetration or closest
 * point for given poses. The public methods check their float input, build a double-precision Core
 * and pass it to Cast, CastPair or Overlap. Those sync the world first, walk its broadphase, drop
 * entries the Filter refuses and test the rest exactly. Hits stay as Found records while they are
 * compared and sorted, and become RaycastHit only at the end. Settings, layer rules and stepping
 * are handed straight to World, and a reset hook restores the settings.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {

ROLVEX_REFLECT_ENUM(QueryTriggerInteraction, UseGlobal, Ignore, Collide);

using namespace physics_detail;

Rigidbody* RaycastHit::rigidbody() const {
    const Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

// A hit on a collider that belongs to a body reports the body's transform, even when the collider
// sits on another object. Without a body it falls back to the collider's own, and to null when the
// collider handle yields nothing.
Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    const Collider* c = collider.get();
    return c ? c->transform() : nullptr;
}

namespace {

struct Filter {
    int mask;
    bool triggers;
    const Collider* ignore = nullptr;
    // Read once when the filter is made, so a walk over many entries passes the same epoch to
    // Layer without fetching it again. MakeFilter leaves it out of its braces, which fill the
    // members in order, so a new member has to go after ignore or be added there too.
    uint64_t layerEpoch = GameObject::LayerEpoch();

    bool Accepts(const ColliderEntry& e) const {
        if (e.collider == ignore) return false;
        // One bit per layer: mask 9 has bits 0 and 3 set and so lets through layers 0 and 3. The
        // layer has to lie within 0 to 31 for the shift.
        if ((mask & (1 << e.Layer(layerEpoch))) == 0) return false;
        return triggers || !e.trigger;
    }
};

// UseGlobal is resolved here, once per query, from the current queriesHitTriggers. Collide lets
// triggers through whatever that setting says, and Ignore keeps them out.
Filter MakeFilter(int layerMask, QueryTriggerInteraction triggers,
                  const Collider* ignore = nullptr) {
    const bool hit =
        triggers == QueryTriggerInteraction::Collide ||
        (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    return {layerMask, hit, ignore};
}

// A negative radius counts as its absolute value, so -0.5 gives the same sphere as 0.5. Capsule
// does the same.
Core Sphere(const Vector3& centre, float radius) {
    return Core::Point(ToD(centre), std::abs(static_cast<double>(radius)));
}

Core Capsule(const Vector3& a, const Vector3& b, float radius) {
    return Core::Segment(ToD(a), ToD(b), std::abs(static_cast<double>(radius)));
}

bool UnitDirection(const Vector3& direction, dvec3& unit) {
    const dvec3 d = ToD(direction);
    const double length = glm::length(d);
    // Written as a negated comparison so that a NaN length fails as well. Zero, tiny and infinite
    // directions are refused too, and casts with them find nothing.
    if (!(length > 1e-12) || !std::isfinite(length)) return false;
    unit = d / length;
    return true;
}

// How far along the path anything can be: the distance asked for, or where the
// path leaves the box around every collider.
bool Reach(const dvec3& origin, const dvec3& dir, const dvec3& half, float maxDistance,
           double& reach) {
    // Refuses negative distances and NaN in one test, since NaN compares false. Infinity passes
    // and is handled below.
    if (!(maxDistance >= 0.0f)) return false;
    if (std::isfinite(maxDistance)) {
        reach = maxDistance;
        return true;
    }
    dvec3 lo, hi;
    World::Get().WorldBox(lo, hi);
    // The path is that of the shape's centre, so the box grows by the half extents: a shape can
    // touch a collider while its centre is still outside. The extra unit leaves a margin and gives
    // a flat or empty-sided box some thickness. With colliders from -10 to 10 and a half extent of
    // 0.5, the path is followed up to 11.5.
    lo -= half + dvec3(1.0);
    hi += half + dvec3(1.0);
    double tMin = 0.0;
    double tMax = kInfinity;
    if (!SlabRange(origin, dir, lo, hi, tMin, tMax)) return false;
    reach = tMax;
    return true;
}

// Refers to an entry owned by the world, so it is good only within the query that found it. The
// thread-local lists keep their storage between calls, which is why they are cleared before use.
struct Found {
    const ColliderEntry* entry;
    GeometryHit hit;
};

bool Nearer(const Found& x, const Found& y) {
    // The id settles equal distances, so the order of results doesn't depend on the order in which
    // the broadphase visits colliders.
    if (x.hit.distance != y.hit.distance) return x.hit.distance < y.hit.distance;
    return x.entry->id < y.entry->id;
}

// The `keep` nearest distances seen so far, for lists of hits that keep only that
// many: nothing farther than the last of them can make it into the list.
class NearestDistances {
public:
    /// Longer lists aren't tracked: their casts search as far as asked.
    explicit NearestDistances(size_t keep) : keep_(keep <= kMax ? keep : 0) {}
    void Add(double d) {
        if (keep_ == 0) return;
        // Insertion into an ascending list. With keep_ = 3 and 1, 4, 6 stored, adding 2 starts at
        // the last slot, drops the 6, moves the 4 up and leaves 1, 2, 4. While the list isn't
        // full, i starts at the first free slot instead, so nothing is dropped.
        size_t i = std::min(count_, keep_ - 1);
        if (count_ == keep_ && d >= best_[i]) return;
        for (; i > 0 && best_[i - 1] > d; --i)
            best_[i] = best_[i - 1];
        best_[i] = d;
        count_ = std::min(count_ + 1, keep_);
    }
    /// How far a hit may be and still count.
    double Within(double limit) const {
        // Until the list is full any hit can still make it in, so the limit stays as given. A
        // keep_ of 0 means no tracking and always returns the limit.
        return count_ == keep_ && keep_ > 0 ? std::min(limit, best_[keep_ - 1]) : limit;
    }

private:
    static constexpr size_t kMax = 16;
    size_t keep_;
    size_t count_ = 0;
    double best_[kMax] = {};
};

// A ray (shape == nullptr) or a shape swept along dir: the nearest hit, or every
// collider's first hit (all != nullptr) of which only the `keep` nearest matter.
// Hits beyond keepWithin are dropped without being searched for.
bool Cast(const Core* shape, const dvec3& origin, const Vector3& direction, float maxDistance,
          const Filter& filter, Found* nearest, std::vector<Found>* all,
          size_t keep = std::numeric_limits<size_t>::max(), double keepWithin = kInfinity) {
    World& world = World::Get();
    // Has to come before Reach, which reads the world's box for endless casts, and before the
    // walk.
    world.Sync();
    dvec3 dir;
    if (!UnitDirection(direction, dir)) return false;
    dvec3 centre = origin;
    dvec3 half(0.0);
    if (shape) {
        dvec3 lo, hi;
        shape->Extent(lo, hi);
        // For a shape the centre of its bounding box replaces the origin, because the walk sweeps
        // that box. A ray keeps its origin and a box of zero size.
        centre = (lo + hi) * 0.5;
        half = (hi - lo) * 0.5;
    }
    double reach;
    if (!Reach(centre, dir, half, maxDistance, reach)) return false;
    // An endless cast stays endless for the exact tests; reach then only ends the broadphase walk.
    const double limit = std::isfinite(maxDistance) ? reach : kInfinity;

    bool any = false;
    Found best{nullptr, {}};
    NearestDistances nearestAll(all ? keep : 0);
    world.VisitSwept(
        centre, centre + dir * std::min(reach, keepWithin), half, [&](ColliderEntry& e) {
            if (!filter.Accepts(e)) return;
            GeometryHit h;
            // A shape that starts touching a surface looks as far as the whole cast for
            // sinking into it, however short the search for hits has become.
            const double look = (!all && nearest && any) ? best.hit.distance : limit;
            // within is how far a hit may lie, look how far a touching shape is checked for
            // sinking in. For a cast of 100 into a buffer of two that already holds hits at 3 and
            // 5, within is 5 while look stays 100. Shrinking look as well would make the result
            // for a touching collider depend on what was visited before it.
            double within = std::min(look, keepWithin);
            if (all) within = nearestAll.Within(within);
            // StartOverlap isn't Hit, so a collider that the shape already overlaps at the start
            // is left out of the results.
            const bool hit = shape ? SweepGeometry(e.geometry, *shape, dir, within, h, nullptr,
                                                   look) == SweepOutcome::Hit
                                   : RaycastGeometry(e.geometry, origin, dir, within, h);
            if (!hit) return;
            const Found f{&e, h};
            if (all) {
                all->push_back(f);
                nearestAll.Add(h.distance);
            }
            // Compared again although the search was shortened to the best distance, because a hit
            // at exactly that distance is decided by id.
            if (!any || Nearer(f, best)) best = f;
            any = true;
        });
    if (nearest && any) *nearest = best;
    return any;
}

bool CastOne(const Core* shape, const dvec3& origin, const Vector3& direction, float maxDistance,
             int layerMask, QueryTriggerInteraction triggers, RaycastHit* hitInfo) {
    Found f{nullptr, {}};
    if (!Cast(shape, origin, direction, maxDistance, MakeFilter(layerMask, triggers), &f,
              nullptr)) {
        // A miss clears the caller's struct, so no earlier hit can be read from it.
        if (hitInfo) *hitInfo = RaycastHit();
        return false;
    }
    if (hitInfo) *hitInfo = MakeHit(f.entry->collider, f.hit);
    return true;
}

std::vector<RaycastHit> CastAll(const Core* shape, const dvec3& origin, const Vector3& direction,
                                float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers) {
    std::vector<Found> found;
    // No keep count is passed, so NearestDistances tracks nothing and each accepted collider is
    // searched over the full distance.
    Cast(shape, origin, direction, maxDistance, MakeFilter(layerMask, triggers), nullptr, &found);
    std::sort(found.begin(), found.end(), Nearer);
    std::vector<RaycastHit> out;
    out.reserve(found.size());
    for (const Found& f : found)
        out.push_back(MakeHit(f.entry->collider, f.hit));
    return out;
}

// The nearest of `found` into `results`; returns how many.
int WriteNearest(std::vector<Found>& found, std::span<RaycastHit> results) {
    const size_t n = std::min(found.size(), results.size());
    // Sorts just the part that is returned. found can be longer than results, since hits were
    // added before nearer ones turned up: with five found and room for two, the two nearest are
    // written in order and the count is 2. Slots past the count keep their old contents.
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(),
                      Nearer);
    for (size_t i = 0; i < n; ++i)
        results[i] = MakeHit(found[i].entry->collider, found[i].hit);
    return static_cast<int>(n);
}

int CastInto(const Core* shape, const dvec3& origin, const Vector3& direction,
             std::span<RaycastHit> results, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers, const Collider* ignore = nullptr,
             double keepWithin = kInfinity) {
    if (results.empty()) return 0;
    // Reused by the calls on one thread to save allocations, so a call has to be done with the
    // list before another one starts on the same thread.
    thread_local std::vector<Found> found;
    found.clear();
    Cast(shape, origin, direction, maxDistance, MakeFilter(layerMask, triggers, ignore), nullptr,
         &found, results.size(), keepWithin);
    return WriteNearest(found, results);
}

// One capsule or sphere at two radii along one path: one walk through the broadphase
// with the larger one's box, each collider met tested at both radii.
CapsuleSweepCounts CastPair(const CapsuleSweep& q, std::span<RaycastHit> hits,
                            std::span<RaycastHit> grownHits) {
    CapsuleSweepCounts counts;
    World& world = World::Get();
    world.Sync();
    dvec3 dir;
    if (!UnitDirection(q.direction, dir)) return counts;
    // In sphere mode point2 isn't read, so callers may leave it unset.
    auto shape = [&q](float radius) {
        return q.sphere ? Sphere(q.point1, radius) : Capsule(q.point1, q.point2, radius);
    };
    const Core small = shape(q.radius);
    const Core grown = shape(q.grownRadius);
    dvec3 lo, hi;
    (grown.radius >= small.radius ? grown : small).Extent(lo, hi);
    // Both shapes share the same axis, so the box of the one with the larger radius covers the
    // other, and its centre serves for both.
    const dvec3 centre = (lo + hi) * 0.5;
    const dvec3 half = (hi - lo) * 0.5;
    double reach, grownReach;
    // Both distances have to be usable: a negative or NaN value in either one leaves both counts
    // at their defaults.
    if (!Reach(centre, dir, half, q.maxDistance, reach) ||
        !Reach(centre, dir, half, q.grownMaxDistance, grownReach))
        return counts;
    const double limit = std::isfinite(q.maxDistance) ? reach : kInfinity;
    const double grownLimit = std::isfinite(q.grownMaxDistance) ? grownReach : kInfinity;

    const Filter filter = MakeFilter(q.layerMask, q.triggers, q.ignore);
    thread_local std::vector<Found> smallFound;
    thread_local std::vector<Found> grownFound;
    smallFound.clear();
    grownFound.clear();
    NearestDistances smallNearest(hits.size());
    NearestDistances grownNearest(grownHits.size());
    bool startsInside = false;
    // keepWithin caps both searches, and the walk goes only as far as the longer one needs. With
    // reaches of 5 and 8 and a keepWithin of 3, both searches and the walk end at 3.
    const double keep = std::min(limit, static_cast<double>(q.keepWithin));
    const double grownKeep = std::min(grownLimit, static_cast<double>(q.keepWithin));
    const double walk = std::min(std::max(reach, grownReach), std::max(keep, grownKeep));
    // Where the grown capsule is more than the contact tolerance larger, the small one
    // can meet nothing the grown one passed by: touching it would sink the grown one
    // into it earlier.
    const bool nested = grown.radius - small.radius > 2 * kContactTolerance;
    world.VisitSwept(centre, centre + dir * walk, half, [&](ColliderEntry& e) {
        if (!filter.Accepts(e)) return;
        GeometryHit h;
        bool passedBy = false;
        // The grown shape goes first because its outcome can spare the small one's test. With no
        // room for grown hits it isn't tested at all, so passedBy and startsInside stay false.
        if (!grownHits.empty()) {
            const double within = grownNearest.Within(grownKeep);
            bool inside = false;
            const SweepOutcome outcome =
                SweepGeometry(e.geometry, grown, dir, within, h, &inside, grownLimit);
            startsInside = startsInside || inside;
            if (outcome == SweepOutcome::Hit) {
                grownFound.push_back({&e, h});
                grownNearest.Add(h.distance);
            }
            // The grown miss speaks for the small shape only if it was searched at least as far.
            // If the grown search ended at 2 and the small one still runs to 5, the stretch
            // between is unknown and the small shape gets its own test.
            passedBy = nested && outcome == SweepOutcome::Miss && !inside &&
                       within >= smallNearest.Within(keep);
        }
        if (!hits.empty() && !passedBy &&
            SweepGeometry(e.geometry, small, dir, smallNearest.Within(keep), h, nullptr, limit) ==
                SweepOutcome::Hit) {
            smallFound.push_back({&e, h});
            smallNearest.Add(h.distance);
        }
    });
    counts.hits = WriteNearest(smallFound, hits);
    counts.grownHits = WriteNearest(grownFound, grownHits);
    // Set by any accepted collider that the grown shape started inside, even when no hit was
    // recorded for it.
    counts.grownStartsInside = startsInside;
    return counts;
}

// Colliders overlapping the shape, in creation order; stops at the first when
// `firstOnly`.
void Overlap(const Core& shape, const Filter& filter, bool firstOnly,
             std::vector<const ColliderEntry*>& out) {
    World& world = World::Get();
    world.Sync();
    dvec3 lo, hi;
    shape.Extent(lo, hi);
    // Widens the broadphase box slightly so that rounding at its border doesn't lose a candidate.
    // OverlapGeometry still decides with the shape itself.
    const dvec3 pad(1e-4);
    world.VisitBox(lo - pad, hi + pad, [&](ColliderEntry& e) {
        // The walk itself isn't ended here; the remaining entries are just passed over cheaply.
        // The one kept is the first visited, not the lowest id, and out has to be empty on entry
        // or nothing would be tested.
        if (firstOnly && !out.empty()) return;
        if (!filter.Accepts(e) || !OverlapGeometry(e.geometry, shape)) return;
        out.push_back(&e);
    });
    std::sort(out.begin(), out.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
}

std::vector<Ref<Collider>> OverlapList(const Core& shape, int layerMask,
                                       QueryTriggerInteraction triggers) {
    std::vector<const ColliderEntry*> found;
    Overlap(shape, MakeFilter(layerMask, triggers), false, found);
    std::vector<Ref<Collider>> out;
    out.reserve(found.size());
    for (const ColliderEntry* e : found)
        out.emplace_back(e->collider);
    return out;
}

int OverlapInto(const Core& shape, std::span<Ref<Collider>> results, int layerMask,
                QueryTriggerInteraction triggers, const Collider* ignore = nullptr) {
    if (results.empty()) return 0;
    thread_local std::vector<const ColliderEntry*> found;
    found.clear();
    Overlap(shape, MakeFilter(layerMask, triggers, ignore), false, found);
    // Overlaps are all gathered and sorted before the cut, so a short buffer gets those with the
    // lowest ids rather than the first ones visited. The return value is the number written, not
    // the number found.
    const size_t n = std::min(found.size(), results.size());
    for (size_t i = 0; i < n; ++i)
        results[i] = found[i]->collider;
    return static_cast<int>(n);
}

bool OverlapAny(const Core& shape, int layerMask, QueryTriggerInteraction triggers) {
    thread_local std::vector<const ColliderEntry*> found;
    found.clear();
    Overlap(shape, MakeFilter(layerMask, triggers), true, found);
    return !found.empty();
}

Core Box(const Vector3& centre, const Vector3& halfExtents, const Quaternion& orientation) {
    // The columns of the rotation matrix serve as the box axes. The quaternion is normalised first
    // so that they come out at unit length, and negative half extents count as positive ones.
    const dmat3 r = RotationBasis(Quaternion::Normalize(orientation));
    const dvec3 axes[3] = {r[0], r[1], r[2]};
    return Core::Box(ToD(centre), axes, glm::abs(ToD(halfExtents)));
}

// Covers the different shapes with one test: spheres pass their centre twice, and boxes pass the
// half extents as b with a radius of 0. Directions and distances are left to UnitDirection and
// Reach.
bool ValidShape(const Vector3& a, const Vector3& b, float radius) {
    return Finite(a) && Finite(b) && std::isfinite(radius);
}

}  // namespace

RaycastHit physics_detail::MakeHit(Collider* collider, const GeometryHit& h) {
    RaycastHit r;
    r.point = ToF(h.point);
    // The conversion to float comes last, after hits were compared as doubles, so two distances
    // that round to the same float are still in the right order.
    r.normal = ToF(glm::normalize(h.normal));
    r.distance = static_cast<float>(h.distance);
    r.triangleIndex = h.triangleIndex;
    r.collider = collider;
    return r;
}

// ---- settings ----------------------------------------------------------------------

void Physics::ResetSettings() {
    World::Get().ResetSettings();
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    World::Get().IgnoreLayers(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return World::Get().LayersIgnored(layer1, layer2);
}

void Physics::IgnoreCollision(Collider* collider1, Collider* collider2, bool ignore) {
    if (!collider1 || !collider2) return;
    World::Get().IgnorePair(*collider1, *collider2, ignore);
}

bool Physics::GetIgnoreCollision(Collider* collider1, Collider* collider2) {
    if (!collider1 || !collider2) return false;
    // Pairs are looked up by instance id; a null on either side was answered with false above.
    return World::Get().PairIgnored(collider1->GetInstanceID(), collider2->GetInstanceID());
}

void Physics::SyncTransforms() {
    World::Get().Sync();
}

void Physics::Simulate(float step) {
    World::Get().Step(step);
}

// ---- rays --------------------------------------------------------------------------

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    if (!Finite(origin)) return false;
    // A null shape makes the cast a ray, and the null hit pointer says that only the yes or no is
    // wanted.
    return CastOne(nullptr, ToD(origin), direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                      float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // Cleared before the origin check, because that return never gets to CastOne, which clears it
    // on a miss.
    hitInfo = RaycastHit();
    if (!Finite(origin)) return false;
    return CastOne(nullptr, ToD(origin), direction, maxDistance, layerMask, triggers, &hitInfo);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hitInfo, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    if (!Finite(origin)) return {};
    return CastAll(nullptr, ToD(origin), direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction,
                             std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
    if (!Finite(origin)) return 0;
    return CastInto(nullptr, ToD(origin), direction, results, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction,
                             std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers, const Collider* ignore) {
    if (!Finite(origin)) return 0;
    return CastInto(nullptr, ToD(origin), direction, results, maxDistance, layerMask, triggers,
                    ignore);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance,
                             int layerMask, QueryTriggerInteraction triggers) {
    return RaycastNonAlloc(ray.origin, ray.direction, results, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask,
                       QueryTriggerInteraction triggers) {
    // The difference serves as direction and its length as the distance, so a line from the origin
    // to (3, 4, 0) is a cast of 5. Equal end points give no direction, and the result is false.
    const Vector3 d = end - start;
    return Raycast(start, d, d.magnitude(), layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo, int layerMask,
                       QueryTriggerInteraction triggers) {
    const Vector3 d = end - start;
    return Raycast(start, d, hitInfo, d.magnitude(), layerMask, triggers);
}

// ---- sphere casts ------------------------------------------------------------------

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hitInfo, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    hitInfo = RaycastHit();
    if (!ValidShape(origin, origin, radius)) return false;
    const Core s = Sphere(origin, radius);
    // With a shape given, Cast works from the shape's own box, so the origin passed here has no
    // effect on the result.
    return CastOne(&s, s.p[0], direction, maxDistance, layerMask, triggers, &hitInfo);
}

bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    if (!ValidShape(ray.origin, ray.origin, radius)) return false;
    const Core s = Sphere(ray.origin, radius);
    return CastOne(&s, s.p[0], ray.direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers) {
    return SphereCast(ray.origin, radius, ray.direction, hitInfo, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius,
                                               const Vector3& direction, float maxDistance,
                                               int layerMask, QueryTriggerInteraction triggers) {
    if (!ValidShape(origin, origin, radius)) return {};
    const Core s = Sphere(origin, radius);
    return CastAll(&s, s.p[0], direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance,
                                               int layerMask, QueryTriggerInteraction triggers) {
    return SphereCastAll(ray.origin, radius, ray.direction, maxDistance, layerMask, triggers);
}

int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                std::span<RaycastHit> results, float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers) {
    if (!ValidShape(origin, origin, radius)) return 0;
    const Core s = Sphere(origin, radius);
    return CastInto(&s, s.p[0], direction, results, maxDistance, layerMask, triggers);
}

int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                std::span<RaycastHit> results, float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers, const Collider* ignore,
                                float keepWithin) {
    // A NaN keepWithin would drop out of the std::min calls in Cast as though no limit had been
    // set, so it is refused here. Infinity is fine and means no limit.
    if (!ValidShape(origin, origin, radius) || std::isnan(keepWithin)) return 0;
    const Core s = Sphere(origin, radius);
    return CastInto(&s, s.p[0], direction, results, maxDistance, layerMask, triggers, ignore,
                    keepWithin);
}

int Physics::SphereCastNonAlloc(const Ray& ray, float radius, std::span<RaycastHit> results,
                                float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers) {
    return SphereCastNonAlloc(ray.origin, radius, ray.direction, results, maxDistance, layerMask,
                              triggers);
}

// ---- capsule casts -----------------------------------------------------------------

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                          const Vector3& direction, float maxDistance, int layerMask,
                          QueryTriggerInteraction triggers) {
    if (!ValidShape(point1, point2, radius)) return false;
    const Core s = Capsule(point1, point2, radius);
    return CastOne(&s, s.p[0], direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                          const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                          int layerMask, QueryTriggerInteraction triggers) {
    hitInfo = RaycastHit();
    if (!ValidShape(point1, point2, radius)) return false;
    const Core s = Capsule(point1, point2, radius);
    return CastOne(&s, s.p[0], direction, maxDistance, layerMask, triggers, &hitInfo);
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const Vector3& point1, const Vector3& point2,
                                                float radius, const Vector3& direction,
                                                float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers) {
    if (!ValidShape(point1, point2, radius)) return {};
    const Core s = Capsule(point1, point2, radius);
    return CastAll(&s, s.p[0], direction, maxDistance, layerMask, triggers);
}

int Physics::CapsuleCastNonAlloc(const Vector3& point1, const Vector3& point2, float radius,
                                 const Vector3& direction, std::span<RaycastHit> results,
                                 float maxDistance, int layerMask,
                                 QueryTriggerInteraction triggers) {
    if (!ValidShape(point1, point2, radius)) return 0;
    const Core s = Capsule(point1, point2, radius);
    return CastInto(&s, s.p[0], direction, results, maxDistance, layerMask, triggers);
}

CapsuleSweepCounts Physics::CapsuleCastNonAlloc(const CapsuleSweep& sweep,
                                                std::span<RaycastHit> hits,
                                                std::span<RaycastHit> grownHits) {
    // A sphere sweep checks point1 in both places, so an unset point2 can't make it fail. The two
    // maximum distances aren't checked here, as Reach refuses the bad ones.
    if (!ValidShape(sweep.point1, sweep.sphere ? sweep.point1 : sweep.point2, sweep.radius) ||
        !std::isfinite(sweep.grownRadius) || !Finite(sweep.direction) ||
        std::isnan(sweep.keepWithin))
        return {};
    return CastPair(sweep, hits, grownHits);
}

// ---- overlaps ----------------------------------------------------------------------

std::vector<Ref<Collider>> Physics::OverlapSphere(const Vector3& position, float radius,
                                                  int layerMask, QueryTriggerInteraction triggers) {
    if (!ValidShape(position, position, radius)) return {};
    return OverlapList(Sphere(position, radius), layerMask, triggers);
}

int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius,
                                   std::span<Ref<Collider>> results, int layerMask,
                                   QueryTriggerInteraction triggers) {
    if (!ValidShape(position, position, radius)) return 0;
    return OverlapInto(Sphere(position, radius), results, layerMask, triggers);
}

std::vector<Ref<Collider>> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                                   float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    if (!ValidShape(point0, point1, radius)) return {};
    return OverlapList(Capsule(point0, point1, radius), layerMask, triggers);
}

int Physics::OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                    std::span<Ref<Collider>> results, int layerMask,
                                    QueryTriggerInteraction triggers) {
    if (!ValidShape(point0, point1, radius)) return 0;
    return OverlapInto(Capsule(point0, point1, radius), results, layerMask, triggers);
}

int Physics::OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                    std::span<Ref<Collider>> results, int layerMask,
                                    QueryTriggerInteraction triggers, const Collider* ignore) {
    if (!ValidShape(point0, point1, radius)) return 0;
    return OverlapInto(Capsule(point0, point1, radius), results, layerMask, triggers, ignore);
}

std::vector<Ref<Collider>> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                               const Quaternion& orientation, int layerMask,
                                               QueryTriggerInteraction triggers) {
    // The half extents take the place of the second point, so a NaN or infinite size is refused
    // along with a bad centre.
    if (!ValidShape(center, halfExtents, 0.0f)) return {};
    return OverlapList(Box(center, halfExtents, orientation), layerMask, triggers);
}

int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents,
                                std::span<Ref<Collider>> results, const Quaternion& orientation,
                                int layerMask, QueryTriggerInteraction triggers) {
    if (!ValidShape(center, halfExtents, 0.0f)) return 0;
    return OverlapInto(Box(center, halfExtents, orientation), results, layerMask, triggers);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask,
                          QueryTriggerInteraction triggers) {
    if (!ValidShape(position, position, radius)) return false;
    return OverlapAny(Sphere(position, radius), layerMask, triggers);
}

bool Physics::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                           QueryTriggerInteraction triggers) {
    if (!ValidShape(start, end, radius)) return false;
    return OverlapAny(Capsule(start, end, radius), layerMask, triggers);
}

bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction triggers) {
    if (!ValidShape(center, halfExtents, 0.0f)) return false;
    return OverlapAny(Box(center, halfExtents, orientation), layerMask, triggers);
}

// ---- pairs -------------------------------------------------------------------------

bool Physics::ComputePenetration(Collider* colliderA, const Vector3& positionA,
                                 const Quaternion& rotationA, Collider* colliderB,
                                 const Vector3& positionB, const Quaternion& rotationB,
                                 Vector3& direction, float& distance) {
    direction = Vector3::zero;
    distance = 0.0f;
    if (!colliderA || !colliderB || !Finite(positionA) || !Finite(positionB)) return false;
    ColliderGeometry a;
    ColliderGeometry b;
    // The poses come from the arguments, so the pair can be tested where the colliders don't
    // stand. The scale has no argument and is read from each collider's transform.
    colliderA->BuildGeometry(positionA, Quaternion::Normalize(rotationA),
                             colliderA->transform()->lossyScale(), a);
    colliderB->BuildGeometry(positionB, Quaternion::Normalize(rotationB),
                             colliderB->transform()->lossyScale(), b);
    dvec3 dir;
    double depth;
    // dir and depth are locals, so on failure the caller keeps the zeros set at the top.
    if (!SeparateGeometries(a, b, dir, depth)) return false;
    direction = ToF(dir);
    distance = static_cast<float>(depth);
    return true;
}

Vector3 Physics::ClosestPoint(const Vector3& point, Collider* collider, const Vector3& position,
                              const Quaternion& rotation) {
    if (!collider) return point;
    ColliderGeometry g;
    collider->BuildGeometry(position, Quaternion::Normalize(rotation),
                            collider->transform()->lossyScale(), g);
    // A null collider and one without geometry both give the query point back unchanged, which
    // callers can't tell from a closest point equal to it.
    if (g.empty()) return point;
    return ToF(ClosestPointOnGeometry(g, ToD(point)));
}

namespace {
// Exists for its initialiser, which registers the hook during static initialisation. Nothing reads
// the value, hence the attribute.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("Physics", [] { Physics::ResetSettings(); });
}  // namespace

}  // namespace engine
