#pragma once

#include <memory>

#include "building/IBuilding.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Mesh;
}

class BaseBuilding;
class BaseBuildingGroup;

/// On each combined-mesh object of a group. The demolition tool may meet it; it
/// stands for no single part, so destroying it does nothing.
class BaseBuildingBatcher : public engine::Behaviour, public IBuilding {
public:
    BaseBuildingBatcher();
    ~BaseBuildingBatcher() override;

    /// The group the combined mesh belongs to.
    engine::Ref<BaseBuildingGroup> group;

    void DestroyBuilding() override {}
    /// The member whose renderer bounds hold `point`, or null.
    BaseBuilding* GetBatchedBuilding(const engine::Vector3& point) const;

    /// Keeps a combined mesh that has no renderer to draw it (its sources had none).
    void KeepMesh(std::unique_ptr<engine::Mesh> mesh);

private:
    std::unique_ptr<engine::Mesh> mesh_;
};
