#include "player/CharacterKinetrax.h"

// Whether a horizontal move may step up over what lies ahead, and the probe for
// slopes too steep to walk.

#include "engine/math/Math.h"

namespace Kinetrax {

using engine::Math;
using engine::RaycastHit;
using engine::Vector3;

bool CharacterKinetrax::CanStepOffset(const Vector3& moveVector) {
    float moveVectorMagnitude = moveVector.magnitude();
    Vector3 moveVectorNormalized = moveVector.normalized();
    Vector3 position = transform()->position();
    RaycastHit hitInfo;

    // Only something within reach of this move is worth stepping over.
    if (!SmallSphereCast(moveVectorNormalized, moveVectorMagnitude, hitInfo, Vector3::zero, true,
                         position) &&
        !BigSphereCast(moveVectorNormalized, moveVectorMagnitude, hitInfo, Vector3::zero, true,
                       position)) {
        return false;
    }

    float upDistance = Math::Max(stepOffset, k_MinStepOffsetHeight);
    Vector3 lift = Vector3::up * upDistance;
    // The space above the step must be free for the move and the capsule's whole
    // radius beyond it; a shorter probe lets the capsule ride up higher steps in
    // stepOffset-sized bites.
    Vector3 probeDirection = moveVectorNormalized;
    float probeDistance = moveVectorMagnitude + scaledRadius();

    if (SmallCapsuleCast(probeDirection, probeDistance + skinWidth, hitInfo, lift, position)) {
        return false;
    }
    if (BigCapsuleCast(probeDirection, probeDistance, hitInfo, lift, position)) return false;
    return !CheckSteepSlopeAhead(moveVector, true);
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
