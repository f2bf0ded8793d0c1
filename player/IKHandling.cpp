/*
 * Works in two stages: Update samples the world poses of the targets, and OnAnimatorIK hands those
 * samples to the animator together with the weights. Hand does the same work for either side, so
 * left and right differ only in the arguments passed. Goals without a target get weight zero.
 */
#include "player/IKHandling.h"

#include "engine/animation/Animator.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(IKHandling, Behaviour, animator, look, rightHandTarget, leftHandTarget,
               rightHandWeight, leftHandWeight, rightElbowTarget, leftElbowTarget, rightElbowWeight,
               leftElbowWeight, lookAtCameraDirection, lookAtWeight, lookAtBodyWeight,
               lookAtBodyWeightActive, lookAtHeadWeight, lookAtHeadWeightActive, lookAtEyesWeight,
               lookAtEyesWeightActive, lookAtClampWeight, lookAtClampWeightActive);

void IKHandling::Update() {
    // A target that has gone leaves its last pose in the fields; the pose goes unused, since Hand
    // then receives a false flag.
    if (rightHandTarget) {
        rightHandTargetTruePosition = rightHandTarget->position();
        rightHandTargetTrueRotation = rightHandTarget->rotation();
    }
    if (leftHandTarget) {
        leftHandTargetTruePosition = leftHandTarget->position();
        leftHandTargetTrueRotation = leftHandTarget->rotation();
    }
    if (rightElbowTarget) rightElbowTargetTruePosition = rightElbowTarget->position();
    if (leftElbowTarget) leftElbowTargetTruePosition = leftElbowTarget->position();
}

void IKHandling::OnAnimatorIK(int /*layerIndex*/) {
    if (!animator) return;
    if (lookAtCameraDirection) {
        // A part that is switched off passes weight 0 but keeps its configured weight, so
        // switching it on again restores the old strength.
        animator->SetLookAtWeight(lookAtWeight, lookAtBodyWeightActive ? lookAtBodyWeight : 0,
                                  lookAtHeadWeightActive ? lookAtHeadWeight : 0,
                                  lookAtEyesWeightActive ? lookAtEyesWeight : 0,
                                  lookAtClampWeightActive ? lookAtClampWeight : 1);
        if (look) animator->SetLookAtPosition(look->lookPositionFar());
    } else {
        // Zero is written instead of skipping the call, so the result does not depend on a weight
        // set in an earlier pass.
        animator->SetLookAtWeight(0);
    }
    // Whether a target exists is tested now, not in Update, so one lost in between already
    // releases the hand in this pass.
    Hand(AvatarIKGoal::RightHand, AvatarIKHint::RightElbow, static_cast<bool>(rightHandTarget),
         rightHandWeight, rightHandTargetTruePosition, rightHandTargetTrueRotation,
         static_cast<bool>(rightElbowTarget), rightElbowWeight, rightElbowTargetTruePosition);
    Hand(AvatarIKGoal::LeftHand, AvatarIKHint::LeftElbow, static_cast<bool>(leftHandTarget),
         leftHandWeight, leftHandTargetTruePosition, leftHandTargetTrueRotation,
         static_cast<bool>(leftElbowTarget), leftElbowWeight, leftElbowTargetTruePosition);
}

void IKHandling::Hand(AvatarIKGoal goal, AvatarIKHint hint, bool hasHand, float handWeight,
                      const Vector3& handPosition, const Quaternion& handRotation, bool hasElbow,
                      float elbowWeight, const Vector3& elbowPosition) {
    animator->SetIKPositionWeight(goal, hasHand ? handWeight : 0);
    animator->SetIKRotationWeight(goal, hasHand ? handWeight : 0);
    if (hasHand) {
        animator->SetIKPosition(goal, handPosition);
        animator->SetIKRotation(goal, handRotation);
    }
    // The elbow has its own target and weight, so it can be guided while the hand follows the
    // animation.
    animator->SetIKHintPositionWeight(hint, hasElbow ? elbowWeight : 0);
    if (hasElbow) animator->SetIKHintPosition(hint, elbowPosition);
}
