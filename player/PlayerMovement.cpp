#include "player/PlayerMovement.h"

#include <cassert>
#include <cmath>

#include "core/Breath.h"
#include "core/Combat.h"
#include "core/Health.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/InputField.h"
#include "player/CharacterKinetrax.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"
#include "ui/UIHud.h"

using namespace engine;
using Kinetrax::CharacterKinetrax;
using Kinetrax::SlidingState;

ROLVEX_REFLECT_ENUM(MoveState, IDLE, STUNNED, WALKING, RUNNING, AIRBORNE, CLIMBING, SWIMMING,
                    MOUNTED, MOUNTED_AIRBORNE, MOUNTED_SLIDING, MOUNTED_SWIMMING, DEAD, ATTACKING);

// More fields than one registration line takes, so they go in two runs.
[[maybe_unused]] static const auto playerMovementType =
    Reflect<PlayerMovement>("PlayerMovement")
        .Base<Behaviour>() ROLVEX_REFLECT_FIELDS(
            PlayerMovement, animator, health, controller, feetAudio, combat, look, mountUsage,
            collider, horizontal, vertical, targetFollow, state, moveDir, rotationSpeed, walkSpeed,
            walkAcceleration, walkDeceleration, runSpeed, runStepLength, runStepInterval,
            runCycleLegOffset, stepCycle, nextStep, breath, swimSpeed, swimAcceleration,
            swimDeceleration, swimSurfaceOffset, waterCollider, underwaterThreshold)
            ROLVEX_REFLECT_FIELDS(PlayerMovement, canStandInWaterCheckLayers, jumpSpeed, jumpLeg,
                                  airborneAcceleration, airborneDeceleration, fallMinimumMagnitude,
                                  fallDamageMinimumMagnitude, fallDamageMultiplier, lastFall,
                                  sprintingBeforeAirborne, climbSpeed, ladderCollider,
                                  mountedRotationSpeed, mountedAcceleration, mountedDeceleration,
                                  gravityMultiplier, horizontalSpeed, footstepSounds, jumpSound,
                                  landSound, target, targetH, uih);

namespace {

bool HasInput(const Vector2& input) {
    return input.x != 0 || input.y != 0;
}

/// The rotation with only its yaw kept.
Quaternion Upright(const Quaternion& rotation) {
    return Quaternion::Euler(0, rotation.eulerAngles().y, 0);
}

}  // namespace

void PlayerMovement::Awake() {
    LinkSiblings();
}

void PlayerMovement::Start() {
    // Components added after this one woke are there by now.
    LinkSiblings();
}

void PlayerMovement::LinkSiblings() {
    if (!animator) animator = GetComponent<Animator>();
    if (!health) health = GetComponent<Health>();
    if (!controller) controller = GetComponent<CharacterKinetrax>();
    if (!feetAudio) feetAudio = GetComponent<AudioSource>();
    if (!combat) combat = GetComponent<Combat>();
    if (!look) look = GetComponent<PlayerLook>();
    if (!mountUsage) mountUsage = GetComponent<PlayerMountUsage>();
    if (!collider && controller) collider = controller->m_CapsuleCollider.get();
    if (!collider) collider = GetComponent<Collider>();
    if (!breath) breath = GetComponent<Breath>();
}

// ---- queries ----

bool PlayerMovement::groundd() const {
    return controller && controller->isGrounded();
}

bool PlayerMovement::isGroundedWithinTolerance() const {
    return groundd() || (controller && controller->velocity().y > -fallMinimumMagnitude);
}

bool PlayerMovement::inWater() const {
    return static_cast<bool>(waterCollider);
}

bool PlayerMovement::EventDied() {
    if (breath) breath->Switch(false);
    return health && health->current() == 0;
}

void PlayerMovement::pickUpEnd1() {
    StartCoroutine(PickUpLock());
}

Coroutine PlayerMovement::PickUpLock() {
    pickingUp = true;
    co_await WaitForSeconds(1);
    pickingUp = false;
}

UIHud* PlayerMovement::hud() {
    if (!uih) uih = UIHud::Find();
    return uih.get();
}

bool PlayerMovement::SittingOrSleeping() const {
    return animator && (animator->GetBool("Sitting") || animator->GetBool("Sleeping"));
}

void PlayerMovement::StandUp() {
    animator->SetBool("Sitting", false);
    animator->SetBool("Sleeping", false);
}

// ---- events ----

bool PlayerMovement::EventJumpRequested() {
    UIHud* h = hud();
    if (!h) return false;
    const bool requested = h->jump;
    h->jump = false;
    return requested && controller && controller->isGrounded() &&
           controller->slidingState() != SlidingState::SLIDING;
}

bool PlayerMovement::EventFalling() const {
    return controller && !controller->isGrounded() &&
           controller->velocity().y <= -fallMinimumMagnitude;
}

bool PlayerMovement::EventLanded() const {
    return groundd();
}

bool PlayerMovement::EventUnderWater() const {
    if (!waterCollider || !collider) return false;
    const Vector3 position = transform()->position();
    const Vector3 origin(position.x, waterCollider->bounds().max().y, position.z);
    const float depth = collider->bounds().size().y * underwaterThreshold;
    // Only solid ground counts. The ray starts on the water's own top face, and a
    // trigger there (the water itself, an aggro sphere) is nothing to stand on.
    for (const RaycastHit& hit :
         Physics::RaycastAll(origin, Vector3::down, depth, canStandInWaterCheckLayers,
                             QueryTriggerInteraction::Ignore)) {
        if (!hit.collider->transform()->IsChildOf(transform())) return false;
    }
    return true;
}

bool PlayerMovement::EventLadderExit() const {
    return ladderCollider && collider && !ladderCollider->bounds().Intersects(collider->bounds());
}

bool PlayerMovement::EventMounted() const {
    return mountUsage && mountUsage->IsMounted();
}

bool PlayerMovement::EventDismounted() const {
    return !EventMounted();
}

bool PlayerMovement::EventSTUNNED() const {
    return combat && combat->stunned;
}

// ---- shared operations ----

Vector2 PlayerMovement::GetInputDirection() {
    UIHud* h = hud();
    horizontal = 0;
    vertical = 0;
    const bool frozen = pickingUp || castPro;
    if (!InputField::AnyFocused() && !frozen) {
        horizontal = Input::GetAxis("Horizontal");
        vertical = Input::GetAxis("Vertical");
        if (h && h->autoRun && (horizontal != 0 || vertical != 0)) h->autoRun = false;
    }
    if (h && h->autoRun && !frozen) vertical = 1;
    return Vector2(horizontal, vertical).normalized();
}

Vector3 PlayerMovement::GetDesiredDirection(const Vector2& input) const {
    return transform()->forward() * input.y + transform()->right() * input.x;
}

Vector3 PlayerMovement::GetDesiredDirectionOnGround(const Vector3& dir) const {
    if (!controller) return dir;
    RaycastHit hit;
    if (Physics::SphereCast(transform()->position(), controller->radius, Vector3::down, hit,
                            controller->height * 0.5f, Physics::kAllLayers,
                            QueryTriggerInteraction::Ignore)) {
        return Vector3::ProjectOnPlane(dir, hit.normal).normalized();
    }
    return dir;
}

float PlayerMovement::AccelerateSpeed(const Vector2& input, float currentSpeed, float targetSpeed,
                                      float rate) {
    return Math::MoveTowards(currentSpeed, input.magnitude() * targetSpeed,
                             rate * Time::fixedDeltaTime);
}

float PlayerMovement::ApplyGravity(float y) const {
    if (groundd()) return 0;
    return y + Physics::gravity.y * gravityMultiplier * Time::fixedDeltaTime;
}

void PlayerMovement::RotateWithKeys() {
    if (InputField::AnyFocused()) return;
    const float turn = Input::GetAxis("Horizontal2") * rotationSpeed * Time::fixedDeltaTime;
    if (turn != 0) transform()->Rotate(Vector3::up, turn, Space::World);
}

float PlayerMovement::GetWalkOrRunSpeed() {
    const float deflection = Vector3(horizontal, 0, vertical).magnitude();
    const float speed = Math::Min(deflection, 1.0f) * 6;
    runSpeed = speed;
    if (deflection > 0 && SittingOrSleeping()) {
        if (controller && controller->m_CapsuleCollider)
            controller->m_CapsuleCollider->SetEnabled(true);
        StandUp();
    }
    return speed;
}

void PlayerMovement::ApplyFallDamage() {
    const float landing = std::fabs(lastFall.y);
    if (landing < fallDamageMinimumMagnitude) return;
    const int amount = Math::RoundToInt(landing * fallDamageMultiplier);
    if (health) health->SetCurrent(health->current() - amount);
    if (combat) combat->ShowDamageEffect(amount, transform()->position(), -lastFall);
}

void PlayerMovement::PlayJumpSound() {
    if (SittingOrSleeping()) StandUp();
    if (feetAudio && jumpSound) feetAudio->PlayOneShot(jumpSound.get());
}

void PlayerMovement::PlayLandingSound() {
    if (feetAudio && landSound) feetAudio->PlayOneShot(landSound.get());
    nextStep = stepCycle + 0.5f;
}

void PlayerMovement::ProgressStepCycle(const Vector2& input, float speed) {
    const Vector3 velocity = controller ? controller->velocity() : Vector3::zero;
    if (velocity.sqrMagnitude() > 0 && HasInput(input)) {
        const float f = state == MoveState::WALKING ? 1.0f : runStepLength;
        stepCycle += (velocity.magnitude() + f * speed) * Time::fixedDeltaTime;
    }
    if (stepCycle <= nextStep) return;
    nextStep = stepCycle + runStepInterval;
    PlayFootStepAudio();
}

void PlayerMovement::PlayFootStepAudio() {
    if (!groundd() || !health || health->current() <= 0 || !feetAudio) return;
    const int count = static_cast<int>(footstepSounds.size());
    if (count == 0) return;
    // With a single clip there is nothing to alternate with: it plays every step.
    const int n = count == 1 ? 0 : Random::Range(1, count);
    if (footstepSounds[static_cast<size_t>(n)])
        feetAudio->PlayOneShot(footstepSounds[static_cast<size_t>(n)].get());
    std::swap(footstepSounds[static_cast<size_t>(n)], footstepSounds[0]);
}

void PlayerMovement::HorizontalMove(const Vector3& ground) {
    moveDir.x = ground.x * horizontalSpeed;
    moveDir.z = ground.z * horizontalSpeed;
}

MoveState PlayerMovement::GoSwimming() {
    if (controller &&
        controller->TrySetHeight(controller->defaultHeight() * 0.25f, true, true, false))
        shrunkForSwimming_ = true;
    return MoveState::SWIMMING;
}

bool PlayerMovement::TryStandingHeight() {
    if (!controller->CanSetHeight(controller->defaultHeight(), true) ||
        !controller->TrySetHeight(controller->defaultHeight(), true, true, false))
        return false;
    shrunkForSwimming_ = false;
    return true;
}

void PlayerMovement::RestoreHeightAfterSwimming() {
    if (shrunkForSwimming_ && controller) TryStandingHeight();
}

// ---- the physics step ----

void PlayerMovement::FixedUpdate() {
    if (!controller) return;
    const Vector2 input = GetInputDirection();
    const Vector3 dir = GetDesiredDirection(input);
    const Vector3 ground = GetDesiredDirectionOnGround(dir);

    targeting();

    switch (state) {
        case MoveState::IDLE:
            state = UpdateIDLE(input, ground);
            break;
        case MoveState::STUNNED:
            state = UpdateSTUNNED(input, ground);
            break;
        case MoveState::WALKING:
        case MoveState::RUNNING:
            state = UpdateWALKINGandRUNNING(input, ground);
            break;
        case MoveState::AIRBORNE:
            state = UpdateAIRBORNE(input, ground);
            break;
        case MoveState::CLIMBING:
            state = UpdateCLIMBING(input);
            break;
        case MoveState::SWIMMING:
            state = UpdateSWIMMING(input, ground);
            break;
        case MoveState::MOUNTED:
            state = UpdateMOUNTED(input);
            break;
        case MoveState::MOUNTED_AIRBORNE:
            state = UpdateMOUNTED_AIRBORNE(input);
            break;
        case MoveState::MOUNTED_SWIMMING:
            state = UpdateMOUNTED_SWIMMING(input);
            break;
        default: {
            bool found = false;
            Debug::LogError(
                "Unhandled Movement State: " +
                reflection_detail::EnumName(typeid(MoveState), static_cast<int64_t>(state), found));
        } break;
    }
    // Whatever ended the swim (a stun included), the player stands at full height
    // again as soon as there is room for it.
    if (state != MoveState::SWIMMING) RestoreHeightAfterSwimming();

    if (!controller->isGrounded()) lastFall = controller->velocity();
    controller->Move(moveDir * Time::fixedDeltaTime);

    if (animator) {
        const float cycle = Math::Repeat(
            animator->GetCurrentAnimatorStateInfo(0).normalizedTime + runCycleLegOffset, 1);
        jumpLeg = cycle < 0.5f ? 1.0f : -1.0f;
    }
}

void PlayerMovement::targeting() {
    if (target) {
        const float sqrDistance = (transform()->position() - target->position()).sqrMagnitude();
        const bool lost = sqrDistance > 1000 || !targetH || targetH->current() <= 0 ||
                          (health && health->current() <= 0) || state == MoveState::MOUNTED;
        if (lost) {
            target = nullptr;
            targetH = nullptr;
            if (UIHud::HPPanel) UIHud::HPPanel->SetActive(false);
            if (UIHud::HPPanelInfo) UIHud::HPPanelInfo->SetActive(false);
            return;
        }
        if (UIHud::HPPanel && !UIHud::HPPanel->activeSelf()) UIHud::HPPanel->SetActive(true);
        if (targetFollow) {
            Vector3 at = target->position();
            at.y = transform()->position().y;
            transform()->LookAt(at);
        }
        return;
    }
    targetFollow = false;
    if (UIHud::HPPanel && UIHud::HPPanel->activeSelf()) UIHud::HPPanel->SetActive(false);
    targetH = nullptr;
}

MoveState PlayerMovement::UpdateIDLE(const Vector2& input, const Vector3& ground) {
    RotateWithKeys();
    horizontalSpeed = AccelerateSpeed(input, horizontalSpeed, 0, walkDeceleration);
    HorizontalMove(ground);
    if (!SittingOrSleeping()) moveDir.y = ApplyGravity(moveDir.y);
    if (EventSTUNNED()) return MoveState::STUNNED;
    if (EventFalling()) {
        sprintingBeforeAirborne = false;
        return MoveState::AIRBORNE;
    }
    if (EventJumpRequested()) {
        sprintingBeforeAirborne = false;
        moveDir.y = jumpSpeed;
        PlayJumpSound();
        return MoveState::AIRBORNE;
    }
    if (EventMounted()) return MoveState::MOUNTED;
    if (EventUnderWater()) return GoSwimming();
    return HasInput(input) ? MoveState::WALKING : MoveState::IDLE;
}

MoveState PlayerMovement::UpdateSTUNNED(const Vector2& input, const Vector3& ground) {
    RotateWithKeys();
    horizontalSpeed = AccelerateSpeed(input, horizontalSpeed, 0, walkDeceleration);
    HorizontalMove(ground);
    moveDir.y = ApplyGravity(moveDir.y);
    if (EventFalling()) {
        sprintingBeforeAirborne = false;
        return MoveState::AIRBORNE;
    }
    if (EventUnderWater()) return GoSwimming();
    return EventSTUNNED() ? MoveState::STUNNED : MoveState::IDLE;
}

MoveState PlayerMovement::UpdateWALKINGandRUNNING(const Vector2& input, const Vector3& ground) {
    RotateWithKeys();
    const float speed = GetWalkOrRunSpeed();
    horizontalSpeed = AccelerateSpeed(input, horizontalSpeed, speed,
                                      HasInput(input) ? walkAcceleration : walkDeceleration);
    HorizontalMove(ground);
    moveDir.y = ApplyGravity(moveDir.y);
    if (EventSTUNNED()) return MoveState::STUNNED;
    if (EventFalling()) {
        sprintingBeforeAirborne = speed == runSpeed;
        return MoveState::AIRBORNE;
    }
    if (EventJumpRequested()) {
        moveDir.y = jumpSpeed;
        sprintingBeforeAirborne = speed == runSpeed;
        PlayJumpSound();
        return MoveState::AIRBORNE;
    }
    if (EventMounted()) return MoveState::MOUNTED;
    if (EventUnderWater()) return GoSwimming();
    if (moveDir.x == 0 && moveDir.z == 0) return MoveState::IDLE;
    ProgressStepCycle(input, speed);
    return speed == walkSpeed ? MoveState::WALKING : MoveState::RUNNING;
}

MoveState PlayerMovement::UpdateAIRBORNE(const Vector2& input, const Vector3& ground) {
    RotateWithKeys();
    const float targetSpeed = sprintingBeforeAirborne ? runSpeed : walkSpeed;
    horizontalSpeed =
        AccelerateSpeed(input, horizontalSpeed, targetSpeed,
                        HasInput(input) ? airborneAcceleration : airborneDeceleration);
    HorizontalMove(ground);
    moveDir.y = ApplyGravity(moveDir.y);
    if (EventLanded()) {
        ApplyFallDamage();
        PlayLandingSound();
        return MoveState::IDLE;
    }
    if (EventUnderWater()) return GoSwimming();
    return MoveState::AIRBORNE;
}

MoveState PlayerMovement::UpdateCLIMBING(const Vector2& input) {
    if (EventSTUNNED()) return MoveState::STUNNED;
    if (EventLadderExit()) {
        transform()->SetRotation(Upright(transform()->rotation()));
        ladderCollider = nullptr;
        return MoveState::IDLE;
    }
    if (!ladderCollider) return MoveState::IDLE;
    moveDir = ladderCollider->transform()->rotation() *
              Vector3(input.x * climbSpeed, input.y * climbSpeed, 0);
    return MoveState::CLIMBING;
}

MoveState PlayerMovement::UpdateSWIMMING(const Vector2& input, const Vector3& ground) {
    if (!EventUnderWater()) {
        if (breath) breath->Switch(false);
        if (TryStandingHeight()) return MoveState::IDLE;
    }
    if (EventSTUNNED()) return MoveState::STUNNED;
    RotateWithKeys();
    horizontalSpeed = AccelerateSpeed(input, horizontalSpeed, swimSpeed,
                                      HasInput(input) ? swimAcceleration : swimDeceleration);
    HorizontalMove(ground);
    if (!waterCollider) {
        moveDir.y = 0;
        return MoveState::SWIMMING;
    }
    const float depth =
        waterCollider->bounds().max().y - swimSurfaceOffset - transform()->position().y;
    const bool jumpHeld = Input::GetButton("Jump");
    if (depth < 0.25f && !jumpHeld && !EventFalling()) {
        moveDir.y = -2;
        return MoveState::SWIMMING;
    }
    const bool surface = depth < 0.3f;
    if (breath) breath->Switch(!surface);
    if (InputField::AnyFocused()) {
        moveDir.y = surface ? 0 : swimSpeed * 0.2f;
        return MoveState::SWIMMING;
    }
    const bool diveHeld = Input::GetKey(KeyCode::LeftControl);
    if (HasInput(input)) {
        Transform* view = look && look->camera ? look->camera->transform() : transform();
        const float v = (view->forward() * input.y + view->right() * input.x).y;
        moveDir.y = v * horizontalSpeed;
        if (surface && v > 0.5f && !jumpHeld && !diveHeld) moveDir.y = 0;
    } else {
        moveDir.y = surface ? 0 : swimSpeed * 0.2f;
    }
    if (!surface && jumpHeld) {
        moveDir.y += swimSpeed;
    } else if (diveHeld) {
        moveDir.y -= swimSpeed;
    }
    return MoveState::SWIMMING;
}

Vector3 PlayerMovement::MountedTurn(const Vector2& input) {
    // The heading before this step's turn: the turn shows from the next step on.
    const Vector3 dir = GetDesiredDirection(Vector2(0, input.y));
    const float turn = input.x * mountedRotationSpeed * Time::fixedDeltaTime;
    if (turn != 0) transform()->Rotate(Vector3::up, turn, Space::World);
    return dir;
}

MoveState PlayerMovement::UpdateMOUNTED(const Vector2& input) {
    const float speed = GetWalkOrRunSpeed();
    const Vector3 dir = MountedTurn(input);
    horizontalSpeed = AccelerateSpeed(input, horizontalSpeed, speed,
                                      HasInput(input) ? mountedAcceleration : mountedDeceleration);
    HorizontalMove(dir);
    moveDir.y = ApplyGravity(moveDir.y);
    if (EventFalling()) {
        sprintingBeforeAirborne = speed == runSpeed;
        return MoveState::MOUNTED_AIRBORNE;
    }
    if (EventJumpRequested()) {
        moveDir.y = jumpSpeed;
        sprintingBeforeAirborne = speed == runSpeed;
        PlayJumpSound();
        return MoveState::MOUNTED_AIRBORNE;
    }
    if (EventDismounted()) return MoveState::IDLE;
    if (EventUnderWater()) return MoveState::MOUNTED_SWIMMING;
    return MoveState::MOUNTED;
}

MoveState PlayerMovement::UpdateMOUNTED_AIRBORNE(const Vector2& input) {
    const float targetSpeed = sprintingBeforeAirborne ? runSpeed : walkSpeed;
    const Vector3 dir = MountedTurn(input);
    horizontalSpeed =
        AccelerateSpeed(input, horizontalSpeed, targetSpeed,
                        HasInput(input) ? airborneAcceleration : airborneDeceleration);
    HorizontalMove(dir);
    moveDir.y = ApplyGravity(moveDir.y);
    if (!groundd())
        return EventUnderWater() ? MoveState::MOUNTED_SWIMMING : MoveState::MOUNTED_AIRBORNE;
    ApplyFallDamage();
    PlayLandingSound();
    return MoveState::MOUNTED;
}

MoveState PlayerMovement::UpdateMOUNTED_SWIMMING(const Vector2& input) {
    if (!EventUnderWater()) return MoveState::MOUNTED;
    if (EventDismounted()) return MoveState::SWIMMING;
    const Vector3 dir = MountedTurn(input);
    horizontalSpeed = AccelerateSpeed(input, horizontalSpeed, swimSpeed,
                                      HasInput(input) ? swimAcceleration : swimDeceleration);
    moveDir.x = dir.x * swimSpeed;
    moveDir.z = dir.z * swimSpeed;
    if (waterCollider) {
        const float seat = mountUsage ? mountUsage->seatOffsetY : 0;
        moveDir.y = (waterCollider->bounds().max().y - controller->bounds().min().y + seat -
                     swimSurfaceOffset) *
                    swimSpeed;
    } else {
        moveDir.y = 0;
    }
    return MoveState::MOUNTED_SWIMMING;
}

// ---- ladders and water ----

void PlayerMovement::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    if (go->CompareTag("Ladder")) {
        if (EventMounted() || state == MoveState::CLIMBING) return;
        state = MoveState::CLIMBING;
        ladderCollider = other;
        if (look) look->InitializeFreeLook();
        transform()->SetForward(other->transform()->forward());
    } else if (go->CompareTag("Water")) {
        waterCollider = other;
    }
}

void PlayerMovement::OnTriggerExit(Collider* other) {
    if (other && other->gameObject()->CompareTag("Water")) waterCollider = nullptr;
}

namespace {
[[maybe_unused]] const bool resetHook = engine::Runtime::AddResetHook("PlayerMovement", [] {
    PlayerMovement::castPro = false;
    PlayerMovement::pickingUp = false;
});
}  // namespace
