#pragma once

#include "building/BaseCondition.h"
#include "building/BuildingTypes.h"

/// Holds while a terrain is near: the nearest hit of a ray along the condition's
/// forward direction, or any collider within a sphere, on any layer.
class CheckForTerrainCondition : public BaseCondition {
public:
    /// Length of the ray or radius of the sphere.
    float distance = 0.5f;
    DetectionType detectionMethod = DetectionType::Raycast;

    bool CheckCondition() override;
    bool CheckSphere() const;
    bool CheckRay() const;
    /// The hit object carries a terrain.
    bool CheckHit(const engine::Transform* hit, const engine::Vector3& point) const;
};
