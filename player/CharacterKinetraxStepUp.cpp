#include "player/CharacterKinetrax.h"

// Whether a horizontal move may step up over what lies ahead, and the probe for
// slopes too steep to walk.

#include <cmath>

#include "engine/math/Math.h"

namespace Kinetrax {

using engine::Math;
using engine::RaycastHit;
using engine::Vector3;

bool CharacterKinetrax::CanStepOffset(const Vector3& moveVector) {
    float moveVectorMagnitude = moveVector.magnitude();
    Vector3 moveVectorNormalized = moveVector.normalized();
    Vector3 position = transform()->position();

    // Only something within reach of this move is worth stepping over.
    CapsuleHits ahead;
    if (!SphereCasts(moveVectorNormalized, moveVectorMagnitude, ahead, Vector3::zero, true,
                     position)) {
        return false;
    }
    const RaycastHit& obstacle =
        ahead.smallRadiusHit ? ahead.smallRadiusHitInfo : ahead.bigRadiusHitInfo;

    // Heights count from the ground the capsule stands on: resting on a stair's nosing
    // it sits lower than on a tread, so its own height says little. Where the low cast
    // met the obstacle is no higher than the obstacle's top: already above stepOffset
    // there, it is a step too tall, from whatever angle it is approached.
    RaycastHit ground;
    if (!CheckCollisionBelow(groundedTestDistance, ground, position, Vector3::zero, true, true,
                             true)) {
        return false;
    }
    float stepLimit = stepOffset + k_CollisionOffset;
    if (obstacle.point.y - ground.point.y > stepLimit) return false;

    float upDistance = Math::Max(stepOffset, k_MinStepOffsetHeight);
    Vector3 lift = Vector3::up * upDistance;
    // The space above the step must be free for the move and the capsule's whole
    // radius beyond it, or what the lifted capsule meets there must still let it climb.
    // A shorter probe lets the capsule ride up higher steps in stepOffset-sized bites;
    // refusing every meeting stops it at the first riser of ordinary stairs, whose
    // treads are shorter than the capsule is wide.
    Vector3 probeDirection = moveVectorNormalized;
    float probeDistance = moveVectorMagnitude + scaledRadius();

    RaycastHit lifted;
    if (SmallCapsuleCast(probeDirection, probeDistance + skinWidth, lifted, lift, position) &&
        !IsClimbableMeeting(obstacle, lifted, probeDirection, ground.point.y + stepLimit)) {
        return false;
    }
    if (BigCapsuleCast(probeDirection, probeDistance, lifted, lift, position) &&
        !IsClimbableMeeting(obstacle, lifted, probeDirection, ground.point.y + stepLimit)) {
        return false;
    }
    return !CheckSteepSlopeAhead(moveVector, true);
}

bool CharacterKinetrax::IsClimbableMeeting(const RaycastHit& obstacle, const RaycastHit& lifted,
                                           const Vector3& direction, float highestStep) const {
    // Depth is measured square to the obstacle's face, so an approach at an angle along
    // its edge does not count as depth.
    Vector3 into(-obstacle.normal.x, 0, -obstacle.normal.z);
    if (Extensions::IsEqualToZero(into.sqrMagnitude())) into = direction;
    into.Normalize();
    Vector3 offset = lifted.point - obstacle.point;
    float depth = Vector3::Dot(offset, into);
    if (depth < skinWidth) {
        // The obstacle's own face or edge, still in the lifted capsule's way when it
        // rests low on a nosing.
        return lifted.point.y <= highestStep;
    }
    // The next riser of a flight, a tread beyond the one being stepped onto.
    float steepest = Math::Clamp(slopeLimit, 0.0f, k_MaxSteepestFlight);
    return offset.y <= depth * std::tan(steepest * Math::Deg2Rad) + k_CollisionOffset;
}

bool CharacterKinetrax::CheckSteepSlopeAhead(const Vector3& moveVector,
                                             bool alsoCheckForStepOffset) {
    Vector3 direction = moveVector.normalized();
    float distance = moveVector.magnitude();
    if (CheckSteepSlopAhead(direction, distance, Vector3::zero)) return true;
    if (!alsoCheckForStepOffset || !isLocalHuman) return false;
    // A slope that starts just above the step's edge would be missed from ground level.
    return CheckSteepSlopAhead(direction, Math::Max(distance, k_MinCheckSteepSlopeAheadDistance),
                               Vector3::up * stepOffset);
}

bool CharacterKinetrax::CheckSteepSlopAhead(const Vector3& direction, float distance,
                                            const Vector3& offsetPosition) {
    Vector3 position = transform()->position();
    CapsuleHits hits;
    if (!CapsuleCast(direction, distance, hits, offsetPosition, position)) return false;
    const RaycastHit& hitInfo = hits.Chosen();

    // The cast's normal is rounded by the capsule's caps at edges; a ray aimed a little
    // past the contact reads the surface itself.
    Vector3 rayOrigin = position + transformedCenter() + offsetPosition;
    float slopeOffset =
        Math::Clamp(m_SlopeMovementOffset, 0.0f, distance * k_SlopeCheckDistanceMultiplier);
    Vector3 rayTarget = hitInfo.point + direction * slopeOffset;
    Vector3 rayVector = rayTarget - rayOrigin;
    RaycastHit rayHit;
    if (!QueryRaycast(rayOrigin, rayVector.normalized(), rayHit,
                      rayVector.magnitude() * k_RaycastScaleDistance) ||
        rayHit.collider != hitInfo.collider) {
        return false;
    }
    return IsSteepSlopeAgainst(rayHit.normal, direction);
}

bool CharacterKinetrax::IsSteepSlopeAgainst(const Vector3& normal, const Vector3& direction) const {
    float slopeAngle = Vector3::Angle(Vector3::up, normal);
    return slopeAngle > slopeLimit && slopeAngle < k_MaxSlideAngle &&
           Vector3::Dot(direction, normal) < 0;
}

}  // namespace Kinetrax
