/*
 * Casts a ray from the head along the look direction on each update, keeps the usable behaviour it
 * strikes in `current`, and on a double tap casts again and calls OnInteract on the result.
 * FindAlong serves both casts. A dead player, a pointer over the interface or a second touch skips
 * the update and leaves `current` as it was.
 */
#include "player/PlayerInteraction.h"

#include "core/Health.h"
#include "core/Utils.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/Interactable.h"
#include "player/PlayerLook.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(PlayerInteraction, Behaviour, health, look, range, current, clicked, clicktime,
               clickdelay);

namespace {

// Everything but layer 2, the one that ignores rays.
constexpr int kInteractionMask = ~(1 << 2);

}  // namespace

bool PlayerInteraction::Dead() const {
    return health && health->current() <= 0;
}

Vector3 PlayerInteraction::Head() const {
    if (look && look->firstPersonParent) return look->firstPersonParent->position();
    return transform()->position();
}

Behaviour* PlayerInteraction::FindAlong(const Vector3& direction) {
    RaycastHit hit;
    if (!Utils::RaycastWithout(Head(), direction, hit, range, gameObject(), kInteractionMask))
        return nullptr;
    // One hit decides: if the struck object has no Interactable, nothing behind it is tried.
    if (!hit.collider) return nullptr;
    for (Behaviour* b : hit.collider->gameObject()->GetComponents<Behaviour>())
        if (dynamic_cast<Interactable*>(b)) return b;
    return nullptr;
}

Interactable* PlayerInteraction::RaycastFindInteractable(const Vector3& direction) {
    return dynamic_cast<Interactable*>(FindAlong(direction));
}

void PlayerInteraction::Update() {
    if (Dead() || Utils::IsCursorOverUserInterface() || Input::touchCount() > 1) return;
    // Stays null without `look`, which is why the call below can use `look` untested.
    current = look ? FindAlong(look->lookDirectionRaycasted()) : nullptr;
    // Taps count only while something usable is in view.
    if (current && DoubleClick()) Interact(look->lookPositionRaycasted());
}

void PlayerInteraction::Interact(const Vector3& lookAt) {
    if (Dead()) return;
    const Vector3 towards = lookAt - Head();
    // A point exactly at the head gives no direction to normalise.
    if (towards.sqrMagnitude() == 0) return;
    if (Interactable* target = RaycastFindInteractable(towards.normalized()))
        target->OnInteract(gameObject());
}

bool PlayerInteraction::DoubleClick() {
    return Utils::DoubleTap(clicked, clicktime, clickdelay, Input::GetMouseButtonDown(0));
}
