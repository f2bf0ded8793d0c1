#pragma once

#include <utility>
#include <vector>

#include "building/BaseCondition.h"

class BaseBuildingGroup;

/// Never blocks placing. When the part its part stands on is detached, the part falls
/// as a rigid body, leaves its group, detaches in turn (so what stands on it follows)
/// and is destroyed after destroyDelay to destroyDelay + 1 seconds, leaving its item.
class CheckForGroundCondition : public BaseCondition {
public:
    /// Kept with the part's data; not used.
    engine::Ref<BaseBuildingGroup> buildingGroup;
    /// Seconds the fall lasts at least.
    float destroyDelay = 1;
    /// Kept with the part's data; not used.
    bool calledAlready = false;

    bool CheckCondition() override { return true; }
    /// Falls when `building` is what the part stands on.
    void InitiateCondition(BaseBuilding* building);
    /// The fall; nothing when the part is gone or this condition is disabled (so once).
    void AddGravity();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Coroutine FallAndDestroy();
    void PlacedOnChanged(BaseBuilding* oldSupport, BaseBuilding* newSupport);

    int placedOnListener_ = 0;
    engine::Ref<BaseBuilding> listenedRoot_;
    /// The supports whose detach we listen to, with the listener ids.
    std::vector<std::pair<engine::Ref<BaseBuilding>, int>> supportListeners_;
};
