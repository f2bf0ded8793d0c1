/*
 * Answers who was hit by asking the stored collider, and yields null from each accessor when that
 * reference no longer resolves.
 */
#include "engine/physics/Collision.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

Rigidbody* Collision::rigidbody() const {
    const Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

GameObject* Collision::gameObject() const {
    const Collider* c = collider.get();
    return c ? c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    // The body comes first, because a collider may sit on a different object from its rigid body.
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    const Collider* c = collider.get();
    return c ? c->transform() : nullptr;
}

}  // namespace engine
