#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"

class dtNavMesh;

namespace engine {

class NavMeshBuilder;

/// Built navigation data for one kind of agent: Detour tiles in the data's own
/// space, placed in the world at `position` and `rotation`. Made by NavMeshBuilder,
/// shared by whoever holds it; queries see it once it has been added with
/// NavMesh::AddNavMeshData. Changed only on the main thread.
class NavMeshData : public Object {
public:
    NavMeshData();
    explicit NavMeshData(int agentTypeID);
    ~NavMeshData() override;

    int agentTypeID() const { return agentTypeID_; }
    /// World pose of the data's space.
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    /// The box the last build covered, in the data's space.
    const Bounds& sourceBounds() const { return sourceBounds_; }

    int tileCount() const { return tileCount_; }
    int polygonCount() const { return polygonCount_; }
    /// Increases every time new tiles are swapped in.
    uint64_t version() const { return version_; }

    /// The current tiles; null before the first build. For the navigation area's own use.
    const std::shared_ptr<dtNavMesh>& navMesh() const { return navMesh_; }

    Vector3 WorldToLocal(const Vector3& world) const;
    Vector3 LocalToWorld(const Vector3& local) const;

    /// Puts freshly built tiles in place of the current ones (main thread only) and
    /// tells the navigation system, which re-seats agents standing on the old ones.
    void Replace(std::shared_ptr<dtNavMesh> mesh, const Bounds& bounds, int tiles, int polygons);

private:
    friend class NavMeshBuilder;
    int agentTypeID_ = 0;
    uint64_t buildsRequested_ = 0;  // serial of the newest build asked for
    uint64_t buildApplied_ = 0;     // serial of the build whose tiles are in use
    std::shared_ptr<dtNavMesh> navMesh_;
    Bounds sourceBounds_;
    int tileCount_ = 0;
    int polygonCount_ = 0;
    uint64_t version_ = 0;
};

}  // namespace engine
