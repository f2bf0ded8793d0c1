#include "digging/BurrowixPhysics.h"

using namespace engine;

bool BurrowixPhysics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, int layerMask,
                              QueryTriggerInteraction queryTriggerInteraction) {
    // The height-field colliders already leave the terrain's holes open to rays.
    return Physics::Raycast(origin, direction, hit, maxDistance, layerMask,
                            queryTriggerInteraction);
}
