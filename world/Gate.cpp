/*
 * Teleports travellers through a coroutine per entry, guarded by flags on the shared master.
 * Players and creatures have separate flags, so one kind passing does not shut out the other.
 */
#include "world/Gate.h"

#include "core/chatBox.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "world/OpenGate.h"

using namespace engine;

ROLVEX_REFLECT(Gate, Behaviour, master, location, travel);

void Gate::OnTriggerEnter(Collider* other) {
    if (!other || !master) return;
    if (!master->JustTraveled && other->CompareTag("Player"))
        StartCoroutine(Passage(other->transform(), Kind::Player));
    if (!master->enemyTraveled && other->CompareTag("Monster"))
        StartCoroutine(Passage(other->transform(), Kind::Creature));
}

void Gate::SetFlag(Kind kind, bool value) {
    if (!master) return;
    (kind == Kind::Player ? master->JustTraveled : master->enemyTraveled) = value;
}

Coroutine Gate::Passage(Ref<Transform> traveller, Kind kind) {
    if (!OpenGate::IsUnmarked(location)) {
        travel = true;
        chatBox::fm("Entering", Color::green, traveller.get());
        // Raised before the wait, so arriving inside the twin gate starts no trip back. It drops
        // 0.5 + 2 = 2.5 s after entry.
        SetFlag(kind, true);
    }
    co_await WaitForSeconds(kPassageDelay);
    // The traveller may have been destroyed during the wait, hence the second check.
    if (travel && traveller) traveller->SetPosition(location);
    co_await WaitForSeconds(kRestDelay);
    SetFlag(kind, false);
}
