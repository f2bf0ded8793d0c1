/*
 * Carries one requested move through the world on a simulated position and writes the transform
 * once at the end. The request is split into a queue of sub-moves; each is swept with the capsule
 * casts and either happens in full or stops at an obstacle and may leave a slide vector for the
 * next pass. When the queue runs dry, one extra downward move may follow to keep the capsule on
 * the ground. The hits also feed the collision flags, the stuck counter and the collision records.
 */
#include "player/CharacterKinetrax.h"

// The move loop: splitting a move into queued sub-moves, sweeping each one, stopping
// at obstacles and sliding what is left along them, and sticking to the ground.

#include <cassert>
#include <cmath>

#include "engine/math/Math.h"

namespace Kinetrax {

using engine::Math;
using engine::RaycastHit;
using engine::Vector3;

// MoveMajorStep overwrites the current sub-move with what is left of it: zero once it is done or
// absorbed, a slide vector otherwise. The next is taken from the queue only when the old one is
// spent. After k_MaxMoveIterations passes the rest is dropped and the position reached so far
// stands.
void CharacterKinetrax::MoveLoop(const Vector3& moveVector, bool tryToStickToGround,
                                 bool slideWhenMovingDown, bool doNotStepOffset) {
    m_MoveVectors.clear();
    m_NextMoveVectorIndex = 0;
    SplitMoveVector(moveVector, slideWhenMovingDown, doNotStepOffset);
    // Each branch of SplitMoveVector adds at least one entry, even for a zero move, so the first
    // read is in range.
    assert(!m_MoveVectors.empty());

    MoveVector remaining = m_MoveVectors[m_NextMoveVectorIndex++];
    m_StuckInfo.OnMoveLoop();
    Vector3 virtualPosition = transform()->position();
    bool tryGrounding = false;

    for (int i = 0; i < k_MaxMoveIterations; ++i) {
        bool collided =
            MoveMajorStep(remaining.moveVector, remaining.canSlide, tryGrounding, virtualPosition);

        if (m_StuckInfo.UpdateStuck(virtualPosition, remaining.moveVector, moveVector)) {
            remaining = MoveVector(Vector3::zero, true);
        } else if (!isLocalHuman && collided) {
            // With isLocalHuman off a sub-move slides at most once: the leftover is still swept,
            // but a second hit ends it.
            remaining.canSlide = false;
        }

        if (!collided || Extensions::IsEqualToZero(remaining.moveVector.sqrMagnitude())) {
            if (m_NextMoveVectorIndex < static_cast<int32_t>(m_MoveVectors.size())) {
                remaining = m_MoveVectors[m_NextMoveVectorIndex++];
            } else {
                // tryGrounding also marks the extra downward move as spent, so the loop ends after
                // it.
                if (!tryToStickToGround || tryGrounding) break;
                MoveVector downVector;
                if (!CanStickToGround(moveVector, downVector)) break;
                tryGrounding = true;
                remaining = downVector;
            }
        }
    }

    transform()->SetPosition(virtualPosition);
}

// Sub-moves run in the order they are added. With stepOffset 0.3 and a move of (1, -0.1, 0) that
// can step, the queue is up 0.3, across 1, then down 0.4, or down 0.1 and down 0.3 apart when
// slideWhenMovingDown is set.
void CharacterKinetrax::SplitMoveVector(const Vector3& moveVector, bool slideWhenMovingDown,
                                        bool doNotStepOffset) {
    Vector3 horizontal(moveVector.x, 0, moveVector.z);
    Vector3 vertical(0, moveVector.y, 0);
    bool tryStepOver = isGrounded_ && !doNotStepOffset && !Math::Approximately(stepOffset, 0) &&
                       !Helpers::IsMoveVectorAlmostZero(horizontal, k_SmallMoveVector);
    bool hasHorizontal =
        Extensions::NotEqualToZero(horizontal.x) || Extensions::NotEqualToZero(horizontal.z);

    if (vertical.y > 0) {
        // Up first, so a jump clears what it jumps onto before moving across.
        AddMoveVector(vertical, slideAlongCeiling);
        if (hasHorizontal) AddMoveVector(horizontal, true);
    } else if (vertical.y < 0) {
        if (hasHorizontal) {
            if (tryStepOver && CanStepOffset(horizontal)) {
                AddMoveVector(Vector3::up * stepOffset, false);
                AddMoveVector(horizontal, true);
                if (slideWhenMovingDown) {
                    AddMoveVector(vertical, true);
                    AddMoveVector(Vector3::down * stepOffset, true);
                } else {
                    AddMoveVector(vertical + Vector3::down * stepOffset, true);
                }
            } else {
                AddMoveVector(horizontal, true);
                AddMoveVector(vertical, slideWhenMovingDown);
            }
        } else {
            AddMoveVector(vertical, slideWhenMovingDown);
        }
    } else {
        if (tryStepOver && CanStepOffset(horizontal)) {
            AddMoveVector(Vector3::up * stepOffset, false);
            AddMoveVector(horizontal, true);
            AddMoveVector(Vector3::down * stepOffset, true);
        } else {
            AddMoveVector(horizontal, true);
        }
    }
}

void CharacterKinetrax::AddMoveVector(const Vector3& moveVector, bool canSlide) {
    m_MoveVectors.emplace_back(moveVector, canSlide);
}

// Returns whether an obstacle was hit and leaves the unfinished part in moveVector. A zero
// direction makes CapsuleCast return false with bigRadiusClear still false, so a capsule that
// stands still is tested for overlap all the same.
bool CharacterKinetrax::MoveMajorStep(Vector3& moveVector, bool canSlide, bool tryGrounding,
                                      Vector3& currentPosition) {
    Vector3 direction = moveVector.normalized();
    float distance = moveVector.magnitude();
    CapsuleHits hits;

    if (!CapsuleCast(direction, distance, hits, Vector3::zero, currentPosition)) {
        // Nothing in the way: the whole sub-move happens, including a stick-to-ground
        // move that finds no ground (the grounded test tells the fall).
        MovePosition(moveVector, nullptr, nullptr, currentPosition);
        float penetrationDistance = 0;
        Vector3 penetrationDirection;
        // A big capsule that swept the whole way clear ends inside nothing: no push-out.
        if (!hits.bigRadiusClear &&
            GetPenetrationInfo(penetrationDistance, penetrationDirection, currentPosition, true)) {
            MovePosition(penetrationDirection * penetrationDistance, nullptr, nullptr,
                         currentPosition);
        }
        moveVector = Vector3::zero;
        return false;
    }

    bool hitSmallCapsule = hits.UseSmall();
    MoveAwayFromObstacle(moveVector, hits.Chosen(), direction, distance, canSlide, tryGrounding,
                         hitSmallCapsule, hits.bigClearDistance, currentPosition);
    return true;
}

// With a skinWidth of 0.08 and a move of 1 whose small capsule hits at 0.5, the capsule advances
// 0.42 and 0.5 is left to slide; the 0.08 held back is not added to the remainder.
void CharacterKinetrax::MoveAwayFromObstacle(Vector3& moveVector, const RaycastHit& hitInfoCapsule,
                                             const Vector3& direction, float distance,
                                             bool canSlide, bool tryGrounding, bool hitSmallCapsule,
                                             float clearDistance, Vector3& currentPosition) {
    // The inflated capsule already carries the skin; the small one must stop a skin short.
    float collisionOffset = hitSmallCapsule ? skinWidth : k_CollisionOffset;
    float hitDistance = Math::Max(hitInfoCapsule.distance - collisionOffset, 0.0f);
    MovePosition(direction * hitDistance, &direction, &hitInfoCapsule, currentPosition);
    float remainingDistance = Math::Max(distance - hitInfoCapsule.distance, 0.0f);

    // Capsule casts report the normal of the rounded contact; a ray to the contact point
    // gives the face's own normal, used when the two agree closely enough.
    Vector3 rayOrigin = currentPosition + transformedCenter();
    Vector3 rayVector = hitInfoCapsule.point - rayOrigin;
    Vector3 hitNormal = hitInfoCapsule.normal;
    RaycastHit rayHit;
    if (QueryRaycast(rayOrigin, rayVector.normalized(), rayHit,
                     rayVector.magnitude() * k_RaycastScaleDistance) &&
        rayHit.collider == hitInfoCapsule.collider &&
        Vector3::Angle(hitInfoCapsule.normal, rayHit.normal) <= k_MaxAngleToUseRaycastNormal) {
        hitNormal = rayHit.normal;
    }

    // The push-out looks with the big capsule: stopped well short of where its cast
    // could first sink into anything, it overlaps nothing and there is nothing to do.
    float penetrationDistance = 0;
    Vector3 penetrationDirection;
    // clearDistance is 0 when the big capsule began inside something, so the push-out is then
    // tried. It is also tried when the small capsule stops at 0.42 but the big one was clear only
    // to 0.3.
    if (hitDistance + k_CollisionOffset * 0.5f > clearDistance &&
        GetPenetrationInfo(penetrationDistance, penetrationDirection, currentPosition, true,
                           nullptr, &hitInfoCapsule)) {
        MovePosition(penetrationDirection * penetrationDistance, nullptr, nullptr, currentPosition);
    }

    // A grounding move ends at its first contact; sliding it on would drag a standing capsule
    // downhill.
    if (tryGrounding || remainingDistance <= 0 || !canSlide) {
        moveVector = Vector3::zero;
    } else {
        bool slopeIsSteep = false;
        Vector3 vectorWithoutY(moveVector.x, 0, moveVector.z);
        // A straight vertical move is not judged steep, so a falling capsule that may slide
        // follows the slope's own normal.
        if (Extensions::NotEqualToZero(vectorWithoutY.sqrMagnitude())) {
            slopeIsSteep = IsSteepSlopeAgainst(hitNormal, direction);
        }
        // A slope too steep to walk acts as a wall: sliding along it never gains height.
        Vector3 slideNormal = hitNormal;
        if (slopeIsSteep && slideNormal.y > 0) {
            slideNormal.y = 0;
            slideNormal.Normalize();
        }
        // The double cross product takes out of direction its part along the normal: moving (0.6,
        // 0, 0.8) against a wall with normal (-1, 0, 0) leaves (0, 0, 0.8), normalized to (0, 0,
        // 1).
        Vector3 slideDirection =
            Vector3::Cross(slideNormal, Vector3::Cross(direction, slideNormal));
        if (slopeIsSteep && slideDirection.y > 0) slideDirection.y = 0;
        slideDirection.Normalize();

        // With minSlowAgainstWallsAngle at 30 the divisor is 0.866: a slide 60 degrees off the
        // move keeps 0.5 / 0.866 = 0.58 of the remainder, and one within 30 degrees keeps it all.
        // Requiring less than 90 keeps the divisor from reaching zero.
        if (slowAgainstWalls && minSlowAgainstWallsAngle < 90) {
            float cosine = std::cos(minSlowAgainstWallsAngle * Math::Deg2Rad);
            float factor = Math::Clamp01(Vector3::Dot(slideDirection, direction) / cosine);
            moveVector = slideDirection * remainingDistance * factor;
        } else {
            moveVector = slideDirection * remainingDistance;
        }
        hitNormal = slideNormal;
    }

    // A slide that goes down and sideways leaves the stored normal as it was; only a straight
    // downward hit replaces it.
    if (direction.y < 0 && Math::Approximately(direction.x, 0) &&
        Math::Approximately(direction.z, 0)) {
        m_DownCollisionNormal = hitNormal;
    }
}

// Push-outs pass null for both pointers, so they shift the position without being reported as
// collisions. The position changes first because the collision record stores the distance from
// m_StartPosition at the contact.
void CharacterKinetrax::MovePosition(const Vector3& moveVector, const Vector3* collideDirection,
                                     const RaycastHit* hitInfo, Vector3& currentPosition) {
    if (Extensions::NotEqualToZero(moveVector.sqrMagnitude())) currentPosition += moveVector;
    if (collideDirection && hitInfo) {
        UpdateCollisionInfo(*collideDirection, *hitInfo, currentPosition);
    }
}

// The flags follow the direction of travel, not the surface normal: a slide going down and
// sideways sets both Sides and Below.
void CharacterKinetrax::UpdateCollisionInfo(const Vector3& direction, const RaycastHit& hitInfo,
                                            const Vector3& currentPosition) {
    if (Extensions::NotEqualToZero(direction.x) || Extensions::NotEqualToZero(direction.z)) {
        collisionFlags_ |= CollisionFlags::Sides;
    }
    if (direction.y > 0) {
        collisionFlags_ |= CollisionFlags::Above;
    } else if (direction.y < 0) {
        collisionFlags_ |= CollisionFlags::Below;
    }

    ++m_StuckInfo.hitCount;

    // The first hit on a collider is the one recorded; later hits on it still add to the flags and
    // hitCount above.
    for (const CollisionInfo& info : m_CollisionInfoDictionary) {
        if (info.collider == hitInfo.collider) return;
    }
    m_CollisionInfoDictionary.emplace_back(this, hitInfo, direction,
                                           (currentPosition - m_StartPosition).magnitude());
}

// The drop is as long as the horizontal move, enough to follow a slope of 45 degrees, unless the
// minimum or the requested fall is longer. Past k_MaxStickToGroundDownDistance it refuses instead
// of shortening the drop.
bool CharacterKinetrax::CanStickToGround(const Vector3& moveVector,
                                         MoveVector& getDownVector) const {
    Vector3 moveVectorNoY(moveVector.x, 0, moveVector.z);
    float downDistance = Math::Max(moveVectorNoY.magnitude(), k_MinStickToGroundDownDistance);
    if (moveVector.y < 0) downDistance = Math::Max(downDistance, std::fabs(moveVector.y));
    if (downDistance <= k_MaxStickToGroundDownDistance) {
        getDownVector = MoveVector(Vector3::down * downDistance, false);
        return true;
    }
    getDownVector = MoveVector(Vector3::zero, true);
    return false;
}

}  // namespace Kinetrax
