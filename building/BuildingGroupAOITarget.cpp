/*
 * Maintains a bounding sphere for a building group and uses it to decide whether a finder is near
 * enough to switch the group. While enabled, it listens to the group's added and removed events,
 * which update the running sum of member positions and then the radius. InZone tests a finder
 * against that sphere, and HandleAOI passes the result on to the group.
 */
#include "building/BuildingGroupAOITarget.h"

#include <limits>

#include "building/BaseAOIFinder.h"
#include "building/BaseBuilding.h"
#include "building/BaseBuildingGroup.h"
#include "building/EdSettings.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(BuildingGroupAOITarget, BaseAOITarget, maxPointOnGroup, radiusAdjuster);

int BuildingGroupAOITarget::MemberCount() const {
    const BaseBuildingGroup* group = buildingGroup.get();
    return group ? static_cast<int>(group->buildings().size()) : 0;
}

Vector3 BuildingGroupAOITarget::correctPosition() const {
    const int n = MemberCount();
    // Members at local (0, 0, 0) and (4, 0, 0) in a group at (10, 0, 0) give (4, 0, 0) / 2 + (10,
    // 0, 0) = (12, 0, 0). Without members the centre is the group's own position.
    return n > 0 ? totalVectors_ / static_cast<float>(n) + aoiPosition : aoiPosition;
}

void BuildingGroupAOITarget::OnEnable() {
    buildingGroup = GetComponent<BaseBuildingGroup>();
    if (BaseBuildingGroup* group = buildingGroup.get()) {
        addedListener_ =
            group->OnBuildingAddedEvent.Add([this](BaseBuilding* b) { GroupBuildingAdded(b); });
        removedListener_ =
            group->OnBuildingRemovedEvent.Add([this](BaseBuilding* b) { GroupBuildingRemoved(b); });
    }
    BaseAOITarget::OnEnable();
}

void BuildingGroupAOITarget::OnDisable() {
    // The events belong to the group on this same object, so they end with us.
    if (BaseBuildingGroup* group = buildingGroup.get()) {
        group->OnBuildingAddedEvent.Remove(addedListener_);
        group->OnBuildingRemovedEvent.Remove(removedListener_);
    }
    BaseAOITarget::OnDisable();
}

void BuildingGroupAOITarget::GroupBuildingAdded(BaseBuilding* building) {
    if (!building) return;
    // The member must already be counted, so that the sum and the divisor used by correctPosition
    // agree.
    totalVectors_ += building->transform()->localPosition();
    const float d =
        Vector3::Distance(correctPosition(), building->transform()->position()) + radiusAdjuster;
    // Adding can only widen the radius: a member 5 away with a margin of 2 raises a radius of 6 to
    // 7.
    if (maxPointOnGroup < d) maxPointOnGroup = d;
}

void BuildingGroupAOITarget::GroupBuildingRemoved(BaseBuilding* building) {
    if (!building) return;
    // Relies on the member still being a child of the group, so that its local position is the one
    // added earlier.
    totalVectors_ -= building->transform()->localPosition();
    // With no member left there is no centre to measure from.
    if (MemberCount() == 0) return;
    const float d =
        Vector3::Distance(correctPosition(), building->transform()->position()) + radiusAdjuster;
    // Distance is measured from the centre as shifted by the removal. With a stored radius of 7, a
    // leaving member at distance 6 gives 8 and starts a rescan; at distance 4 it gives 6 and the
    // radius is kept.
    if (maxPointOnGroup < d) CalculateNewMaxPoint();
}

void BuildingGroupAOITarget::CalculateNewMaxPoint() {
    const BaseBuildingGroup* group = buildingGroup.get();
    if (!group) return;
    const Vector3 centre = correctPosition();
    // If the list holds no live member, the radius stays at minus infinity and the distance test
    // in InZone fails.
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& m : group->buildings()) {
        if (!m) continue;
        const float d = Vector3::Distance(centre, m->transform()->position()) + radiusAdjuster;
        if (d >= best) best = d;
    }
    maxPointOnGroup = best;
}

bool BuildingGroupAOITarget::InZone(const Vector3& finderPos, float radius) const {
    if (EdSettings::instance().EdAOICalculationMethod == EdAOIMethod::PerBuilding) return true;
    // The spheres may just touch: a group radius of 7 and a finder radius of 20 accept distances
    // up to and including 27.
    return Vector3::Distance(correctPosition(), finderPos) <= maxPointOnGroup + radius;
}

void BuildingGroupAOITarget::HandleAOI(BaseAOIFinder* finder, bool isInRange) {
    BaseAOITarget::HandleAOI(finder, isInRange);
    // Looks the group up again in case the reference is not set, for instance before OnEnable has
    // run.
    if (!buildingGroup) buildingGroup = GetComponent<BaseBuildingGroup>();
    if (BaseBuildingGroup* group = buildingGroup.get())
        group->AOIGroup(isInRange, finder->aoiPosition, finder->radius);
}
