#include "engine/physics/PhysicsWorldDetail.h"

// One fixed step: bring moved transforms in, simulate, write bodies back, then
// deliver the step's trigger and collision callbacks.

#include "engine/base/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

void World::Sync() {
    const uint64_t epoch = Transform::ChangeEpoch();
    if (epoch == syncedEpoch_ && !attachmentsDirty_) return;
    syncedEpoch_ = epoch;
    if (attachmentsDirty_) {
        attachmentsDirty_ = false;
        for (size_t i = 0; i < colliders_.size(); ++i)
            UpdateAttachment(*colliders_[i]);
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderEntry& e = *colliders_[i];
        bool structural = false;
        if (!ChainChanged(e.chain, e.collider->transform(), structural)) continue;
        if (structural) UpdateAttachment(e);
        Refresh(e, false);
    }
}

void World::Step(float dt) {
    if (stepping_) {
        Debug::LogError("The physics world was stepped from inside a physics callback; ignored");
        return;
    }
    if (!(dt > 0.0f)) return;
    stepping_ = true;
    Sync();
    for (ColliderEntry* e : colliders_) {
        if (e->simulated && e->mirrorDirty) RefreshMirror(*e);
    }
    bool anyBody = false;
    for (BodyEntry* b : bodies_) {
        PrepareBody(*b, dt);
        anyBody = anyBody || b->inWorld;
    }
    if (anyBody) dynamics_->stepSimulation(dt, 0, dt);
    for (BodyEntry* b : bodies_)
        WriteBack(*b);
    Sync();

    std::vector<PhysicsEvent> events = std::move(pendingExits_);
    pendingExits_.clear();
    GatherTriggers(events);
    GatherCollisions(events);
    for (const PhysicsEvent& e : events)
        Deliver(e);
    stepping_ = false;
}

}  // namespace engine::physics_detail
