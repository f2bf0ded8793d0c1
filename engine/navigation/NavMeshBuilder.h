#pragma once

#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/scene/Coroutine.h"

namespace engine {

class Transform;

/// A navigation build running on a worker. Done once its tiles have been swapped
/// into the data on the main thread (at the start of a frame), or once it failed or
/// was cancelled; until then queries and agents see the data as it was.
class NavMeshBuildOperation : public AsyncOperation {
public:
    bool isDone() const override;
    /// 0 while building, 0.9 once built and waiting for the swap, 1 when done.
    float progress() const override;
    /// The new tiles are in use. False while running, and after a failure, a
    /// cancellation or a newer update of the same data that got in first.
    bool succeeded() const;
    /// Blocks until the worker has built the tiles; they still wait for the swap.
    void WaitForBuild() const;

    struct State;

private:
    friend class NavMeshBuilder;
    std::shared_ptr<State> state_;
};

/// Collects build sources from the scene and builds navigation data with Recast,
/// at once or on a worker.
///
/// Scene collection takes, from active objects on the included layers:
/// RenderMeshes — every enabled Terrain; PhysicsColliders — every enabled box,
/// sphere, capsule and mesh collider and every terrain collider (triggers are left
/// out). Other geometry is handed over as explicit sources.
class NavMeshBuilder {
public:
    /// Everything in the open scenes (root null) or below root.
    static void CollectSources(Transform* root, int includedLayerMask,
                               NavMeshCollectGeometry geometry, int defaultArea,
                               std::vector<NavMeshBuildSource>& results);
    /// Everything whose world box touches includedWorldBounds.
    static void CollectSources(const Bounds& includedWorldBounds, int includedLayerMask,
                               NavMeshCollectGeometry geometry, int defaultArea,
                               std::vector<NavMeshBuildSource>& results);

    /// New data placed at position and rotation, built from the sources inside
    /// localBounds (in the data's space; an empty box takes all of them). Null, with
    /// the reason logged, when the build fails.
    static std::shared_ptr<NavMeshData> BuildNavMeshData(
        const NavMeshBuildSettings& settings, const std::vector<NavMeshBuildSource>& sources,
        const Bounds& localBounds, const Vector3& position, const Quaternion& rotation);
    /// Rebuilds data now, in place. False (logged) when the build fails; the data
    /// is then unchanged.
    static bool UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                  const std::vector<NavMeshBuildSource>& sources,
                                  const Bounds& localBounds);
    /// Rebuilds data on a worker. The sources are read before this returns; the
    /// result is swapped in on the main thread at the start of a later frame. When
    /// several updates of one data overlap, an older one never replaces a newer one.
    static std::shared_ptr<NavMeshBuildOperation> UpdateNavMeshDataAsync(
        std::shared_ptr<NavMeshData> data, const NavMeshBuildSettings& settings,
        const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds);
    /// Drops every pending update of the data (they end as not succeeded).
    static void Cancel(const NavMeshData& data);

private:
    static void EnsureHook();
    static void SwapFinishedBuilds();
    static void Finish(NavMeshBuildOperation::State& state);
};

}  // namespace engine
