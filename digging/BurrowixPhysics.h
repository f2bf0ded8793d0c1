#pragma once

#include "engine/physics/Physics.h"

/// Queries that see the terrain as the digging systems have carved it.
class BurrowixPhysics {
public:
    /// A ray that also passes through the terrain's dug holes: true and the hit when
    /// something on `layerMask` lies within `maxDistance` metres.
    static bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction,
                        engine::RaycastHit& hit, float maxDistance, int layerMask,
                        engine::QueryTriggerInteraction queryTriggerInteraction =
                            engine::QueryTriggerInteraction::UseGlobal);
};
