/*
 * Decides whether a part of a wanted kind is near. The chosen detection method picks a ray or a
 * sphere search, and both hand what they find to the same hit test, so the two modes can't
 * disagree on what counts as a match.
 */
#include "building/CheckForBuildingCondition.h"

#include "building/BaseBuilding.h"
#include "building/FlagsHelper.h"
#include "building/LayersData.h"
#include "building/NearbyDetection.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(CheckForBuildingCondition, BaseCondition, buildings, distance, detectionMethod);

bool CheckForBuildingCondition::CheckCondition() {
    return detectionMethod == DetectionType::Sphere ? CheckSphere() : CheckRay();
}

bool CheckForBuildingCondition::CheckRay() const {
    return NearbyDetection::Ray(
        *transform(), distance, LayersData::BuildingMask(),
        [this](const Transform& hit, const Vector3& point) { return CheckHit(&hit, point); });
}

bool CheckForBuildingCondition::CheckSphere() const {
    return NearbyDetection::Sphere(
        *transform(), distance,
        [this](const Transform& hit, const Vector3& point) { return CheckHit(&hit, point); });
}

bool CheckForBuildingCondition::CheckHit(const Transform* hit, const Vector3& /*point*/) const {
    // The collider struck may sit on a child of the part, hence the search up through the parents.
    // An object with no part above it gives null and fails the test.
    const BaseBuilding* b = hit ? hit->GetComponentInParent<BaseBuilding>() : nullptr;
    return b && FlagsHelper::IsBitSet(b->buildingType, buildings);
}
