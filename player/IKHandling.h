#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

class PlayerLook;

namespace engine {
class Animator;
enum class AvatarIKGoal;
enum class AvatarIKHint;
}  // namespace engine

/// Pins the hands (and bends the elbows) towards targets through the animator's
/// inverse kinematics, and turns the head and body towards where the camera looks.
/// A hand or elbow without a target is left to the animation.
class IKHandling : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> animator;
    /// Source of the look point.
    engine::Ref<PlayerLook> look;
    engine::Ref<engine::Transform> rightHandTarget;
    engine::Ref<engine::Transform> leftHandTarget;
    /// 0..1: position and rotation weight of the hand goal.
    float rightHandWeight = 1;
    float leftHandWeight = 1;
    engine::Ref<engine::Transform> rightElbowTarget;
    engine::Ref<engine::Transform> leftElbowTarget;
    float rightElbowWeight = 1;
    float leftElbowWeight = 1;
    bool lookAtCameraDirection = true;
    float lookAtWeight = 1;
    float lookAtBodyWeight = 1;
    /// The body turns with the look-at target (forced look); off in free look so the
    /// head turns alone.
    bool lookAtBodyWeightActive = true;
    float lookAtHeadWeight = 1;
    bool lookAtHeadWeightActive = true;
    float lookAtEyesWeight = 0;
    bool lookAtEyesWeightActive = true;
    float lookAtClampWeight = 0.3f;
    /// Off: the look-at is not clamped (clamp weight 1).
    bool lookAtClampWeightActive = true;

protected:
    void Update() override;
    void OnAnimatorIK(int layerIndex) override;

private:
    void Hand(engine::AvatarIKGoal goal, engine::AvatarIKHint hint, bool hasHand, float handWeight,
              const engine::Vector3& handPosition, const engine::Quaternion& handRotation,
              bool hasElbow, float elbowWeight, const engine::Vector3& elbowPosition);

    // The targets' poses taken in the frame's update: the IK pass uses these.
    engine::Vector3 rightHandTargetTruePosition;
    engine::Quaternion rightHandTargetTrueRotation;
    engine::Vector3 rightElbowTargetTruePosition;
    engine::Vector3 leftHandTargetTruePosition;
    engine::Quaternion leftHandTargetTrueRotation;
    engine::Vector3 leftElbowTargetTruePosition;
};
