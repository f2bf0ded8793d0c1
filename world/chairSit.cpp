/*
 * Puts the player on a chair or bed when the pointer is released over it. Tap checks the reach
 * first, then clears the old pose, switches the player's capsule off, moves the body and sets the
 * new pose.
 */
#include "world/chairSit.h"

#include "core/Utils.h"
#include "engine/animation/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/CharacterKinetrax.h"
#include "player/PlayerLook.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(chairSit, Behaviour, isBed, isOver, opC, opA);

void chairSit::OnMouseEnter() {
    isOver = true;
}

void chairSit::OnMouseExit() {
    isOver = false;
}

void chairSit::OnMouseUp() {
    if (isOver) Tap();
}

Quaternion chairSit::LyingRotation(const Quaternion& bed) {
    return bed * Quaternion::Euler(0, 180, 0);
}

void chairSit::Tap() {
    GameObject* player = PlayerLook::player.get();
    if (!player) return;
    Transform* body = player->transform();
    const Vector3 seat = transform()->position();
    // At 2 m the squared distance is 4 and the tap works; at 3 m it is 9 and it doesn't. The
    // cursor test keeps clicks on the interface from reaching the furniture behind it.
    if (!((seat - body->position()).sqrMagnitude() < kReachSquared) ||
        Utils::IsCursorOverUserInterface())
        return;

    if (!opA) opA = player->GetComponentInChildren<Animator>();
    if (!opC) opC = player->GetComponent<Kinetrax::CharacterKinetrax>();
    if (opA) {
        // Both flags are cleared first, so moving straight from a chair to a bed can't leave two
        // poses set.
        opA->SetBool("Sitting", false);
        opA->SetBool("Sleeping", false);
    }
    // The body is about to be placed inside the furniture, where an active capsule would collide
    // with it.
    if (opC && opC->m_CapsuleCollider) opC->m_CapsuleCollider->SetEnabled(false);

    if (!isBed) {
        body->SetPosition(seat);
        // Built from the forward direction alone, so the player sits upright even if the chair is
        // rolled to one side.
        body->SetRotation(Quaternion::LookRotation(transform()->forward()));
        if (opA) opA->SetBool("Sitting", true);
        return;
    }
    body->SetPosition(seat + Vector3(0, kBedRise, kBedShift));
    body->SetRotation(LyingRotation(transform()->rotation()));
    if (opA) opA->SetBool("Sleeping", true);
}
