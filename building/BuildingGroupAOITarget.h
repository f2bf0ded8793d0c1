#pragma once

#include "building/BaseAOITarget.h"

class BaseBuilding;
class BaseBuildingGroup;

/// The area-of-interest side of a building group: its centre (the mean of its
/// members) and radius follow membership, and a finder reaching the sphere switches
/// the group.
class BuildingGroupAOITarget : public BaseAOITarget {
public:
    /// The group component on the same object.
    engine::Ref<BaseBuildingGroup> buildingGroup;
    /// Radius of the group around its centre, margin included.
    float maxPointOnGroup = 0;
    /// Margin added to every member's distance.
    float radiusAdjuster = 2;

    /// Sum of the local positions of the members.
    const engine::Vector3& totalVectors() const { return totalVectors_; }
    /// The mean member position in world space (cached group position).
    engine::Vector3 correctPosition() const;

    /// A member joined (it is already counted and a child of the group).
    void GroupBuildingAdded(BaseBuilding* building);
    /// A member left (no longer counted, still a child).
    void GroupBuildingRemoved(BaseBuilding* building);
    /// The radius from scratch over the members.
    void CalculateNewMaxPoint();

    bool InZone(const engine::Vector3& finderPos, float radius) const override;
    void HandleAOI(BaseAOIFinder* finder, bool isInRange) override;

protected:
    BuildingGroupAOITarget() = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    /// Member count, 0 without a group.
    int MemberCount() const;

    engine::Vector3 totalVectors_;
    int addedListener_ = 0;
    int removedListener_ = 0;
};
