#pragma once

#include "building/BaseCondition.h"
#include "building/BuildingTypes.h"

/// Holds while a part of one of the listed kinds is near: the nearest building hit of
/// a ray along the condition's forward direction, or any collider within a sphere.
class CheckForBuildingCondition : public BaseCondition {
public:
    BuildingType buildings = BuildingType::None;
    /// Length of the ray or radius of the sphere.
    float distance = 1;
    DetectionType detectionMethod = DetectionType::Raycast;

    bool CheckCondition() override;
    bool CheckSphere() const;
    bool CheckRay() const;
    /// The part on the hit object or its nearest parent is of a listed kind.
    bool CheckHit(const engine::Transform* hit, const engine::Vector3& point) const;
};
