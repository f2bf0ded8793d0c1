/*
 * Start looks up the components, each Update picks between fleeing and standing by player
 * distance, and the getHit and die messages fire animator triggers.
 */
#include "world/wildLife.h"

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(wildLife, Behaviour, agent, ani, player, EnemyDistance);

void wildLife::DeclareMessages(MessageTable& t) const {
    t.On("getHit", &wildLife::getHit);
    t.On("die", &wildLife::die);
}

void wildLife::Start() {
    agent = GetComponent<NavMeshAgent>();
    ani = GetComponent<Animator>();
}

void wildLife::Update() {
    if (!ani) return;
    const Vector3 own = transform()->position();
    // Squared lengths avoid a square root: with EnemyDistance 4, an animal at x=10 and player at
    // x=7 give 9 < 16, so the destination is x=13.
    if (player &&
        (own - player->transform()->position()).sqrMagnitude() < EnemyDistance * EnemyDistance) {
        // Away from the player: the player's position mirrored through the animal.
        if (agent) agent->SetDestination(own + (own - player->transform()->position()));
        ani->SetBool("walk", true);
    } else {
        // Also reached when no player is set.
        ani->SetBool("walk", false);
    }
}

void wildLife::getHit() {
    if (ani) ani->SetTrigger("gethit");
}

void wildLife::die() {
    if (ani) ani->SetTrigger("die");
}
