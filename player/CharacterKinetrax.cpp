#include "player/CharacterKinetrax.h"

#include <cassert>
#include <cmath>
#include <string>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflection.h"

namespace Kinetrax {

using engine::Collider;
using engine::Math;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Vector3;

ROLVEX_REFLECT(CharacterKinetrax, engine::Behaviour, playerRootTransform, rootTransformOffset,
               slopeLimit, stepOffset, skinWidth, groundedTestDistance, center, radius, height,
               collisionLayerMask, isLocalHuman, slideAlongCeiling, slowAgainstWalls,
               minSlowAgainstWallsAngle, triggerQuery, slideDownSlopes, slideMaxSpeed,
               slideGravityMultiplier, slideStartDelay, slideStopDelay);

const char* SlidingStateName(SlidingState state) {
    switch (state) {
        case SlidingState::NONE:
            return "NONE";
        case SlidingState::STARTING:
            return "STARTING";
        case SlidingState::SLIDING:
            return "SLIDING";
        case SlidingState::STOPPING:
            return "STOPPING";
    }
    return "?";
}

// ---- value types -------------------------------------------------------------------

CollisionInfo::CollisionInfo(CharacterKinetrax* owner, const RaycastHit& hit,
                             const Vector3& direction, float distance)
    : collider(hit.collider),
      controller(owner),
      sceneObject(hit.collider ? hit.collider->gameObject() : nullptr),
      moveDirection(direction),
      moveLength(distance),
      normal(hit.normal),
      point(hit.point),
      rigidbody(hit.rigidbody()),
      transform(hit.transform()) {}

void StuckInfo::OnMoveLoop() {
    hitCount = 0;
    stuckPositionCount = 0;
    stuckPosition.reset();
    isStuck = false;
}

bool StuckInfo::UpdateStuck(const Vector3& characterPosition, const Vector3& currentMoveVector,
                            const Vector3& originalMoveVector) {
    if (!isStuck) {
        // A slide that has turned back against what was asked for only oscillates.
        if (Extensions::NotEqualToZero(currentMoveVector.sqrMagnitude()) &&
            Vector3::Dot(currentMoveVector, originalMoveVector) <= 0) {
            isStuck = true;
        } else if (hitCount >= k_HitCountForStuck) {
            if (!stuckPosition) {
                stuckPosition = characterPosition;
            } else if (Vector3::Distance(*stuckPosition, characterPosition) <= k_StuckDistance) {
                ++stuckPositionCount;
                if (stuckPositionCount > k_MaxStuckPositionCount) isStuck = true;
            } else {
                stuckPosition.reset();
                stuckPositionCount = 0;
            }
        }
    }
    if (isStuck) {
        OnMoveLoop();
        return true;
    }
    return false;
}

bool Extensions::IsEqualToZero(float value) {
    return std::fabs(value) < Math::Epsilon;
}

bool Extensions::NotEqualToZero(float value) {
    return std::fabs(value) > Math::Epsilon;
}

Vector3 Helpers::GetTopSphereWorldPosition(const Vector3& position,
                                           const Vector3& transformedCenter, float scaledRadius,
                                           float scaledHeight) {
    return position + transformedCenter + Vector3::up * (scaledHeight * 0.5f - scaledRadius);
}

Vector3 Helpers::GetBottomSphereWorldPosition(const Vector3& position,
                                              const Vector3& transformedCenter, float scaledRadius,
                                              float scaledHeight) {
    return position + transformedCenter - Vector3::up * (scaledHeight * 0.5f - scaledRadius);
}

Vector3 Helpers::GetTopSphereWorldPositionSimulated(const engine::Transform& transform,
                                                    const Vector3& center, float scaledRadius,
                                                    float height) {
    return GetTopSphereWorldPosition(transform.position(), transform.TransformVector(center),
                                     scaledRadius, height * transform.lossyScale().y);
}

Vector3 Helpers::GetBottomSphereWorldPositionSimulated(const engine::Transform& transform,
                                                       const Vector3& center, float scaledRadius,
                                                       float height) {
    return GetBottomSphereWorldPosition(transform.position(), transform.TransformVector(center),
                                        scaledRadius, height * transform.lossyScale().y);
}

Vector3 Helpers::CalculateCenterWithSameFootPosition(const Vector3& center, float height,
                                                     float newHeight, float skinWidth) {
    float footY = center.y - (height * 0.5f + skinWidth);
    return {center.x, footY + (newHeight * 0.5f + skinWidth), center.z};
}

bool Helpers::IsMoveVectorAlmostZero(const Vector3& moveVector, float smallMoveVector) {
    return std::fabs(moveVector.x) <= smallMoveVector &&
           std::fabs(moveVector.y) <= smallMoveVector && std::fabs(moveVector.z) <= smallMoveVector;
}

// ---- creation and per-frame work ---------------------------------------------------

CharacterKinetrax::CharacterKinetrax() {
    // Reused by every move, so the ordinary path allocates nothing.
    m_MoveVectors.reserve(4);
    m_CollisionInfoDictionary.reserve(k_MaxMoveIterations);
}

void CharacterKinetrax::Awake() {
    m_CapsuleCollider = GetComponent<engine::CapsuleCollider>();
    if (m_CapsuleCollider) {
        // Triggers and other colliders report the capsule as they would a rigid body.
        m_CapsuleCollider->SetCharacterController(true);
        ApplyCapsuleShape(center, radius, height);
    } else {
        engine::Debug::LogErrorFormat(
            "CharacterKinetrax on '{}' needs a CapsuleCollider on the same object; it will "
            "not push itself out of other colliders",
            gameObject()->name());
    }
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }
    defaultHeight_ = height;
    m_DefaultCenter = center;
    SetRootToOffset();
    m_SlopeMovementOffset = stepOffset / std::tan(slopeLimit * Math::Deg2Rad);
}

void CharacterKinetrax::Update() {
    UpdateSlideDownSlopes();
}

void CharacterKinetrax::LateUpdate() {
    // Animation moves the root bone every frame; keep it where the capsule expects it.
    SetRootToOffset();
}

void CharacterKinetrax::SetRootToOffset() {
    if (playerRootTransform) playerRootTransform->SetLocalPosition(rootTransformOffset);
}

// ---- geometry ----------------------------------------------------------------------

float CharacterKinetrax::scaledRadius() const {
    Vector3 scale = transform()->lossyScale();
    return radius * Math::Max({scale.x, scale.y, scale.z});
}

float CharacterKinetrax::scaledHeight() const {
    return height * transform()->lossyScale().y;
}

Vector3 CharacterKinetrax::transformedCenter() const {
    return transform()->TransformVector(center);
}

Vector3 CharacterKinetrax::GetTopSphereWorldPosition(const Vector3& position) const {
    return Helpers::GetTopSphereWorldPosition(position, transformedCenter(), scaledRadius(),
                                              scaledHeight());
}

Vector3 CharacterKinetrax::GetBottomSphereWorldPosition(const Vector3& position) const {
    return Helpers::GetBottomSphereWorldPosition(position, transformedCenter(), scaledRadius(),
                                                 scaledHeight());
}

Vector3 CharacterKinetrax::GetFootWorldPosition(const Vector3& position) const {
    return position + transformedCenter() - Vector3::up * (scaledHeight() * 0.5f + skinWidth);
}

Vector3 CharacterKinetrax::GetFootWorldPosition() const {
    return GetFootWorldPosition(transform()->position());
}

engine::Bounds CharacterKinetrax::bounds() const {
    if (m_CapsuleCollider) return m_CapsuleCollider->bounds();
    return engine::Bounds(transform()->position(), Vector3::zero);
}

// ---- the move ----------------------------------------------------------------------

CollisionFlags CharacterKinetrax::Move(const Vector3& moveVector) {
    MoveInternal(moveVector, true, false, false);
    return collisionFlags_;
}

void CharacterKinetrax::MoveInternal(const Vector3& moveVector, bool slideWhenMovingDown,
                                     bool forceTryStickToGround, bool doNotStepOffset) {
    assert(!m_Broadcasting && "collision listeners must not move the controller they listen to");
    Vector3 moveVectorNoY(moveVector.x, 0, moveVector.z);
    bool tryToStickToGround = false;
    if (isGrounded_) {
        tryToStickToGround =
            forceTryStickToGround ||
            (moveVector.y <= 0 && Extensions::NotEqualToZero(moveVectorNoY.sqrMagnitude()));
    }

    m_StartPosition = transform()->position();
    collisionFlags_ = CollisionFlags::None;
    m_CollisionInfoDictionary.clear();
    m_DownCollisionNormal.reset();

    if (moveVector.y > 0 && slidingState_ != SlidingState::NONE) {
        engine::Debug::Log(std::string("CharacterKinetrax: a jump stopped sliding: ") +
                           SlidingStateName(slidingState_));
        slidingState_ = SlidingState::NONE;
    }

    MoveLoop(moveVector, tryToStickToGround, slideWhenMovingDown, doNotStepOffset);

    UpdateGrounded(collisionFlags_, moveVector.y <= 0 || tryToStickToGround);

    // A move made without elapsed time (a paused frame) has no speed to report.
    float frameTime = engine::Time::deltaTime;
    velocity_ =
        frameTime > 0 ? (transform()->position() - m_StartPosition) / frameTime : Vector3::zero;

    BroadcastCollisionEvent();
}

void CharacterKinetrax::MoveLoop(const Vector3& moveVector, bool tryToStickToGround,
                                 bool slideWhenMovingDown, bool doNotStepOffset) {
    m_MoveVectors.clear();
    m_NextMoveVectorIndex = 0;
    SplitMoveVector(moveVector, slideWhenMovingDown, doNotStepOffset);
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
            remaining.canSlide = false;
        }

        if (!collided || Extensions::IsEqualToZero(remaining.moveVector.sqrMagnitude())) {
            if (m_NextMoveVectorIndex < static_cast<int32_t>(m_MoveVectors.size())) {
                remaining = m_MoveVectors[m_NextMoveVectorIndex++];
            } else {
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
        if (GetPenetrationInfo(penetrationDistance, penetrationDirection, currentPosition, true)) {
            MovePosition(penetrationDirection * penetrationDistance, nullptr, nullptr,
                         currentPosition);
        }
        moveVector = Vector3::zero;
        return false;
    }

    bool hitSmallCapsule = hits.UseSmall();
    MoveAwayFromObstacle(moveVector, hits.Chosen(), direction, distance, canSlide, tryGrounding,
                         hitSmallCapsule, currentPosition);
    return true;
}

void CharacterKinetrax::MoveAwayFromObstacle(Vector3& moveVector, const RaycastHit& hitInfoCapsule,
                                             const Vector3& direction, float distance,
                                             bool canSlide, bool tryGrounding, bool hitSmallCapsule,
                                             Vector3& currentPosition) {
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

    float penetrationDistance = 0;
    Vector3 penetrationDirection;
    if (GetPenetrationInfo(penetrationDistance, penetrationDirection, currentPosition, true,
                           nullptr, &hitInfoCapsule)) {
        MovePosition(penetrationDirection * penetrationDistance, nullptr, nullptr, currentPosition);
    }

    if (tryGrounding || remainingDistance <= 0 || !canSlide) {
        moveVector = Vector3::zero;
    } else {
        bool slopeIsSteep = false;
        Vector3 vectorWithoutY(moveVector.x, 0, moveVector.z);
        if (Extensions::NotEqualToZero(vectorWithoutY.sqrMagnitude())) {
            slopeIsSteep = IsSteepSlopeAgainst(hitNormal, direction);
        }
        // A slope too steep to walk acts as a wall: sliding along it never gains height.
        Vector3 slideNormal = hitNormal;
        if (slopeIsSteep && slideNormal.y > 0) {
            slideNormal.y = 0;
            slideNormal.Normalize();
        }
        Vector3 slideDirection =
            Vector3::Cross(slideNormal, Vector3::Cross(direction, slideNormal));
        if (slopeIsSteep && slideDirection.y > 0) slideDirection.y = 0;
        slideDirection.Normalize();

        if (slowAgainstWalls && minSlowAgainstWallsAngle < 90) {
            float cosine = std::cos(minSlowAgainstWallsAngle * Math::Deg2Rad);
            float factor = Math::Clamp01(Vector3::Dot(slideDirection, direction) / cosine);
            moveVector = slideDirection * remainingDistance * factor;
        } else {
            moveVector = slideDirection * remainingDistance;
        }
        hitNormal = slideNormal;
    }

    if (direction.y < 0 && Math::Approximately(direction.x, 0) &&
        Math::Approximately(direction.z, 0)) {
        m_DownCollisionNormal = hitNormal;
    }
}

void CharacterKinetrax::MovePosition(const Vector3& moveVector, const Vector3* collideDirection,
                                     const RaycastHit* hitInfo, Vector3& currentPosition) {
    if (Extensions::NotEqualToZero(moveVector.sqrMagnitude())) currentPosition += moveVector;
    if (collideDirection && hitInfo) {
        UpdateCollisionInfo(*collideDirection, *hitInfo, currentPosition);
    }
}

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

    for (const CollisionInfo& info : m_CollisionInfoDictionary) {
        if (info.collider == hitInfo.collider) return;
    }
    m_CollisionInfoDictionary.emplace_back(this, hitInfo, direction,
                                           (currentPosition - m_StartPosition).magnitude());
}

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

void CharacterKinetrax::UpdateGrounded(CollisionFlags movedCollisionFlags, bool doDownCast) {
    bool hitBelow = HasFlag(movedCollisionFlags, CollisionFlags::Below);
    if (hitBelow || !doDownCast) {
        isGrounded_ = hitBelow;
        return;
    }
    RaycastHit hitInfo;
    isGrounded_ = CheckCollisionBelow(groundedTestDistance, hitInfo, transform()->position(),
                                      Vector3::zero, true, isLocalHuman, isLocalHuman);
}

bool CharacterKinetrax::CheckCollisionBelow(float distance, RaycastHit& hitInfo,
                                            const Vector3& currentPosition,
                                            const Vector3& offsetPosition, bool useSphereCast,
                                            bool useSecondSphereCast, bool adjustPositionSlightly) {
    float lift = adjustPositionSlightly ? k_CollisionOffset : 0.0f;
    if (useSphereCast) {
        if (SmallSphereCast(Vector3::down, skinWidth + distance, hitInfo, offsetPosition, true,
                            currentPosition)) {
            hitInfo.distance = Math::Max(0.0f, hitInfo.distance - skinWidth);
            return true;
        }
        if (!useSecondSphereCast) return false;
        // Raised a little so that ground the inflated sphere already touches still counts.
        if (!BigSphereCast(Vector3::down, distance + lift, hitInfo,
                           offsetPosition + Vector3::up * lift, true, currentPosition)) {
            return false;
        }
    } else {
        Vector3 origin =
            GetFootWorldPosition(currentPosition) + offsetPosition + Vector3::up * lift;
        if (!QueryRaycast(origin, Vector3::down, hitInfo, distance + lift)) return false;
    }
    hitInfo.distance = Math::Max(0.0f, hitInfo.distance - lift);
    return true;
}

void CharacterKinetrax::BroadcastCollisionEvent() {
    if (collision.empty() || m_CollisionInfoDictionary.empty()) return;
    m_Broadcasting = true;
    // By index: should a listener move this controller after all, the records change
    // under the loop but nothing dangles.
    for (size_t i = 0; i < m_CollisionInfoDictionary.size(); ++i) {
        CollisionInfo info = m_CollisionInfoDictionary[i];
        collision.Invoke(info);
    }
    m_Broadcasting = false;
}

// ---- casts -------------------------------------------------------------------------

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

// ---- penetration and overlaps ------------------------------------------------------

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

void CharacterKinetrax::ApplyCapsuleShape(const Vector3& newCenter, float newRadius,
                                          float newHeight) {
    if (!m_CapsuleCollider) return;
    m_CapsuleCollider->SetCenter(newCenter);
    m_CapsuleCollider->SetRadius(newRadius);
    m_CapsuleCollider->SetHeight(newHeight);
}

// ---- slope sliding -----------------------------------------------------------------

bool CharacterKinetrax::IsSlideableAngle(float slopeAngle, float slopeLimit) {
    return slopeAngle >= slopeLimit && slopeAngle < k_MaxSlideAngle;
}

float CharacterKinetrax::CalculateSlideVerticalVelocity(const Vector3& slopeNormal,
                                                        float slidingTime,
                                                        float slideGravityMultiplier,
                                                        float slideMaxSpeed) {
    float slopeAngle = Vector3::Angle(Vector3::up, slopeNormal);
    float speed = Math::Clamp01(slopeAngle / 90.0f) * std::fabs(engine::Physics::gravity.y) *
                  slideGravityMultiplier * slidingTime;
    return -Math::Clamp(speed, 0.0f, std::fabs(slideMaxSpeed));
}

void CharacterKinetrax::UpdateSlideDownSlopes() {
    if (!slideDownSlopes || !isGrounded_) {
        slidingState_ = SlidingState::NONE;
        return;
    }
    switch (slidingState_) {
        case SlidingState::NONE:
            slidingState_ = UpdateSlidingNONE();
            return;
        case SlidingState::STARTING:
            slidingState_ = UpdateSlidingSTARTING();
            return;
        case SlidingState::SLIDING:
            slidingState_ = UpdateSlidingSLIDING();
            return;
        case SlidingState::STOPPING:
            slidingState_ = UpdateSlidingSTOPPING();
            return;
    }
    engine::Debug::LogError("Unhandled sliding state: " +
                            std::to_string(static_cast<int>(slidingState_)));
}

bool CharacterKinetrax::IsSlideableSlope(const Vector3& slopeNormal) const {
    return IsSlideableAngle(Vector3::Angle(Vector3::up, slopeNormal), slopeLimit);
}

SlidingState CharacterKinetrax::UpdateSlidingNONE() {
    Vector3 slopeNormal;
    if (!CastForSlopeNormal(slopeNormal) || !IsSlideableSlope(slopeNormal)) {
        return SlidingState::NONE;
    }
    slidingStartedTime_ = engine::Time::time;
    return SlidingState::STARTING;
}

SlidingState CharacterKinetrax::UpdateSlidingSTARTING() {
    Vector3 slopeNormal;
    if (!ReuseOrCastForSlopeNormal(slopeNormal) || !IsSlideableSlope(slopeNormal)) {
        return SlidingState::NONE;
    }
    if (engine::Time::time >= slidingStartedTime_ + slideStartDelay) return SlidingState::SLIDING;
    return SlidingState::STARTING;
}

SlidingState CharacterKinetrax::UpdateSlidingSLIDING() {
    Vector3 slopeNormal;
    float now = engine::Time::time;
    if (ReuseOrCastForSlopeNormal(slopeNormal) && IsSlideableSlope(slopeNormal) &&
        DoSlideMove(slopeNormal, now - slidingStartedTime_)) {
        return SlidingState::SLIDING;
    }
    slidingStoppedTime_ = now;
    return SlidingState::STOPPING;
}

SlidingState CharacterKinetrax::UpdateSlidingSTOPPING() {
    Vector3 slopeNormal;
    if (CastForSlopeNormal(slopeNormal) && IsSlideableSlope(slopeNormal)) {
        return SlidingState::SLIDING;
    }
    if (engine::Time::time >= slidingStoppedTime_ + slideStopDelay) return SlidingState::NONE;
    return SlidingState::STOPPING;
}

bool CharacterKinetrax::ReuseOrCastForSlopeNormal(Vector3& slopeNormal) {
    if (m_DownCollisionNormal) {
        slopeNormal = *m_DownCollisionNormal;
        return true;
    }
    return CastForSlopeNormal(slopeNormal);
}

bool CharacterKinetrax::CastForSlopeNormal(Vector3& slopeNormal) {
    Vector3 position = transform()->position();
    RaycastHit hitInfo;
    if (!SmallSphereCast(Vector3::down, skinWidth + k_SlideDownSlopeTestDistance, hitInfo,
                         Vector3::zero, true, position)) {
        slopeNormal = Vector3::zero;
        return false;
    }
    Vector3 rayOrigin = GetBottomSphereWorldPosition(position);
    Vector3 rayVector = hitInfo.point - rayOrigin;
    RaycastHit rayHit;
    if (QueryRaycast(rayOrigin, rayVector.normalized(), rayHit,
                     rayVector.magnitude() * k_RaycastScaleDistance) &&
        rayHit.collider == hitInfo.collider) {
        slopeNormal = rayHit.normal;
    } else {
        slopeNormal = hitInfo.normal;
    }
    return true;
}

bool CharacterKinetrax::DoSlideMove(const Vector3& slopeNormal, float slidingTimeElapsed) {
    float velocityY = CalculateSlideVerticalVelocity(slopeNormal, slidingTimeElapsed,
                                                     slideGravityMultiplier, slideMaxSpeed);
    Vector3 push =
        Vector3(slopeNormal.x, 0, slopeNormal.z).normalized() * k_PushAwayFromSlopeDistance;
    Vector3 moveVector(push.x, velocityY * engine::Time::deltaTime, push.z);

    // The slide is the controller's own doing; what the locomotion reads stays as its
    // last move left it.
    CollisionFlags oldCollisionFlags = collisionFlags_;
    Vector3 oldVelocity = velocity_;
    MoveInternal(moveVector, true, true, true);
    bool slidOnFreely = !HasFlag(collisionFlags_, CollisionFlags::Sides);
    collisionFlags_ = oldCollisionFlags;
    velocity_ = oldVelocity;
    return slidOnFreely;
}

// ---- height, centre and placement --------------------------------------------------

float CharacterKinetrax::ValidateHeight(float newHeight) const {
    return Math::Max(newHeight, radius * 2.0f);
}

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
    if (checkForPenetration && Depenetrate(virtualPosition) &&
        CheckCapsule(virtualPosition, true, Vector3::zero)) {
        height = oldHeight;
        center = oldCenter;
        transform()->SetPosition(oldPosition);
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
    ValidateCapsule(true, virtualPosition);

    return SettleResizedCapsule(height, oldCenter, oldPosition, virtualPosition,
                                checkForPenetration, updateGrounded);
}

bool CharacterKinetrax::TrySetHeight(float newHeight, bool preserveFootPosition,
                                     bool checkForPenetration, bool updateGrounded) {
    if (checkForPenetration && !CanSetHeight(newHeight, preserveFootPosition)) return false;

    float validHeight = ValidateHeight(newHeight);
    Vector3 newCenter = CenterForHeight(validHeight, preserveFootPosition);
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

void CharacterKinetrax::SetPosition(const Vector3& position, bool updateGrounded) {
    transform()->SetPosition(position);
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
}

}  // namespace Kinetrax
