#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"

class BurrowixSystem;
namespace engine {
class NavMeshData;
class NavMeshSurface;
}  // namespace engine

/// Keeps the navigation meshes in step with the dug terrain: every navigation surface
/// is rebuilt from its own sources (chunk meshes left out) plus every chunk mesh, in
/// the background and one surface after the other. One per world scene.
///
/// One refresh runs at a time; asking again meanwhile books one more refresh, which
/// starts from the chunks as they are once the running one has finished.
class BurrowixNavMeshRuntime : public engine::Behaviour {
public:
    /// Found at creation, as are the surfaces; the lists below are indexed by surface.
    std::vector<engine::Ref<BurrowixSystem>> burrowixSystems;
    std::vector<engine::Ref<engine::NavMeshSurface>> surfaces;
    /// Each surface's own sources without chunk meshes; empty until collected.
    std::vector<std::vector<engine::NavMeshBuildSource>> initialNavMeshBuildSourcesPerSurface;
    /// What the next (or running) build of each surface reads.
    std::vector<std::vector<engine::NavMeshBuildSource>> navMeshBuildSources;
    /// In each surface's own space.
    std::vector<engine::Bounds> initialBoundsPerSurface;
    std::vector<engine::Bounds> boundsPerSurface;

    bool sourcesCollected() const { return collected_; }
    /// A refresh is running.
    bool isUpdating() const { return updating_; }
    /// Another refresh is booked behind the running one.
    bool isPending() const { return pending_; }

    /// Collects each surface's own sources once.
    void CollectNavMeshSources();
    /// Refreshes every surface from the chunks as they are now; callback (may be
    /// empty) runs once the last surface has its new data. Returns at once.
    void UpdateNavMeshAsync();
    void UpdateNavMeshAsync(std::function<void()> callback);

    /// Empty data for a surface, at its pose.
    static std::shared_ptr<engine::NavMeshData> InitializeBakeData(
        const engine::NavMeshSurface& surface);
    /// The smallest box holding `bounds` and min..max.
    static engine::Bounds ExpandBounds(const engine::Bounds& bounds, const engine::Vector3& min,
                                       const engine::Vector3& max);

protected:
    void Awake() override;

private:
    /// Refills each surface's list and box from its own sources and the chunks.
    void RefreshSources();
    engine::Coroutine UpdateSurfaces();

    bool collected_ = false;
    bool updating_ = false;
    bool pending_ = false;
    std::vector<std::function<void()>> callbacks_;
    std::vector<std::function<void()>> pendingCallbacks_;
};
