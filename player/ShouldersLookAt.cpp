/*
 * Aims the shoulder bones at the point the player looks at. Awake records each bone's rest
 * rotation once; LateUpdate then turns both bones every frame, but only while the held item asks
 * for it and free look is off, and otherwise leaves them alone.
 */
#include "player/ShouldersLookAt.h"

#include "core/UsableItem.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(ShoulderInfo, void, bone, addInitialRotation, initialRotation);
ROLVEX_REFLECT(ShouldersLookAt, Behaviour, equipment, look, leftShoulder, rightShoulder);

void ShouldersLookAt::Awake() {
    // The rest poses are taken as they are with the player facing the world's front.
    Transform* self = transform();
    const Quaternion kept = self->rotation();
    self->SetRotation(Quaternion::identity);
    for (ShoulderInfo* s : {&leftShoulder, &rightShoulder}) {
        if (s->bone) s->initialRotation = s->bone->rotation();
    }
    self->SetRotation(kept);
}

void ShouldersLookAt::LateUpdate() {
    if (!look || !equipment || look->IsFreeLooking()) return;
    const UsableItem* held = equipment->GetCurrentUsableItemOrHands();
    if (!held || !held->shoulderLookAtWhileHolding) return;
    Turn(leftShoulder);
    Turn(rightShoulder);
}

void ShouldersLookAt::Turn(const ShoulderInfo& shoulder) {
    if (!shoulder.bone) return;
    // Sets the bone's whole rotation anew, so the rest pose added below does not pile up from
    // frame to frame.
    shoulder.bone->LookAt(look->lookPositionFar(), Vector3::up);
    if (shoulder.addInitialRotation)
        shoulder.bone->Rotate(shoulder.initialRotation.eulerAngles(), Space::Self);
}
