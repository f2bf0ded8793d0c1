#pragma once

#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/scene/Component.h"

namespace engine {

/// Which scene objects a surface builds from.
enum class CollectObjects {
    All = 0,
    /// Those touching the box of `center` and `size` in the surface's space.
    Volume = 1,
    /// The surface's own object and everything below it.
    Children = 2,
};

/// Builds and holds the navigation data of one kind of agent from the scene's
/// geometry, and adds that data to the navigation system while it is enabled.
class NavMeshSurface : public SwitchableComponent {
public:
    /// Enabled surfaces in the order they were enabled.
    static std::vector<NavMeshSurface*> activeSurfaces();

    int agentTypeID = 0;
    CollectObjects collectObjects = CollectObjects::All;
    /// The Volume box, in the surface's space.
    Vector3 size{10.0f, 10.0f, 10.0f};
    Vector3 center{0.0f, 2.0f, 0.0f};
    int layerMask = ~0;
    NavMeshCollectGeometry useGeometry = NavMeshCollectGeometry::RenderMeshes;
    int defaultArea = 0;
    /// Objects carrying a NavMeshAgent are not walked on.
    bool ignoreNavMeshAgent = true;
    bool ignoreNavMeshObstacle = true;
    bool overrideTileSize = false;
    int tileSize = 256;
    bool overrideVoxelSize = false;
    float voxelSize = 0.1666667f;
    bool buildHeightMesh = false;
    /// Builds when first enabled without data: for scenes that ship no baked data.
    bool buildOnLoad = false;

    /// The data this surface holds (and adds while enabled); null before a build.
    std::shared_ptr<NavMeshData> navMeshData;

    /// Builds new data now and puts it in place of the old.
    void BuildNavMesh();
    /// Rebuilds `data` on a worker from freshly collected sources (see
    /// NavMeshBuilder::UpdateNavMeshDataAsync).
    std::shared_ptr<NavMeshBuildOperation> UpdateNavMesh(std::shared_ptr<NavMeshData> data);
    /// Adds navMeshData to the navigation system (once).
    void AddData();
    void RemoveData();
    /// The agent type's settings with this surface's overrides.
    NavMeshBuildSettings GetBuildSettings() const;
    std::vector<NavMeshBuildSource> CollectSources() const;
    /// The box around the sources in the surface's own space (world space for a
    /// surface at the origin, unrotated), grown by 0.1 m.
    Bounds CalculateWorldBounds(const std::vector<NavMeshBuildSource>& sources) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Copies share the original's data.
    void OnCopied(const Component& source) override;

private:
    Bounds BuildBounds(const std::vector<NavMeshBuildSource>& sources) const;
    NavMeshDataInstance instance_;
};

}  // namespace engine
