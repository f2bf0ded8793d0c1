/*
 * Resizes or recentres the capsule as an attempt that either holds or is undone. The Try methods
 * can first test whether the new shape fits, then save the old values, set the fields and copy
 * them to the collider through ValidateCapsule. SettleResizedCapsule then pushes the capsule out
 * of overlaps, and accepts the result or restores the saved shape and position. The fields are the
 * source and the collider follows them, so a field must be set before ValidateCapsule runs.
 */
#include "player/CharacterKinetrax.h"

// Changing the capsule's height and centre (swimming shrinks it), validation of the
// settings, and explicit placement.

#include "engine/math/Math.h"

namespace Kinetrax {

using engine::Math;
using engine::Vector3;

// Two radii is the shortest capsule, a plain sphere: with radius 0.5 a height of 0.6 becomes 1.
float CharacterKinetrax::ValidateHeight(float newHeight) const {
    return Math::Max(newHeight, radius * 2.0f);
}

// Clamps the settings in place. With updateCapsuleCollider off, the collider is touched only if
// clamping changed the height. A push-out changes currentPosition alone; moving the transform
// there is left to the caller.
void CharacterKinetrax::ValidateCapsule(bool updateCapsuleCollider, Vector3& currentPosition,
                                        bool checkForPenetration, bool updateGrounded) {
    float oldHeight = height;
    slopeLimit = Math::Clamp(slopeLimit, 0.0f, k_MaxSlopeLimit);
    skinWidth = Math::Max(skinWidth, k_MinSkinWidth);
    height = ValidateHeight(height);

    if (m_CapsuleCollider) {
        if (updateCapsuleCollider) {
            ApplyCapsuleShape(center, radius, height);
        } else if (!Math::Approximately(oldHeight, height)) {
            m_CapsuleCollider->SetHeight(height);
        }
    }
    if (checkForPenetration) Depenetrate(currentPosition);
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
}

// Tests the shape at the transform's present position without changing the capsule; it does
// overwrite m_OverlapCapsuleColliders.
bool CharacterKinetrax::CanSetHeightAndCenter(float newHeight, const Vector3& newCenter) {
    float validHeight = ValidateHeight(newHeight);
    const engine::Transform& t = *transform();
    Vector3 top =
        Helpers::GetTopSphereWorldPositionSimulated(t, newCenter, scaledRadius(), validHeight);
    Vector3 bottom =
        Helpers::GetBottomSphereWorldPositionSimulated(t, newCenter, scaledRadius(), validHeight);
    // The overlap query already leaves the capsule's own collider out.
    return QueryOverlapCapsule(top, bottom, radius, m_OverlapCapsuleColliders) == 0;
}

// Reads the current center and height as the old shape, so it must be called before either field
// is changed.
Vector3 CharacterKinetrax::CenterForHeight(float validHeight, bool preserveFootPosition) const {
    return preserveFootPosition ? Helpers::CalculateCenterWithSameFootPosition(
                                      center, height, validHeight, skinWidth)
                                : center;
}

bool CharacterKinetrax::CanSetHeight(float newHeight, bool preserveFootPosition) {
    float validHeight = ValidateHeight(newHeight);
    Vector3 newCenter = CenterForHeight(validHeight, preserveFootPosition);
    if (Math::Approximately(validHeight, height)) return true;
    return CanSetHeightAndCenter(validHeight, newCenter);
}

bool CharacterKinetrax::CanSetCenter(const Vector3& newCenter) {
    return CanSetHeightAndCenter(height, newCenter);
}

// The capsule already has its new size: it stays where the push-out puts it, or, when
// it still overlaps after that, gets its old size and place back.
bool CharacterKinetrax::SettleResizedCapsule(float oldHeight, const Vector3& oldCenter,
                                             const Vector3& oldPosition, Vector3 virtualPosition,
                                             bool checkForPenetration, bool updateGrounded) {
    // The second check runs only if something had to be pushed out, and it looks with the skin
    // included, as the push-out did. With checkForPenetration off the new shape is accepted as it
    // is.
    if (checkForPenetration && Depenetrate(virtualPosition) &&
        CheckCapsule(virtualPosition, true, Vector3::zero)) {
        height = oldHeight;
        center = oldCenter;
        transform()->SetPosition(oldPosition);
        // The fields are back to their old values by now; this copies them to the collider, which
        // still has the rejected shape.
        ValidateCapsule(true, virtualPosition);
        return false;
    }

    transform()->SetPosition(virtualPosition);
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
    return true;
}

bool CharacterKinetrax::TrySetCenter(const Vector3& newCenter, bool checkForPenetration,
                                     bool updateGrounded) {
    if (checkForPenetration && !CanSetHeightAndCenter(height, newCenter)) return false;

    Vector3 oldCenter = center;
    Vector3 oldPosition = transform()->position();
    Vector3 virtualPosition = oldPosition;
    center = newCenter;
    // The collider needs the new centre before settling: ComputePenetration sets its radius and
    // height for a moment, but not its centre.
    ValidateCapsule(true, virtualPosition);

    return SettleResizedCapsule(height, oldCenter, oldPosition, virtualPosition,
                                checkForPenetration, updateGrounded);
}

bool CharacterKinetrax::TrySetHeight(float newHeight, bool preserveFootPosition,
                                     bool checkForPenetration, bool updateGrounded) {
    if (checkForPenetration && !CanSetHeight(newHeight, preserveFootPosition)) return false;

    float validHeight = ValidateHeight(newHeight);
    Vector3 newCenter = CenterForHeight(validHeight, preserveFootPosition);
    // An unchanged height still goes through TrySetCenter, so the requested push-out and grounded
    // update are not skipped.
    if (Math::Approximately(validHeight, height)) {
        return TrySetCenter(newCenter, checkForPenetration, updateGrounded);
    }

    float oldHeight = height;
    Vector3 oldCenter = center;
    Vector3 oldPosition = transform()->position();
    Vector3 virtualPosition = oldPosition;
    if (preserveFootPosition) center = newCenter;
    height = validHeight;
    ValidateCapsule(true, virtualPosition);

    return SettleResizedCapsule(oldHeight, oldCenter, oldPosition, virtualPosition,
                                checkForPenetration, updateGrounded);
}

// The old values are saved first because both inner calls overwrite them. Those calls run with
// their checks off, so an intermediate shape, new centre with old height, cannot cause a refusal;
// the final shape is settled once. The height call does not preserve the foot position, which
// would replace the centre just set.
bool CharacterKinetrax::TrySetHeightAndCenter(float newHeight, const Vector3& newCenter,
                                              bool checkForPenetration, bool updateGrounded) {
    if (checkForPenetration && !CanSetHeightAndCenter(newHeight, newCenter)) return false;

    float oldHeight = height;
    Vector3 oldCenter = center;
    Vector3 oldPosition = transform()->position();
    Vector3 virtualPosition = oldPosition;
    TrySetCenter(newCenter, false, false);
    TrySetHeight(newHeight, false, false, false);

    return SettleResizedCapsule(oldHeight, oldCenter, oldPosition, virtualPosition,
                                checkForPenetration, updateGrounded);
}

bool CharacterKinetrax::TryResetHeight(bool preserveFootPosition, bool checkForPenetration,
                                       bool updateGrounded) {
    return TrySetHeight(defaultHeight_, preserveFootPosition, checkForPenetration, updateGrounded);
}

bool CharacterKinetrax::TryResetCenter(bool checkForPenetration, bool updateGrounded) {
    return TrySetCenter(m_DefaultCenter, checkForPenetration, updateGrounded);
}

bool CharacterKinetrax::TryResetHeightAndCenter(bool checkForPenetration, bool updateGrounded) {
    return TrySetHeightAndCenter(defaultHeight_, m_DefaultCenter, checkForPenetration,
                                 updateGrounded);
}

// Places the character directly: nothing is swept and no overlap is resolved, so the target may
// lie inside a collider.
void CharacterKinetrax::SetPosition(const Vector3& position, bool updateGrounded) {
    transform()->SetPosition(position);
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
}

// Changes only the collider, not the center, radius and height fields; without a collider it does
// nothing.
void CharacterKinetrax::ApplyCapsuleShape(const Vector3& newCenter, float newRadius,
                                          float newHeight) {
    if (!m_CapsuleCollider) return;
    m_CapsuleCollider->SetCenter(newCenter);
    m_CapsuleCollider->SetRadius(newRadius);
    m_CapsuleCollider->SetHeight(newHeight);
}

}  // namespace Kinetrax
