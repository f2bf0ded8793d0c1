/*
 * Responds to three messages in the course of a death: OnDeath releases the body to physics and
 * pushes it, OnDeathTimeElapsed freezes it, and OnRespawn restores the pose saved in Awake.
 */
#include "world/UseRigidbodyDuringDeath.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(UseRigidbodyDuringDeath, Behaviour, rigidBody, applyForce,
               resetPositionWhenRespawning, startPosition, startRotation);

void UseRigidbodyDuringDeath::DeclareMessages(MessageTable& t) const {
    t.On("OnDeath", &UseRigidbodyDuringDeath::OnDeath);
    t.On("OnDeathTimeElapsed", &UseRigidbodyDuringDeath::OnDeathTimeElapsed);
    t.On("OnRespawn", &UseRigidbodyDuringDeath::OnRespawn);
}

void UseRigidbodyDuringDeath::Awake() {
    startPosition = transform()->position();
    startRotation = transform()->rotation();
}

void UseRigidbodyDuringDeath::OnDeath() {
    StartFall();
}

void UseRigidbodyDuringDeath::OnDeathTimeElapsed() {
    StopFall();
}

void UseRigidbodyDuringDeath::StartFall() {
    if (!rigidBody) return;
    // A kinematic body doesn't react to forces, so this has to come before the push.
    rigidBody->SetIsKinematic(false);
    rigidBody->AddForce(transform()->forward() * applyForce, ForceMode::Force);
}

void UseRigidbodyDuringDeath::StopFall() {
    // Kinematic again, the body is no longer moved by gravity or contacts, so the pose set at
    // respawn can hold.
    if (rigidBody) rigidBody->SetIsKinematic(true);
}

void UseRigidbodyDuringDeath::OnRespawn() {
    if (resetPositionWhenRespawning)
        transform()->SetPositionAndRotation(startPosition, startRotation);
}
