/*
 * Finds what the capsule overlaps at a simulated position and turns that into a single push-out
 * vector. An overlap query gathers the colliders, each is measured against the capsule's own
 * collider, and the pushes are added up. The caller applies the result to its own position, so the
 * transform is left alone here. The capsule collider is resized for a moment while measuring and
 * must be back at its normal size afterwards.
 */
#include "player/CharacterKinetrax.h"

// Pushing the capsule out of what it overlaps.

namespace Kinetrax {

using engine::Collider;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Vector3;

// The pushes are summed, not applied one by one: 0.1 along x from one wall and 0.1 along z from
// another give a distance of 0.141 along the diagonal. It returns true as soon as one collider
// contributed, and on false both outputs are zero.
bool CharacterKinetrax::GetPenetrationInfo(float& getDistance, Vector3& getDirection,
                                           const Vector3& currentPosition, bool includeSkinWidth,
                                           const Vector3* offsetPosition,
                                           const RaycastHit* hitInfo) {
    getDistance = 0;
    getDirection = Vector3::zero;
    Vector3 offset = offsetPosition ? *offsetPosition : Vector3::zero;
    float extra = includeSkinWidth ? skinWidth : 0.0f;

    int overlapCount = QueryOverlapCapsule(GetTopSphereWorldPosition(currentPosition) + offset,
                                           GetBottomSphereWorldPosition(currentPosition) + offset,
                                           scaledRadius() + extra, m_PenetrationInfoColliders);
    if (overlapCount <= 0) return false;

    bool result = false;
    Vector3 push;
    for (int i = 0; i < overlapCount; ++i) {
        Collider* other = m_PenetrationInfoColliders[i].get();
        // Results fill the array from the front and QueryOverlapCapsule resets the unused tail, so
        // an empty entry ends the list.
        if (!other) break;
        engine::Transform* otherTransform = other->transform();
        Vector3 direction;
        float distance = 0;
        if (ComputePenetration(offset, other, otherTransform->position(),
                               otherTransform->rotation(), direction, distance, includeSkinWidth,
                               currentPosition)) {
            push += direction * (distance + k_CollisionOffset);
            result = true;
        } else if (hitInfo && hitInfo->collider.get() == other) {
            // Touching without sinking in: still ease off the surface just hit.
            push += hitInfo->normal * k_CollisionOffset;
            result = true;
        }
    }
    if (!result) return false;
    getDistance = push.magnitude();
    getDirection = push.normalized();
    return true;
}

bool CharacterKinetrax::ComputePenetration(const Vector3& positionOffset, Collider* collider,
                                           const Vector3& colliderPosition,
                                           const Quaternion& colliderRotation, Vector3& direction,
                                           float& distance, bool includeSkinWidth,
                                           const Vector3& currentPosition) {
    if (collider == m_CapsuleCollider.get()) {
        direction = Vector3::one;
        distance = 0;
        return false;
    }
    if (!m_CapsuleCollider) {
        direction = Vector3::zero;
        distance = 0;
        return false;
    }
    // Radius and both ends grow by one skin, which keeps the sphere centres in place: radius 0.5
    // and height 2 with skin 0.08 become 0.58 and 2.16, and half the height less the radius stays
    // 0.5. The size is restored from the radius and height fields, so those must already match the
    // collider.
    if (includeSkinWidth) {
        m_CapsuleCollider->SetRadius(radius + skinWidth);
        m_CapsuleCollider->SetHeight(height + skinWidth * 2.0f);
    }
    bool result = engine::Physics::ComputePenetration(
        m_CapsuleCollider.get(), currentPosition + positionOffset, Quaternion::identity, collider,
        colliderPosition, colliderRotation, direction, distance);
    if (includeSkinWidth) {
        m_CapsuleCollider->SetRadius(radius);
        m_CapsuleCollider->SetHeight(height);
    }
    return result;
}

// Makes a single pass. True means a push was found and applied, not that the capsule is now free;
// SettleResizedCapsule checks that separately with CheckCapsule.
bool CharacterKinetrax::Depenetrate(Vector3& currentPosition) {
    float distance = 0;
    Vector3 direction;
    if (!GetPenetrationInfo(distance, direction, currentPosition, true)) return false;
    MovePosition(direction * distance, nullptr, nullptr, currentPosition);
    return true;
}

bool CharacterKinetrax::CheckCapsule(const Vector3& currentPosition, bool includeSkinWidth,
                                     const Vector3& offsetPosition) {
    float extra = includeSkinWidth ? skinWidth : 0.0f;
    int count = QueryOverlapCapsule(GetTopSphereWorldPosition(currentPosition) + offsetPosition,
                                    GetBottomSphereWorldPosition(currentPosition) + offsetPosition,
                                    scaledRadius() + extra, m_OverlapCapsuleColliders);
    return count > 0;
}

}  // namespace Kinetrax
