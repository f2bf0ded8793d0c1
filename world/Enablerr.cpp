/*
 * Activates gO by either of two independent routes: a randomly delayed coroutine or the player's
 * entry. The entry uses up this object even when gO is unset.
 */
#include "world/Enablerr.h"

#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Enablerr, Behaviour, gO, enableOnStart);

void Enablerr::Start() {
    if (enableOnStart) StartCoroutine(EnableLater());
}

Coroutine Enablerr::EnableLater() {
    co_await WaitForSeconds(static_cast<float>(Random::Range(1, 6)));
    if (gO) gO->SetActive(true);
}

void Enablerr::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    if (gO) gO->SetActive(true);
    Destroy(gameObject());
}
