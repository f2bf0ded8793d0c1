/*
 * Tracks the solid colliders that overlap a part's trigger box and passes while there are none.
 * Trigger enter and exit messages keep the list, and the check prunes it before reading it. The
 * answer therefore rests on messages received earlier, not on a fresh overlap query.
 */
#include "building/CheckForCollisionCondition.h"

#include <algorithm>

#include "building/BaseBuilding.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(CheckForCollisionCondition, BaseCondition, collider, rigid, allowedTags);

void CheckForCollisionCondition::Awake() {
    BaseCondition::Awake();
    gameObject()->SetLayer(LayerMask::kIgnoreRaycastLayer);
    collider = GetComponent<BoxCollider>();
    // A component already on the object is reused, so its authored size and settings stay and no
    // second one is added.
    if (!collider) collider = gameObject()->AddComponent<BoxCollider>();
    collider->SetIsTrigger(true);
    rigid = GetComponent<Rigidbody>();
    if (!rigid) rigid = gameObject()->AddComponent<Rigidbody>();
    rigid->SetIsKinematic(true);
}

bool CheckForCollisionCondition::Allowed(const Collider& other) const {
    return std::find(allowedTags.begin(), allowedTags.end(), other.tag()) != allowedTags.end();
}

void CheckForCollisionCondition::AddCollider(Collider* other) {
    if (!other) return;
    if (std::find(collisions.begin(), collisions.end(), other) != collisions.end()) return;
    if (!other->enabled() || Allowed(*other) || other->isTrigger()) return;
    // Compares transforms, so this skips colliders on the root object itself; one on a child of
    // the root doesn't match.
    if (rootBuilding && other->transform() == rootBuilding->transform()) return;
    collisions.emplace_back(other);
}

void CheckForCollisionCondition::RemoveCollider(Collider* other) {
    std::erase_if(collisions, [other](const Ref<Collider>& c) { return c == other; });
}

void CheckForCollisionCondition::RemoveNullReferences() {
    // A collider can be destroyed or switched off while it overlaps. Dropping it here means the
    // check doesn't depend on an exit message for it.
    std::erase_if(collisions,
                  [this](const Ref<Collider>& c) { return !c || !c->enabled() || Allowed(*c); });
}

bool CheckForCollisionCondition::CheckCondition() {
    RemoveNullReferences();
    return collisions.empty();
}

void CheckForCollisionCondition::OnTriggerEnter(Collider* other) {
    AddCollider(other);
}

void CheckForCollisionCondition::OnTriggerExit(Collider* other) {
    RemoveCollider(other);
}
