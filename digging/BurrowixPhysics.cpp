/*
 * Finds what a ray meets on dug terrain by repeating the engine's cast whenever the ray strikes
 * terrain inside a hole trigger. Every public cast ends in the RaycastNonAlloc that takes
 * maxCount; the others differ in the limit they pass and in how they hand back the hits. That one
 * sorts the engine's hits, keeps those that are not hole triggers, and starts again behind the
 * first terrain point that lies in a hole. All casts work in one set of static buffers, so the
 * wrappers copy their results out before returning.
 */
#include "digging/BurrowixPhysics.h"

#include <algorithm>
#include <array>

#include "digging/TerrainCutter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TerrainCollider.h"

using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector3;

namespace {

constexpr int kAllHits = 10000;
// A pass through a hole starts this far behind the terrain point.
constexpr float kHoleStep = 0.01f;
// Squared distance under which a hit counts as right behind a hole's terrain point.
constexpr float kNextToSquared = 0.011f;

// The lists have separate jobs: the hole test fills overlap while the main loop is still walking
// hits, and auxiliary receives results while hits is being read. Merging any two of them would
// overwrite data in use.
struct Buffers {
    std::array<engine::Ref<engine::Collider>, 32> overlap;
    std::vector<RaycastHit> hits;
    std::vector<RaycastHit> auxiliary;
    std::array<RaycastHit, 20> small;
    std::array<RaycastHit, 1000> big;
    Buffers() {
        hits.reserve(128);
        auxiliary.reserve(128);
    }
};

Buffers& Shared() {
    static Buffers buffers;
    return buffers;
}

// Both conditions are needed: a trigger without the hole component is an ordinary hit, and a null
// collider counts as no hole.
bool IsHoleTrigger(const engine::Collider* collider) {
    return collider && collider->isTrigger() &&
           collider->GetComponent<TerrainColliderHoleComponent>() != nullptr;
}

/// The gathering into the shared result list, cleared first.
std::vector<RaycastHit>& GatherShared(int maxCount, const Vector3& origin, const Vector3& direction,
                                      float maxDistance, int layerMask,
                                      QueryTriggerInteraction triggers) {
    // The returned reference is to this shared list, so a caller must read or copy it before
    // casting again.
    std::vector<RaycastHit>& results = Shared().auxiliary;
    results.clear();
    BurrowixPhysics::RaycastNonAlloc(maxCount, origin, direction, results, maxDistance, layerMask,
                                     triggers);
    return results;
}

}  // namespace

int HitComparer::Compare(const RaycastHit& x, const RaycastHit& y) const {
    // Equal distances give 0, so neither hit sorts before the other, as std::sort requires of its
    // comparer.
    return x.distance < y.distance ? -1 : x.distance > y.distance ? 1 : 0;
}

void BurrowixPhysics::RaycastNonAlloc(int maxCount, const Vector3& origin, const Vector3& direction,
                                      std::vector<RaycastHit>& results, float maxDistance,
                                      int layerMask, QueryTriggerInteraction triggers) {
    Buffers& b = Shared();
    // With unit length, kHoleStep and the distances subtracted from reach are in the same world
    // units whatever length the caller's direction has.
    const Vector3 dir = direction.normalized();
    // A negative count becomes 0 here; cast straight to size_t it would turn into a huge limit.
    // The limit applies to the whole list, including hits the caller already had in it.
    const size_t limit = static_cast<size_t>(std::max(maxCount, 0));
    Vector3 from = origin;
    float reach = maxDistance;
    // Each pass through a hole casts again from behind it; a bounded number of passes
    // keeps a ray among many stacked holes from going on for ever.
    for (int pass = 0; pass <= MaxHolePasses && reach > 0; ++pass) {
        const std::span<RaycastHit> engineHits =
            maxCount == 1 ? std::span<RaycastHit>(b.small) : std::span<RaycastHit>(b.big);
        const int n =
            engine::Physics::RaycastNonAlloc(from, dir, engineHits, reach, layerMask, triggers);
        // Only the first n entries belong to this cast; the rest of the buffer may hold hits from
        // earlier ones. They are sorted because the walk below relies on meeting the nearest
        // first.
        b.hits.assign(engineHits.begin(), engineHits.begin() + n);
        std::sort(b.hits.begin(), b.hits.end(), HitComparer());

        // The list's size stands for "no hole met", so the test after the loop returns both when
        // the hits run out and when the limit is reached.
        size_t hole = b.hits.size();
        for (size_t i = 0; i < b.hits.size() && results.size() < limit; ++i) {
            const RaycastHit& h = b.hits[i];
            const engine::Collider* collider = h.collider.get();
            if (IsHoleTrigger(collider)) continue;
            // Only terrain hits are tested for holes, so an object standing inside a hole is still
            // reported. The test uses its own mask and trigger setting, so holes count even when
            // the caller's cast leaves triggers out.
            if (dynamic_cast<const engine::TerrainCollider*>(collider) &&
                IsInColliderHole(h.point)) {
                hole = i;
                break;
            }
            results.push_back(h);
        }
        if (hole == b.hits.size()) return;

        const RaycastHit h = b.hits[hole];
        // The next pass starts 0.01 further on and would miss a surface nearer than that, so the
        // neighbour is taken now. There is room for it: the loop reached the hole with fewer than
        // limit results.
        if (hole + 1 < b.hits.size() && IsNextTo(h, b.hits[hole + 1]))
            results.push_back(b.hits[hole + 1]);
        if (results.size() >= limit) return;
        from = h.point + dir * kHoleStep;
        // With a reach of 10 and a hole hit at 4, the next pass has 6 left. An infinite reach
        // stays infinite, so then only the pass count bounds the loop.
        reach -= h.distance;
    }
}

bool BurrowixPhysics::IsInColliderHole(const Vector3& point) {
    Buffers& b = Shared();
    // Hole colliders are triggers, so the query has to ask for them explicitly. It reports at most
    // as many colliders as overlap can hold.
    const int n = engine::Physics::OverlapSphereNonAlloc(
        point, kHoleStep, b.overlap, DefaultLayerMask, QueryTriggerInteraction::Collide);
    for (int i = 0; i < n; ++i)
        if (IsHoleTrigger(b.overlap[static_cast<size_t>(i)].get())) return true;
    return false;
}

bool BurrowixPhysics::IsNextTo(const RaycastHit& hit, const RaycastHit& nextHit) {
    if (IsHoleTrigger(nextHit.collider.get())) return false;
    // Comparing squares avoids a root: points 0.1 apart give 0.01 and pass, points 0.11 apart give
    // 0.0121 and do not.
    return (hit.point - nextHit.point).sqrMagnitude() < kNextToSquared;
}

bool BurrowixPhysics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    const std::vector<RaycastHit>& results =
        GatherShared(1, origin, direction, maxDistance, layerMask, triggers);
    // The hit is copied, so it stays valid after later casts reuse the list, and a miss overwrites
    // whatever the caller had in it.
    hit = results.empty() ? RaycastHit() : results.front();
    return !results.empty();
}

bool BurrowixPhysics::Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance,
                              int layerMask, QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool BurrowixPhysics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                              int layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool BurrowixPhysics::Raycast(const engine::Ray& ray, float maxDistance, int layerMask,
                              QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> BurrowixPhysics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                    float maxDistance, int layerMask,
                                                    QueryTriggerInteraction triggers) {
    // Returning by value copies the shared list, so the caller owns the result.
    return GatherShared(kAllHits, origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> BurrowixPhysics::RaycastAll(const engine::Ray& ray, float maxDistance,
                                                    int layerMask,
                                                    QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

int BurrowixPhysics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction,
                                     std::span<RaycastHit> results, float maxDistance,
                                     int layerMask, QueryTriggerInteraction triggers) {
    // The span's size is the limit, capped at 1,000,000 so that the conversion to int cannot
    // overflow.
    const std::vector<RaycastHit>& found =
        GatherShared(static_cast<int>(std::min<size_t>(results.size(), kAllHits * 100)), origin,
                     direction, maxDistance, layerMask, triggers);
    // Never writes past the span; entries after the returned count keep their old contents.
    const size_t n = std::min(results.size(), found.size());
    std::copy_n(found.begin(), n, results.begin());
    return static_cast<int>(n);
}

int BurrowixPhysics::RaycastNonAlloc(const engine::Ray& ray, std::span<RaycastHit> results,
                                     float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers) {
    return RaycastNonAlloc(ray.origin, ray.direction, results, maxDistance, layerMask, triggers);
}
