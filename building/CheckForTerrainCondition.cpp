#include "building/CheckForTerrainCondition.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"
#include "engine/terrain/Terrain.h"

using namespace engine;

ROLVEX_REFLECT(CheckForTerrainCondition, BaseCondition, distance, detectionMethod);

bool CheckForTerrainCondition::CheckCondition() {
    return detectionMethod == DetectionType::Sphere ? CheckSphere() : CheckRay();
}

bool CheckForTerrainCondition::CheckRay() const {
    const auto hits = Physics::RaycastAll(transform()->position(), transform()->forward(), distance,
                                          Physics::kAllLayers);
    return !hits.empty() && CheckHit(hits.front().transform(), hits.front().point);
}

bool CheckForTerrainCondition::CheckSphere() const {
    for (const auto& c : Physics::OverlapSphere(transform()->position(), distance)) {
        if (c && CheckHit(c->transform(), c->transform()->position())) return true;
    }
    return false;
}

bool CheckForTerrainCondition::CheckHit(const Transform* hit, const Vector3& /*point*/) const {
    return hit && hit->GetComponent<Terrain>();
}
