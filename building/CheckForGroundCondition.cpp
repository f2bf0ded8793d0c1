/*
 * Makes a part fall once its support is detached. Waking subscribes to the root's change of
 * support, and each change moves a detach listener from the old support to the new one. A detach
 * from the current support starts the fall, which detaches the root in its turn and so passes the
 * collapse upwards. A coroutine then leaves the item and destroys the part.
 */
#include "building/CheckForGroundCondition.h"

#include "building/BaseBuilding.h"
#include "building/BaseBuildingGroup.h"
#include "engine/base/Random.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(CheckForGroundCondition, BaseCondition, buildingGroup, destroyDelay, calledAlready);

void CheckForGroundCondition::Awake() {
    BaseCondition::Awake();
    if (!rootBuilding) return;
    // Remembers which building holds the listener, so that OnDestroy unsubscribes from that one
    // whatever rootBuilding refers to by then.
    listenedRoot_ = rootBuilding;
    // Handles, not this: the events belong to other objects that may outlive us.
    Ref<CheckForGroundCondition> self(this);
    placedOnListener_ =
        rootBuilding->OnPlacedOnChangedEvent.Add([self](BaseBuilding* oldS, BaseBuilding* newS) {
            if (self) self->PlacedOnChanged(oldS, newS);
        });
}

void CheckForGroundCondition::OnDestroy() {
    if (listenedRoot_) listenedRoot_->OnPlacedOnChangedEvent.Remove(placedOnListener_);
    for (auto& [support, id] : supportListeners_) {
        // A support may have been destroyed before this condition; its handle then reads as empty
        // and there is no event left to leave.
        if (support) support->OnDeattachEvent.Remove(id);
    }
    supportListeners_.clear();
}

void CheckForGroundCondition::PlacedOnChanged(BaseBuilding* oldSupport, BaseBuilding* newSupport) {
    if (newSupport) {
        Ref<CheckForGroundCondition> self(this);
        Ref<BaseBuilding> support(newSupport);
        const int id = newSupport->OnDeattachEvent.Add([self, support] {
            if (self && support) self->InitiateCondition(support.get());
        });
        supportListeners_.emplace_back(support, id);
    }
    if (oldSupport) {
        std::erase_if(supportListeners_, [oldSupport](std::pair<Ref<BaseBuilding>, int>& entry) {
            // Entries for other supports stay, except those whose building is gone, which are
            // swept out on the same pass.
            if (entry.first != oldSupport) return !entry.first;
            oldSupport->OnDeattachEvent.Remove(entry.second);
            return true;
        });
    }
}

void CheckForGroundCondition::InitiateCondition(BaseBuilding* building) {
    // A late detach from a support the part no longer stands on must not bring it down.
    if (rootBuilding && rootBuilding->placedOn() == building) AddGravity();
}

void CheckForGroundCondition::AddGravity() {
    BaseBuilding* root = rootBuilding.get();
    if (!root || !enabled()) return;
    // Physics engines generally don't simulate a non-convex mesh on a moving body, so the meshes
    // are made convex before the body is added.
    for (MeshCollider* m : root->GetComponentsInChildren<MeshCollider>(true))
        m->SetConvex(true);
    root->SetEnabled(false);
    root->EnableRenderings(true);
    Rigidbody* body = root->GetComponent<Rigidbody>();
    if (!body) body = root->gameObject()->AddComponent<Rigidbody>();
    body->SetMass(5);
    body->SetDrag(0.1f);
    body->AddForce(transform()->forward() * 5.0f);
    if (BaseBuildingGroup* group = root->buildingGroup()) group->RemoveBuilding(root);
    root->DeAttachBuilding();
    StartCoroutine(FallAndDestroy());
    // Disabling this condition makes a second AddGravity return at its enabled check, so the fall
    // and its coroutine start once.
    SetEnabled(false);
}

Coroutine CheckForGroundCondition::FallAndDestroy() {
    // With a destroyDelay of 1 the wait lasts between 1 and 2 seconds, so parts that collapse
    // together don't all vanish at the same moment.
    co_await WaitForSeconds(Random::Range(destroyDelay, destroyDelay + 1));
    if (BaseBuilding* b = GetComponentInParent<BaseBuilding>(true)) {
        b->DropItemAtRandomPosition(b->resourcer.get());
    }
    if (rootBuilding) Object::Destroy(rootBuilding->gameObject());
}
