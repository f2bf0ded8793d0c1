#pragma once

// The small value types the capsule controller reports and queues.

#include <cstdint>

#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Kinetrax {

class CharacterKinetrax;

/// Sides touched during a move, as a bit set.
enum class CollisionFlags : uint8_t {
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
/// Whether `flags` holds every bit of `flag`.
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return flag != CollisionFlags::None && (flags & flag) == flag;
}

/// The controller's own slide down steep slopes.
enum class SlidingState : uint8_t {
    NONE = 0,
    STARTING = 1,
    SLIDING = 2,
    STOPPING = 3,
};

const char* SlidingStateName(SlidingState state);

/// One queued part of a move.
struct MoveVector {
    /// World-space displacement, metres.
    engine::Vector3 moveVector;
    /// Whether what is left of it after a hit may carry on along the surface.
    bool canSlide = true;

    MoveVector() = default;
    MoveVector(const engine::Vector3& newMoveVector, bool newCanSlide)
        : moveVector(newMoveVector), canSlide(newCanSlide) {}
};

/// The first contact with one collider during a move.
struct CollisionInfo {
    engine::Ref<engine::Collider> collider;
    engine::Ref<CharacterKinetrax> controller;
    engine::Ref<engine::GameObject> sceneObject;
    /// Unit direction of the cast that hit.
    engine::Vector3 moveDirection;
    /// Metres from the move's start to where the capsule stood at the contact.
    float moveLength = 0;
    engine::Vector3 normal;
    engine::Vector3 point;
    /// The hit collider's rigid body, if any.
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Transform> transform;

    CollisionInfo() = default;
    CollisionInfo(CharacterKinetrax* owner, const engine::RaycastHit& hit,
                  const engine::Vector3& direction, float distance);
};

}  // namespace Kinetrax
