/*
 * Links a combined-mesh object to its group by passing point queries on, and owns a mesh that
 * nothing draws.
 */
#include "building/BaseBuildingBatcher.h"

#include "building/BaseBuildingGroup.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(BaseBuildingBatcher, Behaviour, group);

BaseBuildingBatcher::BaseBuildingBatcher() = default;
// Needs the complete Mesh type, because mesh_ deletes its mesh here.
BaseBuildingBatcher::~BaseBuildingBatcher() = default;

BaseBuilding* BaseBuildingBatcher::GetBatchedBuilding(const Vector3& point) const {
    const BaseBuildingGroup* g = group.get();
    return g ? g->ReturnBatchedBuilding(point) : nullptr;
}

void BaseBuildingBatcher::KeepMesh(std::unique_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
}
