/*
 * Decides whether terrain is near, by ray or by sphere as the detection method says. Both searches
 * share one hit test.
 */
#include "building/CheckForTerrainCondition.h"

#include "building/NearbyDetection.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"
#include "engine/terrain/Terrain.h"

using namespace engine;

ROLVEX_REFLECT(CheckForTerrainCondition, BaseCondition, distance, detectionMethod);

bool CheckForTerrainCondition::CheckCondition() {
    return detectionMethod == DetectionType::Sphere ? CheckSphere() : CheckRay();
}

bool CheckForTerrainCondition::CheckRay() const {
    // The ray covers all layers, so a nearer object that isn't terrain takes the hit and the check
    // fails.
    return NearbyDetection::Ray(
        *transform(), distance, Physics::kAllLayers,
        [this](const Transform& hit, const Vector3& point) { return CheckHit(&hit, point); });
}

bool CheckForTerrainCondition::CheckSphere() const {
    return NearbyDetection::Sphere(
        *transform(), distance,
        [this](const Transform& hit, const Vector3& point) { return CheckHit(&hit, point); });
}

bool CheckForTerrainCondition::CheckHit(const Transform* hit, const Vector3& /*point*/) const {
    // Looks on the struck object alone, not on its parents.
    return hit && hit->GetComponent<Terrain>();
}
