#include "player/CharacterKinetrax.h"

// The sphere and capsule casts the move is built on, and the physics queries behind
// them.

#include <cmath>

namespace Kinetrax {

using engine::Collider;
using engine::RaycastHit;
using engine::Vector3;

bool CharacterKinetrax::CapsuleCast(const Vector3& direction, float distance, CapsuleHits& hits,
                                    const Vector3& offsetPosition, const Vector3& currentPosition) {
    hits.smallRadiusHit = SmallCapsuleCast(direction, distance, hits.smallRadiusHitInfo,
                                           offsetPosition, currentPosition);
    hits.bigRadiusHit =
        BigCapsuleCast(direction, distance, hits.bigRadiusHitInfo, offsetPosition, currentPosition);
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
    return QueryCapsuleCast(top, bottom, castRadius, direction, hitInfo, distance + castRadius) &&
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
    return QuerySphereCast(origin, castRadius, direction, hitInfo, distance + castRadius) &&
           hitInfo.distance <= distance;
}

// ---- the physics queries -----------------------------------------------------------

// The capsule's own collider stays where the move started while the move works on a
// simulated position, so every query leaves it out explicitly rather than relying on
// the player's layer being missing from collisionLayerMask.

bool CharacterKinetrax::FirstOtherHit(int count, const Vector3& direction, float maxDistance,
                                      RaycastHit& hit) const {
    for (int i = 0; i < count; ++i) {
        const RaycastHit& candidate = m_CastHits[i];
        if (candidate.collider.get() == m_CapsuleCollider.get()) continue;
        // A shape resting against a surface and moving along it touches it at the start
        // of every cast; when the whole cast would sink no deeper than the contact
        // tolerance it blocks nothing, and taking it as a hit would stop every slide.
        if (candidate.distance <= kGrazeTolerance &&
            std::fabs(Vector3::Dot(direction, candidate.normal)) * maxDistance <= kGrazeTolerance) {
            continue;
        }
        hit = candidate;
        return true;
    }
    return false;
}

bool CharacterKinetrax::QueryRaycast(const Vector3& origin, const Vector3& direction,
                                     RaycastHit& hit, float maxDistance) {
    if (Extensions::IsEqualToZero(direction.sqrMagnitude())) return false;
    int count = engine::Physics::RaycastNonAlloc(origin, direction, m_CastHits, maxDistance,
                                                 collisionLayerMask, triggerQuery);
    return FirstOtherHit(count, direction, maxDistance, hit);
}

bool CharacterKinetrax::QuerySphereCast(const Vector3& origin, float castRadius,
                                        const Vector3& direction, RaycastHit& hit,
                                        float maxDistance) {
    if (Extensions::IsEqualToZero(direction.sqrMagnitude())) return false;
    int count = engine::Physics::SphereCastNonAlloc(origin, castRadius, direction, m_CastHits,
                                                    maxDistance, collisionLayerMask, triggerQuery);
    return FirstOtherHit(count, direction, maxDistance, hit);
}

bool CharacterKinetrax::QueryCapsuleCast(const Vector3& point1, const Vector3& point2,
                                         float castRadius, const Vector3& direction,
                                         RaycastHit& hit, float maxDistance) {
    // A zero move sweeps nothing; it still gets its push-out and grounded test.
    if (Extensions::IsEqualToZero(direction.sqrMagnitude())) return false;
    int count =
        engine::Physics::CapsuleCastNonAlloc(point1, point2, castRadius, direction, m_CastHits,
                                             maxDistance, collisionLayerMask, triggerQuery);
    return FirstOtherHit(count, direction, maxDistance, hit);
}

int CharacterKinetrax::QueryOverlapCapsule(
    const Vector3& point0, const Vector3& point1, float castRadius,
    std::array<engine::Ref<Collider>, k_MaxOverlapColliders>& results) {
    // One slot more than the buffer keeps room for the capsule's own collider.
    std::array<engine::Ref<Collider>, k_MaxOverlapColliders + 1> found;
    int count = engine::Physics::OverlapCapsuleNonAlloc(point0, point1, castRadius, found,
                                                        collisionLayerMask, triggerQuery);
    int written = 0;
    for (int i = 0; i < count && written < k_MaxOverlapColliders; ++i) {
        if (found[i] && found[i].get() != m_CapsuleCollider.get()) results[written++] = found[i];
    }
    for (int i = written; i < k_MaxOverlapColliders; ++i)
        results[i].Reset();
    return written;
}

}  // namespace Kinetrax
