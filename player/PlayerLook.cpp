/*
 * Turns touch drags into body and camera rotation, places the camera in first or third person, and
 * handles tap-cast spells and the dialogue camera. Update records where fingers started, then
 * either runs the dialogue view or processes spells and drags; LateUpdate afterwards clamps the
 * pitch, applies zoom and positions the camera. `xExtra` and `yExtra` accumulate yaw and pitch
 * across both view modes, and the camera's parent tells which mode is on. While `target2` is set,
 * the dialogue owns the camera and normal placement stops. Spell state is static, so it is shared
 * beyond one instance.
 */
#include "player/PlayerLook.h"

#include <algorithm>
#include <cmath>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Projectile.h"
#include "core/Utils.h"
#include "core/chatBox.h"
#include "engine/animation/Animator.h"
#include "engine/base/Time.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/InputField.h"
#include "player/IKHandling.h"
#include "player/PlayerMovement.h"
#include "ui/GameStateManager.h"

using namespace engine;

// More fields than one registration line takes, so they go in two runs.
[[maybe_unused]] static const auto playerLookType =
    Reflect<PlayerLook>("PlayerLook")
        .Base<Behaviour>() ROLVEX_REFLECT_FIELDS(
            PlayerLook, ik, movement, health, combat, camera, playerAni, XSensitivity, YSensitivity,
            MinimumX, MaximumX, firstPersonParent, freeLookParent, originalCameraPosition,
            viewBlockingLayers, zoomSpeed, distance, minDistance, maxDistance, target2, target3)
            ROLVEX_REFLECT_FIELDS(PlayerLook, firstPersonOffsetStanding, thirdPersonOffsetStanding,
                                  thirdPersonOffsetStandingMultiplier, firstPersonOffsetSwimming,
                                  thirdPersonOffsetSwimming, thirdPersonOffsetSwimmingMultiplier,
                                  playerMask, className, m_Mask, xSpeed, ySpeed, xSpeedS, ySpeedS,
                                  xExtra, yExtra, dragging);

namespace {

// How far along the view the look point lies when the ray strikes nothing.
constexpr float kLookFar = 999;
// Longer than the reach below, so that a hit from 40 up to 600 can be answered with "Too far"; a
// ray that strikes nothing gets no message.
constexpr float kTapCastRange = 600;
constexpr float kTapCastReach = 40;
constexpr float kDialogueReach = 8;

}  // namespace

void PlayerLook::Awake() {
    player = gameObject();
    camera = Camera::main();
    LinkSiblings();
}

void PlayerLook::LinkSiblings() {
    // Fills only references that are still unset, so assigned ones survive and calling this from
    // both Awake and Start does no harm.
    if (!ik) ik = GetComponent<IKHandling>();
    if (!movement) movement = GetComponent<PlayerMovement>();
    if (!health) health = GetComponent<Health>();
    if (!combat) combat = GetComponent<Combat>();
    if (!playerAni) playerAni = GetComponent<Animator>();
}

void PlayerLook::Start() {
    LinkSiblings();
    xSpeedS = ySpeedS = Preferences::GetFloat("CamSens", 0.5f);
    // Marks the current sensitivities as already seen. Otherwise the first Update would take them
    // for a slider change and overwrite the speed just loaded from the preferences.
    seenXSensitivity_ = XSensitivity;
    seenYSensitivity_ = YSensitivity;
    pMask = playerMask;
    if (!camera) return;
    Transform* cam = camera->transform();
    cam->SetParent(transform(), false);
    cam->SetRotation(transform()->rotation());
    if (firstPersonParent) cam->SetPosition(firstPersonParent->position());
    // Taken after parenting and moving to the head, so it is the head's offset in the player's
    // space; the third-person origin is built on it.
    originalCameraPosition = cam->localPosition();
}

void PlayerLook::DeclareMessages(MessageTable& t) const {
    Behaviour::DeclareMessages(t);
    t.On("clearCamTarg", &PlayerLook::clearCamTarg);
}

// ---- queries ----

Vector3 PlayerLook::lookDirectionFar() const {
    return camera ? camera->transform()->forward() : transform()->forward();
}

Vector3 PlayerLook::lookOrigin() const {
    return camera ? camera->transform()->position() : headPosition();
}

Vector3 PlayerLook::lookPositionFar() const {
    return lookOrigin() + lookDirectionFar() * kLookFar;
}

Vector3 PlayerLook::lookPositionRaycasted() const {
    RaycastHit hit;
    // Starts at the camera and leaves out the player's own object, which may stand between a
    // third-person camera and the target.
    if (RolvexUtils::Utils::RaycastWithout(lookOrigin(), lookDirectionFar(), hit, Math::Infinity,
                                           gameObject(), playerMask))
        return hit.point;
    return lookPositionFar();
}

Vector3 PlayerLook::lookDirectionRaycasted() const {
    // Aims from the head at the point the camera sees. Using the camera's forward from the head
    // would give a parallel ray that misses that point in third person.
    return (lookPositionRaycasted() - headPosition()).normalized();
}

Vector3 PlayerLook::headPosition() const {
    return firstPersonParent ? firstPersonParent->position() : transform()->position();
}

bool PlayerLook::IsFreeLooking() const {
    // No separate flag records free look; the camera's parent is the state, so reparenting it
    // switches the mode.
    return camera && freeLookParent && camera->transform()->parent() == freeLookParent.get();
}

bool PlayerLook::InFirstPerson() const {
    // The placement puts the camera at the head only at distance 0.
    return distance == 0;
}

float PlayerLook::ClampAngle(float angle, float min, float max) {
    // Undoes at most one full turn before clamping: with limits -40 and 80, 370 becomes 10, while
    // 800 becomes 440 and is then cut to 80.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Math::Clamp(angle, min, max);
}

// ---- view modes ----

void PlayerLook::InitializeFreeLook() {
    if (!camera || !freeLookParent) return;
    camera->transform()->SetParent(freeLookParent.get(), false);
    freeLookParent->SetLocalRotation(Quaternion::identity);
    if (ik) ik->lookAtBodyWeightActive = false;
}

void PlayerLook::InitializeForcedLook() {
    if (!camera) return;
    camera->transform()->SetParent(transform(), false);
    if (ik) ik->lookAtBodyWeightActive = true;
}

void PlayerLook::clearCamTarg() {
    target2 = nullptr;
    target3 = nullptr;
    looking = false;
    // Keeps the heading but removes any tilt, so the player stands upright when the dialogue view
    // ends.
    transform()->SetRotation(Quaternion::Euler(0, transform()->eulerAngles().y, 0));
    if (!camera) return;
    camera->transform()->SetForward(transform()->forward());
    camera->transform()->SetParent(transform());
}

void PlayerLook::markOpenClose() {
    casting = false;
    markingRune = false;
    openingGate = false;
}

bool PlayerLook::SittingOrSleeping() const {
    return playerAni && (playerAni->GetBool("Sitting") || playerAni->GetBool("Sleeping"));
}

// ---- the look step ----

void PlayerLook::Update() {
    // Before anything that may end the step early: a finger's start must be seen in the
    // frame it goes down, even over the joystick or while a dialogue holds the camera.
    TrackFingers();

    // The settings slider writes the sensitivities; the drags follow at once.
    if (XSensitivity != seenXSensitivity_ || YSensitivity != seenYSensitivity_) {
        seenXSensitivity_ = XSensitivity;
        seenYSensitivity_ = YSensitivity;
        xSpeedS = XSensitivity;
        ySpeedS = YSensitivity;
    }

    if (target2) {
        DialogueCamera();
        return;
    }
    const MoveState state = movement ? movement->state : MoveState::IDLE;
    // Standing players lose the rest of the step while the pointer is over the interface,
    // including the spell timeout. In other states, such as running, the look keeps working there.
    const bool standing =
        state == MoveState::IDLE || state == MoveState::SWIMMING || state == MoveState::MOUNTED;
    if (standing && RolvexUtils::Utils::IsCursorOverUserInterface()) return;

    // Tested before the tap below, so a press in the frame where the time runs out can't cast any
    // more. A fizzled spell still trains the skills.
    if (casting && Time::time > static_cast<float>(spellTime)) {
        chatBox::fm("Spell fizzled", Color::red, transform());
        TrainCasting();
        markOpenClose();
    }
    // A false result means the press was on the interface, and the drag is skipped as well.
    if (casting && Input::GetMouseButtonDown(0) && !TapToCast()) return;

    if (!dragging) {
        for (const Touch& touch : Input::touches()) {
            if (touch.phase != TouchPhase::Moved) continue;
            if (!StartedOnLookSide(touch.fingerId)) continue;
            Drag(touch.deltaPosition);
        }
    }

    if (camera) {
        const Quaternion q = camera->transform()->localRotation();
        // Keeps just the pitch: dropping y and z removes yaw and roll, and normalising restores
        // unit length. The yaw lives in the body or the free-look pivot instead.
        camera->transform()->SetLocalRotation(Quaternion::Normalize(Quaternion(q.x, 0, 0, q.w)));
    }
}

void PlayerLook::TrackFingers() {
    const std::vector<Touch>& touches = Input::touches();
    // Forgets lifted fingers, so an id used again later is judged by its new starting point.
    std::erase_if(fingerStarts_, [&](const std::pair<int, bool>& start) {
        return std::none_of(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.fingerId == start.first; });
    });
    // On a screen 1000 pixels wide the split is at 400: a finger starting at 401 or beyond turns
    // the view.
    const float split = static_cast<float>(Screen::width()) / 2.5f;
    for (const Touch& touch : touches) {
        const bool lookSide = touch.position.x > split;
        auto known = std::find_if(fingerStarts_.begin(), fingerStarts_.end(),
                                  [&](const auto& start) { return start.first == touch.fingerId; });
        if (known == fingerStarts_.end()) {
            // Also a finger already down when the look came up: it starts where first seen.
            fingerStarts_.emplace_back(touch.fingerId, lookSide);
        } else if (touch.phase == TouchPhase::Began) {
            // The same id can begin again without having been missing from a frame's list, so its
            // side is taken anew.
            known->second = lookSide;
        }
    }
}

bool PlayerLook::StartedOnLookSide(int fingerId) const {
    for (const auto& [id, lookSide] : fingerStarts_) {
        if (id == fingerId) return lookSide;
    }
    return false;
}

void PlayerLook::TrainCasting() {
    if (!combat) return;
    combat->adjustSkill("Magic");
    combat->adjustSkill("Focus");
    combat->adjustSkill("Courage");
}

bool PlayerLook::TapToCast() {
    // The result says whether the look step may go on, not whether a spell was cast.
    if (!camera) return true;
    const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
    if (RolvexUtils::Utils::IsCursorOverUserInterface()) return false;
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, kTapCastRange, m_Mask, QueryTriggerInteraction::Ignore))
        return true;
    if (hit.distance >= kTapCastReach) {
        chatBox::fm("Too far", Color::red, transform());
        return true;
    }
    // From here the spell is spent: it is counted and the flags are cleared even when there is no
    // effect to spawn.
    ++GameStateManager::spellsCastedS;
    markOpenClose();
    if (!particle) return true;
    GameObject* effect = Object::Instantiate(particle.get(), hit.point, transform()->rotation());
    Transform* struck = hit.transform();
    if (struck && struck->gameObject()->GetComponent<Health>()) {
        // Parenting briefly centres the effect on the struck object; detaching it then keeps it
        // from following that object.
        effect->transform()->SetParent(struck);
        effect->transform()->SetLocalPosition(Vector3::zero);
        effect->transform()->SetParent(nullptr);
    }
    if (player) combat = player->GetComponent<Combat>();
    if (auto* projectile = effect->GetComponent<Projectile>()) {
        // Without a Combat component the spell still appears but deals no damage.
        projectile->damage = combat ? combat->magicDamage() : 0;
        projectile->caster = player;
        projectile->doesntMove = true;
    }
    TrainCasting();
    return true;
}

void PlayerLook::Drag(const Vector2& delta) {
    // With xSpeed 10 and xSpeedS 0.5, a 100-pixel drag adds 100 * 10 * 0.5 * 0.002 = 1 degree.
    xExtra += delta.x * xSpeed * xSpeedS * 0.002f;
    yExtra -= delta.y * ySpeed * ySpeedS * 0.002f;
    if (!camera) return;
    // Climbing, sitting and sleeping force free look. The key works only in third person and not
    // while a text field has focus, where it would be typed text.
    const bool freeLook = (movement && movement->state == MoveState::CLIMBING) ||
                          SittingOrSleeping() ||
                          (Input::GetKey(freeLookKey) && !InputField::AnyFocused() && distance > 0);
    Transform* cam = camera->transform();
    // Both views share the pitch limits.
    yExtra = ClampAngle(yExtra, -40, 80);
    if (freeLook && freeLookParent) {
        if (cam->parent() != freeLookParent.get()) InitializeFreeLook();
        // The pivot turns and the body stays. `xExtra` is shared, so the first drag after free
        // look turns the body to the heading reached here.
        freeLookParent->SetRotation(Quaternion::Euler(0, xExtra, 0));
        cam->SetLocalEulerAngles(Vector3(yExtra, xExtra, 0));
        return;
    }
    if (cam->parent() != transform()) InitializeForcedLook();
    // While `targetFollow` is set the body isn't turned here, yet the yaw still accumulates.
    if (!movement || !movement->targetFollow)
        transform()->SetRotation(Quaternion::Euler(0, xExtra, 0));
    cam->SetLocalEulerAngles(Vector3(yExtra, 0, 0));
}

void PlayerLook::DialogueCamera() {
    if (health && health->current() == 0) return;
    if (!camera) return;
    const Vector3 spot = target2->position();
    const Vector3 self = transform()->position();
    // Only the ground distance counts: a close-up above the player stays on.
    const float horizontal = Vector2(spot.x - self.x, spot.z - self.z).magnitude();
    if (horizontal > kDialogueReach) {
        clearCamTarg();
        return;
    }
    Transform* cam = camera->transform();
    // Moves at 5 units per second whatever the frame rate, without overshooting the spot.
    cam->SetPosition(Vector3::MoveTowards(cam->position(), spot, 5 * Time::deltaTime));
    if (target3) cam->LookAt(*target3);
}

// ---- the placement step ----

void PlayerLook::LateUpdate() {
    if (target2 || !camera) return;
    Transform* cam = camera->transform();
    // These limits apply on top of the -40 to 80 set while dragging, so the narrower range wins.
    cam->SetLocalRotation(
        RolvexUtils::Utils::ClampRotationAroundXAxis(cam->localRotation(), MinimumX, MaximumX));

    const MoveState state = movement ? movement->state : MoveState::IDLE;
    if (!RolvexUtils::Utils::IsCursorOverUserInterface() && state != MoveState::RUNNING) {
        const float step = RolvexUtils::Utils::GetZoomUniversal() * zoomSpeed * 0.012f;
        // A `minDistance` of 0 lets the clamp land on exactly 0, which the first-person test below
        // compares against.
        distance = Math::Clamp(distance - step, minDistance, maxDistance);
    }

    const bool swimming = state == MoveState::SWIMMING;
    if (distance != 0) {
        const Vector2 offset = swimming ? thirdPersonOffsetSwimming : thirdPersonOffsetStanding;
        const Vector2 perMetre =
            swimming ? thirdPersonOffsetSwimmingMultiplier : thirdPersonOffsetStandingMultiplier;
        // The per-metre offset grows with zoom: a y offset of 0.2 and a multiplier of 0.1 at
        // distance 5 raise the origin by 0.7.
        const Vector3 origin =
            transform()->TransformPoint(originalCameraPosition + Vector3(offset.x, offset.y, 0) +
                                        Vector3(perMetre.x, perMetre.y, 0) * distance);
        const Vector3 back = origin - cam->forward() * distance;
        float used = distance;
        RaycastHit hit;
        // An obstacle 2 units behind the origin puts the camera at 1.9, just in front of it.
        // `distance` is left alone, so the full zoom returns once the line is clear.
        if (Physics::Linecast(origin, back, hit, viewBlockingLayers,
                              QueryTriggerInteraction::Ignore))
            used = (origin - hit.point).magnitude() - 0.1f;
        cam->SetPosition(origin - cam->forward() * used);
        return;
    }
    const Vector2 offset = swimming ? firstPersonOffsetSwimming : firstPersonOffsetStanding;
    // Converted to the player's space so the offset can be added before transforming back; without
    // a pivot, the player's own origin is used.
    const Vector3 pivot = freeLookParent
                              ? transform()->InverseTransformPoint(freeLookParent->position())
                              : Vector3::zero;
    cam->SetPosition(transform()->TransformPoint(pivot + Vector3(offset.x, offset.y, 0)));
}

namespace {
// Statics outlive any single PlayerLook, so this hook puts them back to their starting values; a
// new static that must not carry over needs a line here.
[[maybe_unused]] const bool resetHook = engine::Runtime::AddResetHook("PlayerLook", [] {
    PlayerLook::looking = false;
    PlayerLook::player = nullptr;
    PlayerLook::casting = false;
    PlayerLook::particle = nullptr;
    PlayerLook::damage = 0;
    PlayerLook::spellTime = 0;
    PlayerLook::openingGate = false;
    PlayerLook::markingRune = false;
    PlayerLook::pMask = LayerMask{LayerMask::kDefaultRaycastLayers};
});
}  // namespace
