/*
 * Swaps between three colour gradings as the camera enters and leaves water, and makes the dead
 * one flicker while it is enabled.
 */
#include "player/WhichLut.h"

#include "core/Health.h"
#include "engine/base/Random.h"
#include "engine/kits/colourgrading/ColourGrading.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(WhichLut, Behaviour, aliveLUT, deadLUT, underWater, changeIt, underWaterB);

void WhichLut::Switch(const Ref<ColourGrading>& grading, bool on) {
    if (grading) grading->SetEnabled(on);
}

void WhichLut::Update() {
    if (!deadLUT || !deadLUT->enabled()) return;
    // The timer grows by 0.01 a frame, not by elapsed time, so a new contrast comes after about 20
    // frames and faster frame rates flicker faster.
    if (changeIt >= 0.2f) {
        changeIt = 0;
        deadLUT->contrast = Random::Range(-0.4f, -0.3f);
    } else {
        changeIt += 0.01f;
    }
}

void WhichLut::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Water")) return;
    Switch(aliveLUT, false);
    Switch(deadLUT, false);
    Switch(underWater, true);
    underWaterB = true;
}

void WhichLut::OnTriggerExit(Collider* other) {
    if (!other || !other->CompareTag("Water")) return;
    underWaterB = false;
    Switch(underWater, false);
    const GameObject* player = PlayerLook::player.get();
    // A missing player or Health counts as alive, so surfacing then brings back the alive grading.
    const Health* health = player ? player->GetComponent<Health>() : nullptr;
    if (health && health->current() <= 0)
        Switch(deadLUT, true);
    else
        Switch(aliveLUT, true);
}
