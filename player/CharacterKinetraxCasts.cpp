#include "player/CharacterKinetrax.h"

// The sphere and capsule casts the move is built on, and the physics queries behind
// them.

#include <cmath>
#include <limits>

namespace Kinetrax {

using engine::Collider;
using engine::RaycastHit;
using engine::Vector3;

namespace {

// The casts sweep a radius further than the move, so that a surface the capsule
// touches is judged over that length, but only hits within the move count; those
// may round to exactly `distance`, which the next float up keeps in.
float KeepWithin(float distance) {
    return std::nextafter(distance, std::numeric_limits<float>::infinity());
}

}  // namespace

bool CharacterKinetrax::CapsuleCast(const Vector3& direction, float distance, CapsuleHits& hits,
                                    const Vector3& offsetPosition, const Vector3& currentPosition) {
    engine::CapsuleSweep sweep;
    sweep.point1 = GetTopSphereWorldPosition(currentPosition) + offsetPosition;
    sweep.point2 = GetBottomSphereWorldPosition(currentPosition) + offsetPosition;
    return CastBothRadii(sweep, direction, distance, hits);
}

bool CharacterKinetrax::SphereCasts(const Vector3& direction, float distance, CapsuleHits& hits,
                                    const Vector3& offsetPosition, bool useBottomSphere,
                                    const Vector3& currentPosition) {
    engine::CapsuleSweep sweep;
    sweep.sphere = true;
    sweep.point1 = useBottomSphere ? GetBottomSphereWorldPosition(currentPosition + offsetPosition)
                                   : GetTopSphereWorldPosition(currentPosition + offsetPosition);
    return CastBothRadii(sweep, direction, distance, hits);
}

bool CharacterKinetrax::CastBothRadii(engine::CapsuleSweep& sweep, const Vector3& direction,
                                      float distance, CapsuleHits& hits) {
    hits.smallRadiusHit = false;
    hits.bigRadiusHit = false;
    hits.bigRadiusClear = false;
    hits.bigClearDistance = 0;
    // A zero move sweeps nothing; it still gets its push-out and grounded test.
    if (Extensions::IsEqualToZero(direction.sqrMagnitude())) return false;
    // Both radii along the one path in one pass through the world.
    sweep.radius = scaledRadius();
    sweep.grownRadius = scaledRadius() + skinWidth;
    sweep.direction = direction;
    sweep.maxDistance = distance + sweep.radius;
    sweep.grownMaxDistance = distance + sweep.grownRadius;
    sweep.keepWithin = KeepWithin(distance);
    sweep.layerMask = collisionLayerMask;
    sweep.triggers = triggerQuery;
    sweep.ignore = m_CapsuleCollider.get();
    const engine::CapsuleSweepCounts counts =
        engine::Physics::CapsuleCastNonAlloc(sweep, m_CastHits, m_BigCastHits);
    // Each radius judges grazes over its own cast's length, as casting them apart would.
    hits.smallRadiusHit = FirstOtherHit(m_CastHits, counts.hits, direction, sweep.maxDistance,
                                        m_CapsuleCollider.get(), hits.smallRadiusHitInfo) &&
                          hits.smallRadiusHitInfo.distance <= distance;
    hits.bigRadiusHit =
        FirstOtherHit(m_BigCastHits, counts.grownHits, direction, sweep.grownMaxDistance,
                      m_CapsuleCollider.get(), hits.bigRadiusHitInfo) &&
        hits.bigRadiusHitInfo.distance <= distance;
    hits.bigRadiusClear = counts.grownHits == 0 && !counts.grownStartsInside;
    // The big capsule's hits are the nearest ones within the move, grazes included.
    if (!counts.grownStartsInside)
        hits.bigClearDistance = counts.grownHits > 0 ? m_BigCastHits[0].distance : distance;
    return hits.any();
}

bool CharacterKinetrax::SmallCapsuleCast(const Vector3& direction, float distance,
                                         RaycastHit& smallRadiusHitInfo,
                                         const Vector3& offsetPosition,
                                         const Vector3& currentPosition) {
    return CapsuleCastWithRadius(scaledRadius(), direction, distance, smallRadiusHitInfo,
                                 offsetPosition, currentPosition);
}

bool CharacterKinetrax::BigCapsuleCast(const Vector3& direction, float distance,
                                       RaycastHit& bigRadiusHitInfo, const Vector3& offsetPosition,
                                       const Vector3& currentPosition) {
    return CapsuleCastWithRadius(scaledRadius() + skinWidth, direction, distance, bigRadiusHitInfo,
                                 offsetPosition, currentPosition);
}

bool CharacterKinetrax::CapsuleCastWithRadius(float castRadius, const Vector3& direction,
                                              float distance, RaycastHit& hitInfo,
                                              const Vector3& offsetPosition,
                                              const Vector3& currentPosition) {
    Vector3 top = GetTopSphereWorldPosition(currentPosition) + offsetPosition;
    Vector3 bottom = GetBottomSphereWorldPosition(currentPosition) + offsetPosition;
    return QueryCapsuleCast(top, bottom, castRadius, direction, hitInfo, distance + castRadius,
                            KeepWithin(distance)) &&
           hitInfo.distance <= distance;
}

bool CharacterKinetrax::SmallSphereCast(const Vector3& direction, float distance,
                                        RaycastHit& smallRadiusHitInfo,
                                        const Vector3& offsetPosition, bool useBottomSphere,
                                        const Vector3& currentPosition) {
    return SphereCastWithRadius(scaledRadius(), direction, distance, smallRadiusHitInfo,
                                offsetPosition, useBottomSphere, currentPosition);
}

bool CharacterKinetrax::BigSphereCast(const Vector3& direction, float distance,
                                      RaycastHit& bigRadiusHitInfo, const Vector3& offsetPosition,
                                      bool useBottomSphere, const Vector3& currentPosition) {
    return SphereCastWithRadius(scaledRadius() + skinWidth, direction, distance, bigRadiusHitInfo,
                                offsetPosition, useBottomSphere, currentPosition);
}

bool CharacterKinetrax::SphereCastWithRadius(float castRadius, const Vector3& direction,
                                             float distance, RaycastHit& hitInfo,
                                             const Vector3& offsetPosition, bool useBottomSphere,
                                             const Vector3& currentPosition) {
    Vector3 origin = useBottomSphere
                         ? GetBottomSphereWorldPosition(currentPosition + offsetPosition)
                         : GetTopSphereWorldPosition(currentPosition + offsetPosition);
    return QuerySphereCast(origin, castRadius, direction, hitInfo, distance + castRadius,
                           KeepWithin(distance)) &&
           hitInfo.distance <= distance;
}

// ---- the physics queries -----------------------------------------------------------

// The capsule's own collider stays where the move started while the move works on a
// simulated position, so every query leaves it out explicitly rather than relying on
// the player's layer being missing from collisionLayerMask.

bool CharacterKinetrax::FirstOtherHit(std::span<const RaycastHit> hits, int count,
                                      const Vector3& direction, float grazeLength,
                                      const Collider* own, RaycastHit& hit) {
    for (int i = 0; i < count; ++i) {
        const RaycastHit& candidate = hits[static_cast<size_t>(i)];
        if (candidate.collider.get() == own) continue;
        // A shape resting against a surface and moving along it touches it at the start
        // of every cast; when the whole cast would sink no deeper than the contact
        // tolerance it blocks nothing, and taking it as a hit would stop every slide.
        if (candidate.distance <= kGrazeTolerance &&
            std::fabs(Vector3::Dot(direction, candidate.normal)) * grazeLength <= kGrazeTolerance) {
            continue;
        }
        hit = candidate;
        return true;
    }
    return false;
}

bool CharacterKinetrax::FirstOtherHit(int count, const Vector3& direction, float grazeLength,
                                      RaycastHit& hit) const {
    return FirstOtherHit(m_CastHits, count, direction, grazeLength, m_CapsuleCollider.get(), hit);
}

bool CharacterKinetrax::QueryRaycast(const Vector3& origin, const Vector3& direction,
                                     RaycastHit& hit, float maxDistance) {
    if (Extensions::IsEqualToZero(direction.sqrMagnitude())) return false;
    int count =
        engine::Physics::RaycastNonAlloc(origin, direction, m_CastHits, maxDistance,
                                         collisionLayerMask, triggerQuery, m_CapsuleCollider.get());
    return FirstOtherHit(count, direction, maxDistance, hit);
}

bool CharacterKinetrax::QuerySphereCast(const Vector3& origin, float castRadius,
                                        const Vector3& direction, RaycastHit& hit,
                                        float maxDistance, float keepWithin) {
    if (Extensions::IsEqualToZero(direction.sqrMagnitude())) return false;
    int count = engine::Physics::SphereCastNonAlloc(origin, castRadius, direction, m_CastHits,
                                                    maxDistance, collisionLayerMask, triggerQuery,
                                                    m_CapsuleCollider.get(), keepWithin);
    return FirstOtherHit(count, direction, maxDistance, hit);
}

bool CharacterKinetrax::QueryCapsuleCast(const Vector3& point1, const Vector3& point2,
                                         float castRadius, const Vector3& direction,
                                         RaycastHit& hit, float maxDistance, float keepWithin) {
    // A zero move sweeps nothing; it still gets its push-out and grounded test.
    if (Extensions::IsEqualToZero(direction.sqrMagnitude())) return false;
    engine::CapsuleSweep sweep;
    sweep.point1 = point1;
    sweep.point2 = point2;
    sweep.radius = castRadius;
    sweep.grownRadius = castRadius;
    sweep.direction = direction;
    sweep.maxDistance = maxDistance;
    sweep.grownMaxDistance = maxDistance;
    sweep.keepWithin = keepWithin;
    sweep.layerMask = collisionLayerMask;
    sweep.triggers = triggerQuery;
    sweep.ignore = m_CapsuleCollider.get();
    const int count = engine::Physics::CapsuleCastNonAlloc(sweep, m_CastHits, {}).hits;
    return FirstOtherHit(count, direction, maxDistance, hit);
}

int CharacterKinetrax::QueryOverlapCapsule(
    const Vector3& point0, const Vector3& point1, float castRadius,
    std::array<engine::Ref<Collider>, k_MaxOverlapColliders>& results) {
    int count = engine::Physics::OverlapCapsuleNonAlloc(point0, point1, castRadius, results,
                                                        collisionLayerMask, triggerQuery,
                                                        m_CapsuleCollider.get());
    for (int i = count; i < k_MaxOverlapColliders; ++i)
        results[i].Reset();
    return count;
}

}  // namespace Kinetrax
