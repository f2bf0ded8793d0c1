/*
 * Advances the simulation by one step and keeps collider entries in line with moved transforms.
 * Step brings entries, broadphase boxes and static shapes up to date before it prepares the
 * bodies, then simulates, writes the bodies back, syncs again and delivers events. Sync returns
 * early unless the transform epoch has moved on or attachments are marked dirty.
 */
#include "engine/physics/PhysicsWorldDetail.h"

// One fixed step: bring moved transforms in, simulate, write bodies back, then
// deliver the step's trigger and collision callbacks.

#include <algorithm>

#include "engine/base/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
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
    changes_.Take(changedScratch_);
    if (changedScratch_.empty()) return;
    // CollectColliders compares each entry's syncPass with this number, so raising it outdates all
    // marks at once. A collider below two moved transforms is still listed once.
    ++syncPass_;
    syncScratch_.clear();
    for (Transform* t : changedScratch_)
        CollectColliders(t);
    // In world order, as a full pass would meet them.
    std::sort(syncScratch_.begin(), syncScratch_.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->slot < b->slot; });
    for (ColliderEntry* e : syncScratch_) {
        bool structural = false;
        if (!ChainChanged(e->chain, e->collider->transform(), structural)) continue;
        if (structural) UpdateAttachment(*e);
        Refresh(*e, false);
    }
}

void World::CollectColliders(Transform* root) {
    walkScratch_.clear();
    walkScratch_.push_back(root);
    while (!walkScratch_.empty()) {
        Transform* t = walkScratch_.back();
        walkScratch_.pop_back();
        GameObject* go = t->gameObject();
        auto collect = [this](Collider* c) {
            if (c->entry_->syncPass == syncPass_) return;
            c->entry_->syncPass = syncPass_;
            syncScratch_.push_back(c->entry_.get());
        };
        if (go->physicsCollider_) {
            collect(static_cast<Collider*>(go->physicsCollider_));
        } else {
            // The scan ends once physicsColliders_ colliders with an entry have turned up. When
            // that count is 1, the one found is cached and later walks skip the casts.
            int unseen = go->physicsColliders_;
            for (size_t i = 0; unseen > 0 && i < go->components().size(); ++i) {
                auto* c = dynamic_cast<Collider*>(go->components()[i].get());
                if (!c || !c->entry_) continue;
                --unseen;
                collect(c);
                if (go->physicsColliders_ == 1) go->physicsCollider_ = c;
            }
        }
        for (Transform* child : t->children())
            walkScratch_.push_back(child);
    }
}

void World::Step(float dt) {
    if (stepping_) {
        Debug::LogError("The physics world was stepped from inside a physics callback; ignored");
        return;
    }
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    stepping_ = true;
    Sync();
    FlushMovers();
    for (ColliderEntry* e : mirrorsDue_) {
        e->mirrorQueued = false;
        RefreshMirror(*e);
    }
    mirrorsDue_.clear();
    bool anyBody = false;
    for (BodyEntry* b : bodies_) {
        PrepareBody(*b, dt);
        anyBody = anyBody || b->inWorld;
    }
    // With 0 as the substep limit, Bullet takes a single step of length dt instead of splitting
    // time into fixed substeps.
    if (anyBody) dynamics_->stepSimulation(dt, 0, dt);
    for (BodyEntry* b : bodies_)
        WriteBack(*b);
    // Bodies written back may have moved transforms, so collider entries must catch up before
    // triggers are gathered.
    Sync();

    // Exits already queued are delivered first. The loop below walks this local list, so anything
    // queued in pendingExits_ during delivery can't disturb it.
    std::vector<PhysicsEvent> events = std::move(pendingExits_);
    pendingExits_.clear();
    GatherTriggers(events);
    GatherCollisions(events);
    for (const PhysicsEvent& e : events)
        Deliver(e);
    stepping_ = false;
}

}  // namespace engine::physics_detail
