#include "building/CheckForBuildingCondition.h"

#include "building/BaseBuilding.h"
#include "building/FlagsHelper.h"
#include "building/LayersData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(CheckForBuildingCondition, BaseCondition, buildings, distance, detectionMethod);

bool CheckForBuildingCondition::CheckCondition() {
    return detectionMethod == DetectionType::Sphere ? CheckSphere() : CheckRay();
}

bool CheckForBuildingCondition::CheckRay() const {
    const auto hits = Physics::RaycastAll(transform()->position(), transform()->forward(), distance,
                                          LayersData::BuildingMask());
    // Only the nearest hit counts: a part in front hides what stands behind it.
    return !hits.empty() && CheckHit(hits.front().transform(), hits.front().point);
}

bool CheckForBuildingCondition::CheckSphere() const {
    for (const auto& c : Physics::OverlapSphere(transform()->position(), distance)) {
        if (c && CheckHit(c->transform(), c->transform()->position())) return true;
    }
    return false;
}

bool CheckForBuildingCondition::CheckHit(const Transform* hit, const Vector3& /*point*/) const {
    const BaseBuilding* b = hit ? hit->GetComponentInParent<BaseBuilding>() : nullptr;
    return b && FlagsHelper::IsBitSet(b->buildingType, buildings);
}
