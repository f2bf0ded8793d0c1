/*
 * Runs a timed cycle of hiding and showing an object. OnDeath schedules Disappear, which schedules
 * Reappear, both by message name, so the strings given to Invoke must match those in
 * DeclareMessages. With the default times the object returns 40 s after death.
 */
#include "world/OnDeathRespawn.h"

#include "core/Energy.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(OnDeathRespawn, Behaviour, deathTime, respawnTime, onRespawn, onDeathTimeElapsed);

void OnDeathRespawn::DeclareMessages(MessageTable& t) const {
    Behaviour::DeclareMessages(t);
    t.On("OnDeath", &OnDeathRespawn::OnDeath);
    t.On("Disappear", &OnDeathRespawn::Disappear);
    t.On("Reappear", &OnDeathRespawn::Reappear);
}

void OnDeathRespawn::OnDeath() {
    Invoke("Disappear", deathTime);
}

void OnDeathRespawn::Disappear() {
    SetVisibility(false);
    onDeathTimeElapsed.Invoke();
    Invoke("Reappear", respawnTime);
}

void OnDeathRespawn::Reappear() {
    SetVisibility(true);
    // Refilled before onRespawn, so its listeners find full energies.
    for (Energy* energy : GetComponents<Energy>())
        energy->SetCurrent(energy->max());
    onRespawn.Invoke();
}

// Keeps no earlier state: showing also enables renderers and colliders that were off before the
// hiding.
void OnDeathRespawn::SetVisibility(bool visible) {
    for (Renderer* r : GetComponentsInChildren<Renderer>(true))
        r->SetEnabled(visible);
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        c->SetEnabled(visible);
}
