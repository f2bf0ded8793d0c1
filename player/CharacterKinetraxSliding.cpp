/*
 * Slides a grounded character down ground that is too steep to stand on, by way of a small state
 * machine. UpdateSlideDownSlopes runs the handler of the current state and stores the state it
 * returns, so each call makes at most one transition. The handlers get the slope's normal from the
 * last downward collision or from a sphere cast, and judge it by its angle to up. NONE and
 * STARTING only test and wait, SLIDING moves the character, and STOPPING waits for slideStopDelay
 * unless a slideable slope turns up again.
 */
#include "player/CharacterKinetrax.h"

// The controller's own slide down slopes too steep to stand on.

#include <cmath>
#include <string>

#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/math/Math.h"

namespace Kinetrax {

using engine::Math;
using engine::RaycastHit;
using engine::Vector3;

bool CharacterKinetrax::IsSlideableAngle(float slopeAngle, float slopeLimit) {
    // The lower bound is inclusive and the upper one exclusive: with a slopeLimit of 45, ground at
    // exactly 45 degrees slides, while anything at k_MaxSlideAngle or above counts as a wall.
    return slopeAngle >= slopeLimit && slopeAngle < k_MaxSlideAngle;
}

float CharacterKinetrax::CalculateSlideVerticalVelocity(const Vector3& slopeNormal,
                                                        float slidingTime,
                                                        float slideGravityMultiplier,
                                                        float slideMaxSpeed) {
    float slopeAngle = Vector3::Angle(Vector3::up, slopeNormal);
    // Speed grows linearly with time and with the angle's share of 90 degrees. With gravity.y at
    // -10, a multiplier of 1 and a 45 degree slope, 2 seconds give 0.5 * 10 * 1 * 2 = 10, returned
    // as -10, or as -4 when slideMaxSpeed is 4.
    float speed = Math::Clamp01(slopeAngle / 90.0f) * std::fabs(engine::Physics::gravity.y) *
                  slideGravityMultiplier * slidingTime;
    return -Math::Clamp(speed, 0.0f, std::fabs(slideMaxSpeed));
}

void CharacterKinetrax::UpdateSlideDownSlopes() {
    // Leaving the ground or switching the feature off ends a slide from whatever state it is in,
    // without waiting for slideStopDelay.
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
    // Nothing is reused here: a slide begins only on a normal cast in this call.
    if (!CastForSlopeNormal(slopeNormal) || !IsSlideableSlope(slopeNormal)) {
        return SlidingState::NONE;
    }
    // This stamp serves both the start delay and the slide's speed, so time spent in STARTING
    // already counts as sliding time. With a slideStartDelay of 0.5, the first slide move is
    // computed for at least 0.5 seconds.
    slidingStartedTime_ = engine::Time::time;
    return SlidingState::STARTING;
}

SlidingState CharacterKinetrax::UpdateSlidingSTARTING() {
    Vector3 slopeNormal;
    // Losing the slope during the delay returns to NONE, so the next slope has to wait the full
    // delay again.
    if (!ReuseOrCastForSlopeNormal(slopeNormal) || !IsSlideableSlope(slopeNormal)) {
        return SlidingState::NONE;
    }
    if (engine::Time::time >= slidingStartedTime_ + slideStartDelay) return SlidingState::SLIDING;
    return SlidingState::STARTING;
}

SlidingState CharacterKinetrax::UpdateSlidingSLIDING() {
    Vector3 slopeNormal;
    float now = engine::Time::time;
    // The order matters: DoSlideMove really moves the character, so it may run only after the
    // normal has been found and judged slideable. Its false result, a hit at the side, ends the
    // slide like a lost slope does.
    if (ReuseOrCastForSlopeNormal(slopeNormal) && IsSlideableSlope(slopeNormal) &&
        DoSlideMove(slopeNormal, now - slidingStartedTime_)) {
        return SlidingState::SLIDING;
    }
    slidingStoppedTime_ = now;
    return SlidingState::STOPPING;
}

SlidingState CharacterKinetrax::UpdateSlidingSTOPPING() {
    Vector3 slopeNormal;
    // Resuming leaves slidingStartedTime_ alone, so the speed continues from the slide's first
    // start instead of from zero.
    if (CastForSlopeNormal(slopeNormal) && IsSlideableSlope(slopeNormal)) {
        return SlidingState::SLIDING;
    }
    if (engine::Time::time >= slidingStoppedTime_ + slideStopDelay) return SlidingState::NONE;
    return SlidingState::STOPPING;
}

// Prefers the normal recorded by a downward collision, which saves a cast; only when none is
// recorded does it probe.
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
    // A sphere touching an edge reports a normal that depends on where its round side met it. A
    // ray from the bottom sphere towards the contact reads the surface itself, and is trusted only
    // if it meets the same collider; otherwise the sphere's normal stands.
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
    // Normalizing the horizontal part makes the push equally long on gentle and steep slopes: a
    // normal of (0.6, 0.8, 0) gives a direction of (1, 0, 0). The push is a distance per call,
    // while the vertical part is a velocity scaled by deltaTime.
    Vector3 push =
        Vector3(slopeNormal.x, 0, slopeNormal.z).normalized() * k_PushAwayFromSlopeDistance;
    Vector3 moveVector(push.x, velocityY * engine::Time::deltaTime, push.z);

    // The slide is the controller's own doing; what the locomotion reads stays as its
    // last move left it.
    CollisionFlags oldCollisionFlags = collisionFlags_;
    Vector3 oldVelocity = velocity_;
    MoveInternal(moveVector, true, true, true);
    // Has to be read before the next line puts the old flags back, or it would report the
    // locomotion's last move instead of the slide.
    bool slidOnFreely = !HasFlag(collisionFlags_, CollisionFlags::Sides);
    collisionFlags_ = oldCollisionFlags;
    velocity_ = oldVelocity;
    return slidOnFreely;
}

}  // namespace Kinetrax
