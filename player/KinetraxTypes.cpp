/*
 * Names the sliding states and turns a physics hit into a contact record that keeps references to
 * the objects involved, next to copies of the hit's normal and point.
 */
#include "player/KinetraxTypes.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "player/CharacterKinetrax.h"

namespace Kinetrax {

using engine::RaycastHit;
using engine::Vector3;

const char* SlidingStateName(SlidingState state) {
    switch (state) {
        case SlidingState::NONE:
            return "NONE";
        case SlidingState::STARTING:
            return "STARTING";
        case SlidingState::SLIDING:
            return "SLIDING";
        case SlidingState::STOPPING:
            return "STOPPING";
    }
    // Reached only by a value outside the four enumerators, such as one cast from a number.
    return "?";
}

// A hit without a collider leaves `sceneObject` empty; the collider is tested before its object is
// asked for.
CollisionInfo::CollisionInfo(CharacterKinetrax* owner, const RaycastHit& hit,
                             const Vector3& direction, float distance)
    : collider(hit.collider),
      controller(owner),
      sceneObject(hit.collider ? hit.collider->gameObject() : nullptr),
      moveDirection(direction),
      moveLength(distance),
      normal(hit.normal),
      point(hit.point),
      rigidbody(hit.rigidbody()),
      transform(hit.transform()) {}

}  // namespace Kinetrax
