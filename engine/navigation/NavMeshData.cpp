/*
 * Holds built tiles with their world pose, converts points between world and data space, and swaps
 * new tiles in.
 */
#include "engine/navigation/NavMeshData.h"

#include <DetourNavMesh.h>

#include "engine/navigation/NavMeshSystem.h"

namespace engine {

NavMeshData::NavMeshData() : NavMeshData(0) {}

NavMeshData::NavMeshData(int agentTypeID) : agentTypeID_(agentTypeID) {
    SetName("NavMeshData");
}

NavMeshData::~NavMeshData() = default;

Vector3 NavMeshData::WorldToLocal(const Vector3& world) const {
    return Quaternion::Inverse(rotation) * (world - position);
}

Vector3 NavMeshData::LocalToWorld(const Vector3& local) const {
    return rotation * local + position;
}

void NavMeshData::Replace(std::shared_ptr<dtNavMesh> mesh, const Bounds& bounds, int tiles,
                          int polygons) {
    navMesh_ = std::move(mesh);
    sourceBounds_ = bounds;
    tileCount_ = tiles;
    polygonCount_ = polygons;
    ++version_;
    // Called last, so the system finds the new tiles and the raised version when it re-seats
    // agents.
    detail::NavMeshSystem::Get().OnReplaced(this);
}

}  // namespace engine
