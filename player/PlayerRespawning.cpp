/*
 * Switches the colour grading when the player dies and brings the player back afterwards. Touching
 * a respawn trigger with empty health raises onRespawn; OnRespawn then restores the layer, swaps
 * the gradings, sets the energies to half and spawns the effect. Both handlers reach the gradings
 * through Lut, which searches the camera until it finds them.
 */
#include "player/PlayerRespawning.h"

#include "core/Energy.h"
#include "core/Health.h"
#include "engine/base/Debug.h"
#include "engine/kits/colourgrading/ColourGrading.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/WhichLut.h"

using namespace engine;

ROLVEX_REFLECT(PlayerRespawning, Behaviour, health, rP, onRespawn, cam, wL);

void PlayerRespawning::DeclareMessages(MessageTable& t) const {
    Behaviour::DeclareMessages(t);
    t.On("OnDeath", &PlayerRespawning::OnDeath);
    t.On("OnRespawn", &PlayerRespawning::OnRespawn);
}

void PlayerRespawning::Start() {
    if (!cam) cam = Camera::main();
}

WhichLut* PlayerRespawning::Lut() {
    if (!wL && cam) wL = cam->GetComponent<WhichLut>();
    return wL.get();
}

void PlayerRespawning::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Respawn")) return;
    if (health && health->current() <= 0) onRespawn.Invoke();
}

void PlayerRespawning::OnDeath() {
    WhichLut* lut = Lut();
    if (!lut) return;
    WhichLut::Switch(lut->aliveLUT, false);
    // Under water neither grading is switched on; the one being left is still switched off.
    if (!lut->underWaterB) WhichLut::Switch(lut->deadLUT, true);
}

void PlayerRespawning::OnRespawn() {
    gameObject()->SetLayer(kAliveLayer);
    if (WhichLut* lut = Lut()) {
        if (!lut->underWaterB) WhichLut::Switch(lut->aliveLUT, true);
        WhichLut::Switch(lut->deadLUT, false);
    }
    Debug::Log(gameObject()->name() + " respawned");
    // Half of each maximum: an energy with a maximum of 100 comes back at 50.
    for (Energy* energy : GetComponents<Energy>())
        energy->SetCurrent(energy->max() / 2);
    if (rP) Instantiate(rP.get(), transform()->position(), transform()->rotation());
}
