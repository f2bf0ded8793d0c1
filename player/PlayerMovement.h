#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/LayerMask.h"
#include "player/MoveState.h"

class Health;
class Breath;
class Combat;
class PlayerLook;
class PlayerMountUsage;
class UIHud;

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
}  // namespace engine

namespace Kinetrax {
class CharacterKinetrax;
}

/// Turns touch input into the player's locomotion, one state per physics step.
/// Links left unset are taken from the same object when it wakes.
class PlayerMovement : public engine::Behaviour {
public:
    /// Its "Sitting" and "Sleeping" parameters; layer 0 times `jumpLeg`.
    engine::Ref<engine::Animator> animator;
    engine::Ref<Health> health;
    engine::Ref<Kinetrax::CharacterKinetrax> controller;
    /// Plays footsteps, jump and landing clips.
    engine::Ref<engine::AudioSource> feetAudio;
    /// Its `stunned` flag stops movement.
    engine::Ref<Combat> combat;
    engine::Ref<PlayerLook> look;
    engine::Ref<PlayerMountUsage> mountUsage;
    /// The body collider: its bounds give the body height and the ladder overlap.
    engine::Ref<engine::Collider> collider;
    /// Raw joystick axes of the current step.
    float horizontal = 0;
    float vertical = 0;
    /// A cast is in progress; freezes movement input, jumping and attacking.
    static inline bool castPro = false;
    /// The one-second pick-up lock: movement, jumping and attacking wait while set.
    static inline bool pickingUp = false;
    /// The player turns to face `target` every step.
    bool targetFollow = false;
    MoveState state = MoveState::IDLE;
    /// Metres per second applied this step; kept from step to step.
    engine::Vector3 moveDir;
    /// Degrees per second of turning with "Horizontal2".
    float rotationSpeed = 150;
    /// Metres per second; the speed that counts as walking.
    float walkSpeed = 2;
    /// Speed change per second.
    float walkAcceleration = 15;
    float walkDeceleration = 20;
    /// The joystick speed of the last walking or mounted step.
    float runSpeed = 5;
    float runStepLength = 0.7f;
    /// Step-cycle distance between two footsteps.
    float runStepInterval = 3;
    float runCycleLegOffset = 0.2f;
    float stepCycle = 0;
    float nextStep = 0;
    engine::Ref<Breath> breath;
    float swimSpeed = 4;
    float swimAcceleration = 15;
    float swimDeceleration = 20;
    /// Metres below the water's top at which the swimmer's origin floats.
    float swimSurfaceOffset = 0.25f;
    /// The water trigger the player is inside; none on land.
    engine::Ref<engine::Collider> waterCollider;
    /// Fraction of the body height that is the standing depth.
    float underwaterThreshold = 0.7f;
    /// Layers that count as ground under water.
    engine::LayerMask canStandInWaterCheckLayers{~(1 << 2)};
    float jumpSpeed = 7;
    /// +1 or -1: which leg leads, for the animation.
    float jumpLeg = 0;
    float airborneAcceleration = 15;
    float airborneDeceleration = 20;
    /// Downward speed from which an ungrounded player counts as falling.
    float fallMinimumMagnitude = 9;
    /// Downward landing speed from which fall damage is taken.
    float fallDamageMinimumMagnitude = 13;
    /// Damage per metre per second of landing speed.
    float fallDamageMultiplier = 2;
    /// The controller's velocity while last ungrounded.
    engine::Vector3 lastFall;
    /// Left the ground while moving: the airborne target speed is `runSpeed`.
    bool sprintingBeforeAirborne = false;
    /// Metres per second per unit of joystick.
    float climbSpeed = 3;
    /// The ladder trigger being climbed.
    engine::Ref<engine::Collider> ladderCollider;
    /// Degrees per second per unit of joystick x.
    float mountedRotationSpeed = 100;
    float mountedAcceleration = 15;
    float mountedDeceleration = 20;
    /// Factor on the physics gravity.
    float gravityMultiplier = 2;
    /// Carried across state changes so speed ramps continue through them.
    float horizontalSpeed = 0;
    /// Index 0 holds the clip played last.
    std::vector<engine::Ref<engine::AudioClip>> footstepSounds;
    engine::Ref<engine::AudioClip> jumpSound;
    engine::Ref<engine::AudioClip> landSound;
    /// The enemy shown in the heads-up display's health panel.
    engine::Ref<engine::Transform> target;
    engine::Ref<Health> targetH;
    /// Found by the tag "HUD" while unset.
    engine::Ref<UIHud> uih;

    /// The controller is grounded (the jump button asks).
    bool groundd() const;
    /// Grounded, or not yet falling fast.
    bool isGroundedWithinTolerance() const;
    bool inWater() const;
    /// Starts the pick-up lock. Overlapping locks each clear the flag one second after
    /// their own start.
    void pickUpEnd1();
    /// Breath back to recovering; whether health is empty.
    bool EventDied();

    // ---- the per-step pieces, public for the animation and the tests ----
    engine::Vector2 GetInputDirection();
    engine::Vector3 GetDesiredDirection(const engine::Vector2& input) const;
    engine::Vector3 GetDesiredDirectionOnGround(const engine::Vector3& dir) const;
    /// Moves `currentSpeed` towards |input| × targetSpeed by at most rate × step.
    static float AccelerateSpeed(const engine::Vector2& input, float currentSpeed,
                                 float targetSpeed, float rate);
    float ApplyGravity(float y) const;
    /// min(deflection, 1) × 6, also stored in runSpeed.
    float GetWalkOrRunSpeed();
    void ApplyFallDamage();
    void PlayFootStepAudio();

    bool EventJumpRequested();
    bool EventFalling() const;
    bool EventLanded() const;
    bool EventUnderWater() const;
    bool EventLadderExit() const;
    bool EventMounted() const;
    bool EventDismounted() const;
    bool EventSTUNNED() const;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    engine::Coroutine PickUpLock();
    void LinkSiblings();

    MoveState UpdateIDLE(const engine::Vector2& input, const engine::Vector3& ground);
    MoveState UpdateSTUNNED(const engine::Vector2& input, const engine::Vector3& ground);
    MoveState UpdateWALKINGandRUNNING(const engine::Vector2& input, const engine::Vector3& ground);
    MoveState UpdateAIRBORNE(const engine::Vector2& input, const engine::Vector3& ground);
    MoveState UpdateCLIMBING(const engine::Vector2& input);
    MoveState UpdateSWIMMING(const engine::Vector2& input, const engine::Vector3& ground);
    MoveState UpdateMOUNTED(const engine::Vector2& input);
    MoveState UpdateMOUNTED_AIRBORNE(const engine::Vector2& input);
    MoveState UpdateMOUNTED_SWIMMING(const engine::Vector2& input);

    void targeting();
    void RotateWithKeys();
    void HorizontalMove(const engine::Vector3& ground);
    /// Turns with the joystick's x; returns the forward direction before the turn.
    engine::Vector3 MountedTurn(const engine::Vector2& input);
    MoveState GoSwimming();
    void RestoreHeightAfterSwimming();
    /// Back to the default height with the feet kept, when there is room; clears the
    /// swim shrink then.
    bool TryStandingHeight();
    bool SittingOrSleeping() const;
    void StandUp();
    void PlayJumpSound();
    void PlayLandingSound();
    void ProgressStepCycle(const engine::Vector2& input, float speed);
    UIHud* hud();

    /// The capsule was shrunk for swimming and is not yet back to standing height.
    bool shrunkForSwimming_ = false;
};
