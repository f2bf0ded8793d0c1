/*
 * A move clears the per-move state, lets MoveLoop displace the object, then derives the grounded
 * flag, the velocity and the collision report from the outcome. The grounded flag left by one move
 * decides whether the next may stick to the ground. The geometry helpers work from a position
 * passed in plus the capsule's centre offset, which is cached for the length of a move; the cache
 * is therefore set before MoveLoop and dropped before listeners run. Sizes stay unscaled in the
 * fields and are scaled on each read.
 */
#include "player/CharacterKinetrax.h"

// The controller's creation, its geometry, the move's outer steps, the grounded test
// that ends every move and the collision report.

#include <cassert>
#include <cmath>
#include <string>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/math/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace Kinetrax {

using engine::Math;
using engine::RaycastHit;
using engine::Vector3;

// The capsule's size goes through its setters, which refuse what can make no capsule.
[[maybe_unused]] static const auto characterKinetraxType =
    engine::Reflect<CharacterKinetrax>("CharacterKinetrax")
        .Base<engine::Behaviour>()
            ROLVEX_REFLECT_FIELDS(CharacterKinetrax, playerRootTransform, rootTransformOffset,
                                  slopeLimit, stepOffset, skinWidth, groundedTestDistance, center)
        .Property("radius", &CharacterKinetrax::radiusSetting, &CharacterKinetrax::SetRadiusSetting)
        .Property("height", &CharacterKinetrax::heightSetting, &CharacterKinetrax::SetHeightSetting)
            ROLVEX_REFLECT_FIELDS(CharacterKinetrax, collisionLayerMask, isLocalHuman,
                                  slideAlongCeiling, slowAgainstWalls, minSlowAgainstWallsAngle,
                                  triggerQuery, slideDownSlopes, slideMaxSpeed,
                                  slideGravityMultiplier, slideStartDelay, slideStopDelay);

// ---- the capsule's size as data sets it ----------------------------------------------

bool CharacterKinetrax::AcceptSize(const char* field, float value, float kept) const {
    // Infinity would pass the comparison with 0, so isfinite is what refuses it; NaN fails both
    // tests.
    if (std::isfinite(value) && value > 0) return true;
    engine::Debug::LogErrorFormat(
        "CharacterKinetrax on '{}': {} must be a length above 0, not {}; it stays {}",
        gameObject() ? gameObject()->name() : std::string("(no object)"), field, value, kept);
    return false;
}

void CharacterKinetrax::SetRadiusSetting(float value) {
    if (AcceptSize("radius", value, radius)) radius = value;
}

void CharacterKinetrax::SetHeightSetting(float value) {
    if (AcceptSize("height", value, height)) height = value;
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
        // This controller writes the object's position itself, so forces and gravity must not move
        // the body as well.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }
    defaultHeight_ = height;
    m_DefaultCenter = center;
    SetRootToOffset();
    // The horizontal run over which a slope at the limit climbs one stepOffset: 0.3 / tan(45°) =
    // 0.3 m with the defaults, about 0.17 m at a 60 degree limit.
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
    // The largest axis decides, so the default radius 0.5 under a scale of (3, 1, 1) becomes 1.5,
    // while the height, which follows y alone, stays 2.
    return radius * Math::Max({scale.x, scale.y, scale.z});
}

float CharacterKinetrax::scaledHeight() const {
    return height * transform()->lossyScale().y;
}

Vector3 CharacterKinetrax::transformedCenter() const {
    if (m_MoveCenter) return *m_MoveCenter;
    // Rotates and scales the centre but leaves out the object's position, so callers can add the
    // result to a position the object has not reached yet.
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
    // With the default sizes and a zero centre this lies 2 × 0.5 + 0.08 = 1.08 m below the
    // position. The skin width is added unscaled.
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
    // A nested move would clear the collision records that the broadcast is still walking through.
    assert(!m_Broadcasting && "collision listeners must not move the controller they listen to");
    Vector3 moveVectorNoY(moveVector.x, 0, moveVector.z);
    bool tryToStickToGround = false;
    // Still the result of the previous move. From the ground, a level or descending move with some
    // horizontal part sticks; a jump or a purely vertical move does so only when forced.
    if (isGrounded_) {
        tryToStickToGround =
            forceTryStickToGround ||
            (moveVector.y <= 0 && Extensions::NotEqualToZero(moveVectorNoY.sqrMagnitude()));
    }

    // Kept for the velocity, which needs the position from before MoveLoop changes it.
    m_StartPosition = transform()->position();
    m_MoveCenter = transform()->TransformVector(center);
    collisionFlags_ = CollisionFlags::None;
    // The records belong to a single move; any left over would be reported to the listeners again.
    m_CollisionInfoDictionary.clear();
    m_DownCollisionNormal.reset();

    if (moveVector.y > 0 && slidingState_ != SlidingState::NONE) {
        engine::Debug::Log(std::string("CharacterKinetrax: a jump stopped sliding: ") +
                           SlidingStateName(slidingState_));
        slidingState_ = SlidingState::NONE;
    }

    MoveLoop(moveVector, tryToStickToGround, slideWhenMovingDown, doNotStepOffset);

    // An upward move that isn't sticking skips the downward probe. Otherwise the ground just left,
    // still within reach on the first step of a jump, would count as standing on it.
    UpdateGrounded(collisionFlags_, moveVector.y <= 0 || tryToStickToGround);

    // A move made without elapsed time (a paused frame) has no speed to report.
    float frameTime = engine::Time::deltaTime;
    // Measured from the distance really covered, not the one asked for: a 0.1 m request stopped by
    // a wall after 0.04 m in 0.02 s gives 2 m/s.
    velocity_ =
        frameTime > 0 ? (transform()->position() - m_StartPosition) / frameTime : Vector3::zero;
    // Dropped before the broadcast, so that listeners asking for the foot position, and everything
    // after the move, see later turns or changes of centre.
    m_MoveCenter.reset();

    BroadcastCollisionEvent();
}

// ---- grounded test and collision report ----------------------------------------

void CharacterKinetrax::UpdateGrounded(CollisionFlags movedCollisionFlags, bool doDownCast) {
    bool hitBelow = HasFlag(movedCollisionFlags, CollisionFlags::Below);
    // Touching something below during the move settles it without a cast. With no such touch and
    // no probe wanted, the capsule is airborne.
    if (hitBelow || !doDownCast) {
        isGrounded_ = hitBelow;
        return;
    }
    RaycastHit hitInfo;
    isGrounded_ = CheckCollisionBelow(groundedTestDistance, hitInfo, transform()->position(),
                                      Vector3::zero, true, isLocalHuman, isLocalHuman);
}

// Probes with the small sphere first, then, if asked, with the big one; without spheres a single
// ray from the foot is used. Each branch takes its own extra reach off the hit distance again, so
// callers can compare results whichever probe hit.
bool CharacterKinetrax::CheckCollisionBelow(float distance, RaycastHit& hitInfo,
                                            const Vector3& currentPosition,
                                            const Vector3& offsetPosition, bool useSphereCast,
                                            bool useSecondSphereCast, bool adjustPositionSlightly) {
    float lift = adjustPositionSlightly ? k_CollisionOffset : 0.0f;
    if (useSphereCast) {
        // The small sphere starts a skin width above where the capsule rests, so that gap is added
        // to the reach: 0.08 + 0.002 = 0.082 m for the default grounded test.
        if (SmallSphereCast(Vector3::down, skinWidth + distance, hitInfo, offsetPosition, true,
                            currentPosition)) {
            // A hit at 0.081 m comes back as 0.001 m; one inside the skin width comes back as 0,
            // not as a negative distance.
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
        // The foot already lies a skin width below the capsule, so here only the lift is added to
        // the distance.
        Vector3 origin =
            GetFootWorldPosition(currentPosition) + offsetPosition + Vector3::up * lift;
        if (!QueryRaycast(origin, Vector3::down, hitInfo, distance + lift)) return false;
    }
    // Takes the raised start back out: with a lift of 0.001, a hit at 0.0015 m is reported as
    // 0.0005 m.
    hitInfo.distance = Math::Max(0.0f, hitInfo.distance - lift);
    return true;
}

void CharacterKinetrax::BroadcastCollisionEvent() {
    if (collision.empty() || m_CollisionInfoDictionary.empty()) return;
    m_Broadcasting = true;
    // By index: should a listener move this controller after all, the records change
    // under the loop but nothing dangles.
    for (size_t i = 0; i < m_CollisionInfoDictionary.size(); ++i) {
        // Copied so that the listener's argument stays valid even if the list is cleared or
        // refilled during Invoke.
        CollisionInfo info = m_CollisionInfoDictionary[i];
        collision.Invoke(info);
    }
    m_Broadcasting = false;
}

}  // namespace Kinetrax
