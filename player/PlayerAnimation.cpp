/*
 * Translates the player's movement, health and equipment into animator parameters once per late
 * frame. Start hashes the parameter names and fills in a missing camera and animator, so it must
 * run before LateUpdate. Weapon poses are rebuilt from nothing each frame, while the cast pose and
 * its particles change only when a message arrives. Missing components fall back to neutral values
 * such as zero velocity or the idle state.
 */
#include "player/PlayerAnimation.h"

#include "core/Health.h"
#include "core/Item.h"
#include "core/ScriptableItem.h"
#include "core/WeaponItem.h"
#include "engine/animation/Animator.h"
#include "engine/base/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/CharacterKinetrax.h"
#include "player/PlayerAim.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerMountUsage.h"
#include "player/PlayerMovement.h"

using namespace engine;

ROLVEX_REFLECT(PlayerAnimation, Behaviour, health, controller, movement, equipment, mountUsage,
               spellParti, directionDampening, turnDampening, cam, animator, aimPivot);

namespace {

// An empty text counts as blank too, since the search then finds nothing.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

void PlayerAnimation::DeclareMessages(MessageTable& t) const {
    Behaviour::DeclareMessages(t);
    // The handlers are bound by these strings, so a sender must use exactly the same spelling.
    t.On("OnSkillCastStarted", &PlayerAnimation::OnSkillCastStarted);
    t.On("onEndSpell", &PlayerAnimation::onEndSpell);
}

void PlayerAnimation::Start() {
    if (!cam) cam = Camera::main();
    // Gives the first LateUpdate a real direction to compare with; otherwise its turn would be
    // measured from an unset vector.
    lastForward = transform()->forward();
    if (!animator) animator = GetComponent<Animator>();
    idDead_ = Animator::StringToHash("DEAD");
    idDirX_ = Animator::StringToHash("DirX");
    idDirY_ = Animator::StringToHash("DirY");
    idDirZ_ = Animator::StringToHash("DirZ");
    idLastFallY_ = Animator::StringToHash("LastFallY");
    idTurn_ = Animator::StringToHash("Turn");
    idStunned_ = Animator::StringToHash("STUNNED");
    idClimbing_ = Animator::StringToHash("CLIMBING");
    idSwimming_ = Animator::StringToHash("SWIMMING");
    idMounted_ = Animator::StringToHash("MOUNTED");
    idOnGround_ = Animator::StringToHash("OnGround");
    idJumpLeg_ = Animator::StringToHash("JumpLeg");
    idCast_ = Animator::StringToHash("Cast");
    idBowUsage_ = Animator::StringToHash("BowUsage");
    idSwordUsage_ = Animator::StringToHash("SwordUsage");
    idAxeUsage_ = Animator::StringToHash("AxeUsage");
    idSpearUsage_ = Animator::StringToHash("SpearUsage");
    idUpperBodyBow_ = Animator::StringToHash("UPPERBODY_BOW");
    idUpperBodyHands_ = Animator::StringToHash("UPPERBODY_HANDS");
}

void PlayerAnimation::LateUpdate() {
    Animator* a = animator.get();
    if (!a) return;
    const Vector3 velocity = controller ? controller->velocity() : Vector3::zero;
    const Vector3 local = transform()->InverseTransformDirection(velocity);

    const Vector3 forward = transform()->forward();
    // Euler angles run from 0 to 360, so a left turn of 10 degrees arrives as 350 and becomes -10
    // below. The value is degrees since the last late frame, not per second.
    float turn = Quaternion::FromToRotation(lastForward, forward).eulerAngles().y;
    if (turn >= 180) turn -= 360;
    lastForward = forward;

    const float dt = Time::deltaTime;
    a->SetBool(idDead_, health && health->current() == 0);
    a->SetFloat(idDirX_, local.x, directionDampening, dt);
    a->SetFloat(idDirY_, local.y, directionDampening, dt);
    a->SetFloat(idDirZ_, local.z, directionDampening, dt);
    if (movement) a->SetFloat(idLastFallY_, movement->lastFall.y);
    a->SetFloat(idTurn_, turn, turnDampening, dt);

    const MoveState state = movement ? movement->state : MoveState::IDLE;
    // Riding is read from the mount usage, not from the movement state, so the flag does not
    // depend on which of the mounted states is active.
    const bool mounted = mountUsage && mountUsage->IsMounted();
    a->SetBool(idStunned_, state == MoveState::STUNNED);
    a->SetBool(idClimbing_, state == MoveState::CLIMBING);
    a->SetBool(idSwimming_, state == MoveState::SWIMMING);
    a->SetBool(idMounted_, mounted);
    // Standing still on a ladder holds the climb where it is.
    a->speed = state == MoveState::CLIMBING && local.y == 0 ? 0.0f : 1.0f;
    // Only an unmounted AIRBORNE clears the flag; MOUNTED_AIRBORNE still counts as on the ground.
    a->SetBool(idOnGround_, !(state == MoveState::AIRBORNE && !mounted));
    // Written only on the ground, so the leg chosen at take-off stays fixed through the jump.
    if (movement && controller && controller->isGrounded())
        a->SetFloat(idJumpLeg_, movement->jumpLeg);

    // Without equipment both indices are -1. The lambda below then returns 0 before it touches
    // `equipment`, which keeps the later weapon lookups from running on a null reference.
    const int right = equipment ? equipment->GetEquipmentTypeIndex("RightHand") : -1;
    const int left = equipment ? equipment->GetEquipmentTypeIndex("LeftHand") : -1;
    const auto amountIn = [&](int index) {
        return index >= 0 ? equipment->slots[static_cast<size_t>(index)].amount : 0;
    };
    a->SetBool(idUpperBodyHands_, amountIn(right) == 0);
    // This is the x component of the rotation quaternion, from -1 to 1, not degrees: a pure pitch
    // of 30 degrees gives about 0.26.
    if (cam) a->SetFloat("AimAngle", cam->transform()->rotation().x);

    // Clearing every listed pose first means a changed or emptied hand leaves none of them set,
    // and the early return for climbing leaves them all off.
    for (int id : {idBowUsage_, idSwordUsage_, idAxeUsage_, idSpearUsage_, idUpperBodyBow_})
        a->SetBool(id, false);
    // The right hand's weapon wins; a left-hand weapon poses only on land.
    if (state == MoveState::CLIMBING) return;
    // A right-hand item that is not a weapon gives null here, so the left hand gets its chance
    // just as with an empty right hand.
    if (const WeaponItem* weapon = amountIn(right) > 0 ? WeaponIn(right) : nullptr) {
        SetWeaponPose(*weapon);
    } else if (state != MoveState::SWIMMING && amountIn(left) >= 1) {
        if (const WeaponItem* leftWeapon = WeaponIn(left)) SetWeaponPose(*leftWeapon);
    }
}

const WeaponItem* PlayerAnimation::WeaponIn(int slotIndex) const {
    // Callers must have found a positive amount in the slot first; that proves both `equipment`
    // and the index usable.
    const Item& item = equipment->slots[static_cast<size_t>(slotIndex)].item;
    // The cast yields null for an item that is not a weapon.
    return dynamic_cast<const WeaponItem*>(ScriptableItem::dict().TryGet(item.name));
}

void PlayerAnimation::SetWeaponPose(const WeaponItem& weapon) {
    // A weapon without a pose parameter leaves the poses cleared.
    if (IsBlank(weapon.upperBodyAnimationParameter)) return;
    animator->SetBool(weapon.upperBodyAnimationParameter, true);
}

// Also called by message, possibly before an animator is set, hence the test; the particles are
// switched on regardless.
void PlayerAnimation::OnSkillCastStarted() {
    if (animator) animator->SetBool(idCast_, true);
    for (const auto& particle : spellParti)
        if (particle) particle->SetActive(true);
}

void PlayerAnimation::onEndSpell() {
    for (const auto& particle : spellParti)
        if (particle) particle->SetActive(false);
}
