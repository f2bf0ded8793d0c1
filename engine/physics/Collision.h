#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One point where two colliders touch, seen from the side receiving the callback.
struct ContactPoint {
    Vector3 point;
    /// Points from the other collider towards this one.
    Vector3 normal;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
    /// Metres; negative while the colliders sink into each other.
    float separation = 0.0f;
};

/// What OnCollisionEnter/Stay/Exit receive: the other side of the contact.
struct Collision {
    /// The collider that was hit (the other one).
    Ref<Collider> collider;
    /// Empty on exit.
    std::vector<ContactPoint> contacts;
    /// The other side's velocity minus this side's, taken before the step. m/s.
    Vector3 relativeVelocity;
    /// Total impulse the contact applied to this side during the step. N·s.
    Vector3 impulse;

    /// The other collider's rigid body, if any.
    Rigidbody* rigidbody() const;
    GameObject* gameObject() const;
    /// The other rigid body's transform, or the other collider's when it has none.
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(index); }
};

}  // namespace engine
