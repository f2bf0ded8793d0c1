/*
 * Puts the player at the target's position on entering the trigger; other colliders and a missing
 * target are ignored.
 */
#include "world/Teleport.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(Teleport, Behaviour, teleportTarget);

void Teleport::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player") || !teleportTarget) return;
    other->transform()->SetPosition(teleportTarget->position());
}
