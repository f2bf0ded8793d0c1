/*
 * Touching pairs are gathered into lists sorted by collider id and merged with the lists of the
 * previous step, which sorts them into enter, stay and exit events. Triggers are found by overlap
 * tests on the geometry, collisions from Bullet's contact manifolds. Each gather then replaces its
 * remembered list, triggerPairs_ or contactPairs_, and both need those lists sorted, with the
 * lower id first in a pair. Gathering only fills an event list; Deliver makes the callbacks, and
 * since these may destroy objects, it works through Refs.
 */
#include "engine/physics/PhysicsWorldDetail.h"

// Trigger and collision callbacks: which pairs touch after a step, the enter,
// stay and exit events they make, and delivery to both sides' behaviours.

#include <algorithm>
#include <functional>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace engine::physics_detail {
namespace {

// Calls the behaviours on the collider's own object, then those on its body's object if that is
// another one, so a body hears of contacts on its child objects.
void DeliverTo(Collider* self, const std::function<void(Behaviour&)>& call) {
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->attachedRigidbody();
    GameObject* targets[2] = {own, rb && rb->gameObject() != own ? rb->gameObject() : nullptr};
    for (GameObject* go : targets) {
        if (!go || !go->alive() || !go->activeInHierarchy()) continue;
        // A callback may destroy or add components, so the list is taken first and held as Refs; a
        // behaviour gone by its turn is skipped.
        std::vector<Ref<Behaviour>> behaviours;
        for (Behaviour* b : go->GetComponents<Behaviour>())
            behaviours.emplace_back(b);
        for (const Ref<Behaviour>& b : behaviours) {
            if (Behaviour* live = b.get()) call(*live);
        }
    }
}

// Orders by idA, then idB: (3, 9) comes before (4, 1). Both merges below depend on this order.
bool PairLess(const PairState& x, const PairState& y) {
    return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
}

// An event that carries nothing but the pair (triggers, and every exit).
PhysicsEvent PairEvent(const PairState& p, EventKind kind) {
    PhysicsEvent e;
    e.kind = kind;
    e.a = p.a;
    e.b = p.b;
    return e;
}

}  // namespace

void World::DropPairsOf(int id, std::vector<PhysicsEvent>& exits) {
    auto drop = [&](std::vector<PairState>& pairs, EventKind kind) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->idA == id || it->idB == id) {
                exits.push_back(PairEvent(*it, kind));
                // Erasing in place keeps the list sorted, and since the pair is gone the next
                // gather can't report the same exit again.
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(triggerPairs_, EventKind::TriggerExit);
    drop(contactPairs_, EventKind::CollisionExit);
}

void World::GatherTriggers(std::vector<PhysicsEvent>& events) {
    std::vector<PairState> now;
    // Widens only the box query; OverlapGeometries decides on the unpadded geometry.
    const dvec3 pad(1e-4);
    for (ColliderEntry* t : triggers_) {
        const bool triggerMoves = t->rigidbody || t->collider->isCharacterController();
        VisitBox(t->geometry.lo - pad, t->geometry.hi + pad, [&](ColliderEntry& o) {
            if (&o == t) return;
            if (o.trigger && o.id < t->id) return;  // found from its side
            // A pair counts only if one side can move, by riding on a body or being a character
            // controller.
            if (!triggerMoves && !o.rigidbody && !o.collider->isCharacterController()) return;
            if (o.collider->gameObject() == t->collider->gameObject()) return;
            if (!ShouldCollide(*t, o)) return;
            if (!OverlapGeometries(t->geometry, o.geometry)) return;
            const bool tFirst = t->id < o.id;
            now.push_back({tFirst ? t->id : o.id, tFirst ? o.id : t->id,
                           tFirst ? t->collider : o.collider, tFirst ? o.collider : t->collider});
        });
    }
    std::sort(now.begin(), now.end(), PairLess);
    // unique joins only neighbours, so the sort comes first. A pair left in twice would match the
    // old list once and then also count as an enter.
    now.erase(std::unique(now.begin(), now.end(),
                          [](const PairState& x, const PairState& y) {
                              return x.idA == y.idA && x.idB == y.idB;
                          }),
              now.end());

    auto emit = [&](const PairState& p, EventKind kind) { events.push_back(PairEvent(p, kind)); };
    // Exits, then enters, then stays.
    std::vector<const PairState*> enters, stays;
    size_t i = 0, j = 0;
    // Merges two sorted lists. Old (1, 2), (1, 5) against new (1, 5), (2, 3) gives an exit for (1,
    // 2), a stay for (1, 5) and an enter for (2, 3).
    while (i < triggerPairs_.size() || j < now.size()) {
        if (j == now.size() || (i < triggerPairs_.size() && PairLess(triggerPairs_[i], now[j]))) {
            emit(triggerPairs_[i++], EventKind::TriggerExit);
        } else if (i == triggerPairs_.size() || PairLess(now[j], triggerPairs_[i])) {
            enters.push_back(&now[j++]);
        } else {
            stays.push_back(&now[j]);
            ++i, ++j;
        }
    }
    for (const PairState* p : enters)
        emit(*p, EventKind::TriggerEnter);
    for (const PairState* p : stays)
        emit(*p, EventKind::TriggerStay);
    triggerPairs_ = std::move(now);
}

// Null makes the caller skip the contact: an untagged object, a body without children or the slot
// of a removed collider.
Collider* World::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == kColliderTag)
        return static_cast<const ColliderEntry*>(object->getUserPointer())->collider;
    if (object->getUserIndex() != kBodyTag) return nullptr;
    const auto* b = static_cast<const BodyEntry*>(object->getUserPointer());
    if (b->children.empty()) return nullptr;
    // An index outside the list falls back to the first child: of three children, 2 gives the
    // third, -1 or 7 the first.
    const size_t index =
        childIndex >= 0 && static_cast<size_t>(childIndex) < b->children.size() ? childIndex : 0;
    const ColliderEntry* e = b->children[index];
    return e ? e->collider : nullptr;
}

void World::GatherCollisions(std::vector<PhysicsEvent>& events) {
    struct Touch {
        PairState pair;
        PhysicsEvent event;
    };
    std::vector<Touch> touches;
    auto velocityOf = [](const btCollisionObject* o) {
        if (o->getUserIndex() != kBodyTag) return Vector3::zero;
        // The velocity after the step already holds the contact's response, so the saved one is
        // used.
        return static_cast<const BodyEntry*>(o->getUserPointer())->preStepVelocity;
    };
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            // Bullet also keeps points that are slightly apart; a pair with none within the offset
            // isn't touching, and gets an exit if it was known.
            if (pt.getDistance() > kContactOffset) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool zeroFirst = c0->GetInstanceID() < c1->GetInstanceID();
            Collider* a = zeroFirst ? c0 : c1;
            Collider* b = zeroFirst ? c1 : c0;
            // Bullet's normal points from body 1 to body 0.
            const Vector3 normal = zeroFirst ? V(pt.m_normalWorldOnB) : -V(pt.m_normalWorldOnB);
            const Vector3 va = zeroFirst ? velocityOf(o0) : velocityOf(o1);
            const Vector3 vb = zeroFirst ? velocityOf(o1) : velocityOf(o0);
            // Points are grouped by collider pair, not by manifold, because the children of one
            // body are colliders of their own.
            auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) {
                return t.pair.a.get() == a && t.pair.b.get() == b;
            });
            if (it == touches.end()) {
                Touch t;
                t.pair = {a->GetInstanceID(), b->GetInstanceID(), a, b};
                t.event.a = a;
                t.event.b = b;
                // Motion of b as seen from a: if a falls at (0, -3, 0) onto a resting b, this is
                // (0, 3, 0).
                t.event.relativeVelocity = vb - va;
                touches.push_back(std::move(t));
                it = touches.end() - 1;
            }
            ContactPoint cp;
            cp.point = (V(pt.getPositionWorldOnA()) + V(pt.getPositionWorldOnB())) * 0.5f;
            cp.normal = normal;
            cp.separation = pt.getDistance();
            cp.thisCollider = a;
            cp.otherCollider = b;
            it->event.contacts.push_back(std::move(cp));
            // The normal points from b to a, so this sums the push on a. Friction isn't part of
            // it.
            it->event.impulse += normal * pt.getAppliedImpulse();
        }
    }
    std::sort(touches.begin(), touches.end(),
              [](const Touch& x, const Touch& y) { return PairLess(x.pair, y.pair); });

    std::vector<PairState> now;
    std::vector<PhysicsEvent> enters, stays;
    size_t i = 0, j = 0;
    while (i < contactPairs_.size() || j < touches.size()) {
        if (j == touches.size() ||
            (i < contactPairs_.size() && PairLess(contactPairs_[i], touches[j].pair))) {
            events.push_back(PairEvent(contactPairs_[i], EventKind::CollisionExit));
            ++i;
        } else {
            // The old pair isn't smaller here, so if the new one isn't either, the two are equal.
            const bool known =
                i < contactPairs_.size() && !PairLess(touches[j].pair, contactPairs_[i]);
            touches[j].event.kind = known ? EventKind::CollisionStay : EventKind::CollisionEnter;
            now.push_back(touches[j].pair);
            (known ? stays : enters).push_back(std::move(touches[j].event));
            if (known) ++i;
            ++j;
        }
    }
    // Exits are in events already, so the order is the same as for triggers.
    for (PhysicsEvent& e : enters)
        events.push_back(std::move(e));
    for (PhysicsEvent& e : stays)
        events.push_back(std::move(e));
    contactPairs_ = std::move(now);
}

void World::Deliver(const PhysicsEvent& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    // An event with either collider gone is dropped for both sides.
    if (!a || !b) return;
    switch (e.kind) {
        case EventKind::TriggerEnter:
        case EventKind::TriggerStay:
        case EventKind::TriggerExit: {
            auto send = [kind = e.kind](Collider* self, Collider* other) {
                DeliverTo(self, [&](Behaviour& m) {
                    if (kind == EventKind::TriggerEnter) EngineCallbacks::TriggerEnter(m, other);
                    if (kind == EventKind::TriggerStay) EngineCallbacks::TriggerStay(m, other);
                    if (kind == EventKind::TriggerExit) EngineCallbacks::TriggerExit(m, other);
                });
            };
            send(a, b);
            // The callbacks on a may have destroyed either collider, so the Refs are asked again
            // before the raw pointers are used.
            if (e.a.get() && e.b.get()) send(b, a);
            break;
        }
        default: {
            auto send = [kind = e.kind](Collider* self, const Collision& c) {
                DeliverTo(self, [&](Behaviour& m) {
                    if (kind == EventKind::CollisionEnter) EngineCallbacks::CollisionEnter(m, c);
                    if (kind == EventKind::CollisionStay) EngineCallbacks::CollisionStay(m, c);
                    if (kind == EventKind::CollisionExit) EngineCallbacks::CollisionExit(m, c);
                });
            };
            Collision forA;
            forA.collider = e.b;
            forA.contacts = e.contacts;
            forA.relativeVelocity = e.relativeVelocity;
            forA.impulse = e.impulse;
            send(a, forA);
            if (!e.a.get() || !e.b.get()) break;
            Collision forB;
            forB.collider = e.a;
            // The event is stored from a's side; for b the directions flip and the collider roles
            // swap, while points and separations stay. A normal of (0, 1, 0) becomes (0, -1, 0).
            forB.relativeVelocity = -e.relativeVelocity;
            forB.impulse = -e.impulse;
            for (const ContactPoint& p : e.contacts) {
                ContactPoint q = p;
                q.normal = -p.normal;
                q.thisCollider = p.otherCollider;
                q.otherCollider = p.thisCollider;
                forB.contacts.push_back(std::move(q));
            }
            send(b, forB);
            break;
        }
    }
}

}  // namespace engine::physics_detail
