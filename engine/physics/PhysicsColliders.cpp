/*
 * Each Collider has a ColliderEntry with world-space geometry, which Refresh rebuilds together
 * with a record of the transform chain behind it. Entries with geometry are listed: they get a
 * padded box in the query tree, and those that are neither triggers nor riding on a body also get
 * a static btCollisionObject. Insert makes that choice from the trigger flag and e.rigidbody, so a
 * change of either goes through Reinsert. Moved boxes wait in movers_ and outdated simulation
 * shapes in mirrorsDue_, and Extract has to clear an entry from both.
 */
#include "engine/physics/PhysicsWorldDetail.h"

// Colliders joining and leaving the world: broadphase proxies, parent-chain
// tracking, the body a collider rides on and its static simulation shape.

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

// Walks from t to the root beside the captured links. A different, extra or missing transform is
// structural: with A and B captured, a chain of A alone ends after 1 of 2 links.
bool ChainChanged(const std::vector<ChainLink>& chain, const Transform* t, bool& structural) {
    structural = false;
    size_t i = 0;
    bool changed = false;
    for (; t; t = t->parent(), ++i) {
        if (i >= chain.size() || chain[i].transform != t) {
            structural = true;
            return true;
        }
        const ChainLink& l = chain[i];
        // No early return here, as a structural change may still follow further up.
        if (!Same(l.position, t->localPosition()) || !Same(l.rotation, t->localRotation()) ||
            !Same(l.scale, t->localScale()))
            changed = true;
    }
    if (i != chain.size()) {
        structural = true;
        return true;
    }
    return changed;
}

void CaptureChain(std::vector<ChainLink>& chain, const Transform* t) {
    chain.clear();
    for (; t; t = t->parent())
        chain.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
}

void ColliderEntry::ReadLayer(uint64_t layerEpoch) const {
    layer_ = collider->gameObject()->layer();
    layerEpoch_ = layerEpoch;
}

void World::Add(Collider& c) {
    if (c.entry_) return;
    c.entry_ = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *c.entry_;
    e.collider = &c;
    e.id = c.GetInstanceID();
    Enlist(colliders_, &ColliderEntry::slot, e);
    GameObject* go = c.gameObject();
    // The pointer is kept only while the object has a single collider: the first sets it, a second
    // clears it.
    go->physicsCollider_ = ++go->physicsColliders_ == 1 ? &c : nullptr;
    // Comes before Refresh, since Insert reads e.rigidbody to decide whether the collider is
    // simulated.
    UpdateAttachment(e);
    Refresh(e, true);
}

void World::Remove(Collider& c) {
    if (!c.entry_) return;
    ColliderEntry& e = *c.entry_;
    DropPairsOf(e.id, pendingExits_);
    if (e.rigidbody && e.rigidbody->entry_) {
        BodyEntry& b = *e.rigidbody->entry_;
        b.shapeDirty = true;
        // The slot is emptied, not erased, so the other children keep the indices of the compound
        // still in use; ColliderOf returns null for it.
        std::replace(b.children.begin(), b.children.end(), &e,
                     static_cast<ColliderEntry*>(nullptr));
    }
    Extract(e);
    Unlist(colliders_, &ColliderEntry::slot, e);
    // A sync finds the one left, if one is (this may run as the object goes).
    GameObject* go = c.gameObject();
    --go->physicsColliders_;
    go->physicsCollider_ = nullptr;
    c.entry_.reset();
}

void World::Destroyed(Collider& c) {
    std::vector<PhysicsEvent> now;
    std::vector<PhysicsEvent> later;
    for (PhysicsEvent& e : pendingExits_) {
        (e.a.get() == &c || e.b.get() == &c ? now : later).push_back(std::move(e));
    }
    // The queue is settled before any callback runs, because a handler may remove other colliders
    // and add exits to it. Delivery can't wait: Deliver drops an event once either collider is
    // gone.
    pendingExits_ = std::move(later);
    const int id = c.GetInstanceID();
    std::erase_if(ignoredPairs_, [id](const auto& p) { return p.first == id || p.second == id; });
    for (const PhysicsEvent& e : now)
        Deliver(e);
}

void World::ShapeChanged(Collider& c) {
    if (c.entry_) Refresh(*c.entry_, true);
}

void World::TriggerChanged(Collider& c) {
    if (!c.entry_) return;
    ColliderEntry& e = *c.entry_;
    // The compound leaves triggers out, so the body has to be rebuilt too.
    if (e.rigidbody && e.rigidbody->entry_) e.rigidbody->entry_->shapeDirty = true;
    Reinsert(e);
}

void World::Insert(ColliderEntry& e) {
    e.listed = true;
    e.trigger = e.collider->isTrigger();
    e.simulated = !e.trigger && !e.rigidbody;
    e.mirror.reset();
    e.mirrorKey = {};
    MirrorChanged(e);
    if (e.trigger) Enlist(triggers_, &ColliderEntry::triggerSlot, e);
    // Triggers and colliders riding on a body are found by the queries alone.
    if (!e.simulated) return;
    e.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *e.object;
    o.setUserIndex(kColliderTag);
    o.setUserPointer(&e);
    // Stands in until RefreshMirror sets the shape built from the geometry.
    o.setCollisionShape(placeholder_.get());
    dynamics_->addCollisionObject(&o, kStaticGroup, kDynamicGroup);
    // Never simulated on its own; Bullet leaves its box alone.
    o.forceActivationState(ISLAND_SLEEPING);
}

void World::Extract(ColliderEntry& e) {
    if (!e.listed) return;
    DropMover(e);
    if (e.leaf != QueryTree::kNone) tree_.Remove(e.leaf);
    e.leaf = QueryTree::kNone;
    // Bullet has to let go of the object before it is destroyed, and the object goes before the
    // mirror it uses as its shape.
    if (e.object) dynamics_->removeCollisionObject(e.object.get());
    e.object.reset();
    e.mirror.reset();
    e.mirrorKey = {};
    if (e.mirrorQueued) std::erase(mirrorsDue_, &e);
    e.mirrorQueued = false;
    if (e.triggerSlot != ColliderEntry::kNotATrigger) {
        Unlist(triggers_, &ColliderEntry::triggerSlot, e);
        e.triggerSlot = ColliderEntry::kNotATrigger;
    }
    e.simulated = false;
    e.listed = false;
}

void World::Reinsert(ColliderEntry& e) {
    if (!e.listed) return;
    Extract(e);
    Insert(e);
    // Extract cleared the leaf, so the box counts as joining and enters the tree at once.
    SetProxyBox(e);
}

void World::SetProxyBox(ColliderEntry& e) {
    if (!e.listed) return;
    const dvec3 lo = e.geometry.lo - dvec3(kProxyPadding);
    const dvec3 hi = e.geometry.hi + dvec3(kProxyPadding);
    // The box stays while the collider's fits in it and isn't far smaller: a collider
    // moving a little at a time then costs the broadphase nothing, and the queries'
    // exact tests drop what the larger box lets through. A new box reaches the query
    // tree (and Bullet) later, with the other movers'.
    const bool joining = e.leaf == QueryTree::kNone;
    if (!joining) {
        const dvec3 roomLo = lo - e.proxyLo;
        const dvec3 roomHi = e.proxyHi - hi;
        // A fresh box has one slack of room on each side. With a slack of 0.1 it would stay while
        // the room on every side is between 0 and 0.4.
        const double most = 4.0 * kProxySlack;
        bool fits = true;
        for (int i = 0; i < 3; ++i)
            fits = fits && roomLo[i] >= 0.0 && roomHi[i] >= 0.0 && roomLo[i] <= most &&
                   roomHi[i] <= most;
        if (fits) return;
    }
    e.proxyLo = lo - dvec3(kProxySlack);
    e.proxyHi = hi + dvec3(kProxySlack);
    // A collider joining goes into the tree where it stands, so that the tree is
    // built around where things are.
    if (joining) {
        PassBox(e);
    } else {
        AddMover(e);
    }
}

void World::AddMover(ColliderEntry& e) {
    // An entry already waiting needs nothing more: PassBox reads its newest box at the flush.
    if (e.moverSlot != ColliderEntry::kNotMoving) return;
    if (movers_.size() >= kMostMovers) FlushMovers();
    Enlist(movers_, &ColliderEntry::moverSlot, e);
}

void World::DropMover(ColliderEntry& e) {
    if (e.moverSlot == ColliderEntry::kNotMoving) return;
    Unlist(movers_, &ColliderEntry::moverSlot, e);
    e.moverSlot = ColliderEntry::kNotMoving;
}

void World::FlushMovers() {
    for (ColliderEntry* e : movers_) {
        e->moverSlot = ColliderEntry::kNotMoving;
        PassBox(*e);
    }
    movers_.clear();
}

void World::PassBox(ColliderEntry& e) {
    if (e.leaf == QueryTree::kNone) {
        e.leaf = tree_.Insert(e.proxyLo, e.proxyHi, &e);
    } else {
        tree_.Move(e.leaf, e.proxyLo, e.proxyHi);
    }
    if (e.object)
        broadphase_->setAabb(e.object->getBroadphaseHandle(), Bt(e.proxyLo), Bt(e.proxyHi),
                             dispatcher_.get());
}

void World::Refresh(ColliderEntry& e, bool shapeChanged) {
    Collider& c = *e.collider;
    Transform* t = c.transform();
    CaptureChain(e.chain, t);
    c.BuildGeometry(t->position(), t->rotation(), t->lossyScale(), e.geometry);
    if (e.geometry.empty()) {
        // The entry stays in colliders_, so a later Refresh that yields geometry lists it again.
        Extract(e);
    } else {
        if (!e.listed) Insert(e);
        MirrorChanged(e);
        SetProxyBox(e);
    }
    if (!e.rigidbody || !e.rigidbody->entry_) return;
    // A collider riding on a body changes the body's shape only when it moves
    // relative to the body (or changes itself).
    Transform* bt = e.rigidbody->transform();
    Vector3 relPosition;
    Quaternion relRotation;
    if (bt != t) {
        // In the body's frame the offset survives the body's own motion: unrotated, a body at x 5
        // with its collider at 6 gives 1, as do 9 and 10, so nothing is rebuilt.
        const Quaternion inv = Quaternion::Inverse(bt->rotation());
        relPosition = inv * (t->position() - bt->position());
        relRotation = inv * t->rotation();
    }
    const Vector3 relScale = t->lossyScale();
    if (shapeChanged || !Near(relPosition, e.relativePosition) ||
        !Near(relRotation, e.relativeRotation) || !Near(relScale, e.relativeScale)) {
        e.rigidbody->entry_->shapeDirty = true;
    }
    e.relativePosition = relPosition;
    e.relativeRotation = relRotation;
    e.relativeScale = relScale;
}

void World::UpdateAttachment(ColliderEntry& e) {
    Rigidbody* rb = e.collider->GetComponentInParent<Rigidbody>();
    if (rb && !rb->entry_) rb = nullptr;  // not awake yet, or on its way out
    if (rb == e.rigidbody) return;
    // Both the body left and the body joined have to rebuild their compounds.
    if (e.rigidbody && e.rigidbody->entry_) e.rigidbody->entry_->shapeDirty = true;
    e.rigidbody = rb;
    if (rb) rb->entry_->shapeDirty = true;
    Reinsert(e);
}

void World::MirrorChanged(ColliderEntry& e) {
    // The flag keeps an entry from being queued twice; Extract relies on it to find the one to
    // erase.
    if (!e.simulated || e.mirrorQueued) return;
    e.mirrorQueued = true;
    mirrorsDue_.push_back(&e);
}

void World::RefreshMirror(ColliderEntry& e) {
    if (!e.object || !e.simulated) return;
    const MirrorKey key = KeyOf(e.geometry);
    // While the key is the same the shape is kept and only the transform is set.
    if (!e.mirror || !(key == e.mirrorKey)) {
        auto shape = BuildMirror(e.geometry);
        if (!shape) return;
        shape->setUserPointer(&e);
        // Cached pairs hold collision data made for the old shape, so they are dropped before the
        // swap; the old shape is destroyed only after the object has the new one.
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(e.object->getBroadphaseHandle(),
                                                                    dispatcher_.get());
        e.object->setCollisionShape(shape.get());
        e.mirror = std::move(shape);
        e.mirrorKey = key;
    }
    e.object->setWorldTransform(FrameOf(e.geometry));
}

}  // namespace engine::physics_detail
