/*
 * Ties navigation data to a scene component: it gathers sources from the scene, has them built,
 * and keeps the result added to the navigation system while the component is enabled. BuildNavMesh
 * does everything at once and replaces the data object, while UpdateNavMesh rebuilds the given
 * data in place on a worker. Both collect sources first and then derive the build box from them,
 * unless the volume fixes it.
 */
#include "engine/navigation/NavMeshSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

ROLVEX_REFLECT_ENUM(CollectObjects, All, Volume, Children);
ROLVEX_REFLECT_ENUM(NavMeshCollectGeometry, RenderMeshes, PhysicsColliders);
ROLVEX_REFLECT(NavMeshSurface, SwitchableComponent, agentTypeID, collectObjects, size, center,
               layerMask, useGeometry, defaultArea, ignoreNavMeshAgent, ignoreNavMeshObstacle,
               overrideTileSize, tileSize, overrideVoxelSize, voxelSize, buildHeightMesh,
               buildOnLoad);

namespace {

std::vector<NavMeshSurface*>& Registry() {
    static std::vector<NavMeshSurface*> surfaces;
    return surfaces;
}

Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

std::vector<NavMeshSurface*> NavMeshSurface::activeSurfaces() {
    return Registry();
}

void NavMeshSurface::OnEnable() {
    Registry().push_back(this);
    if (buildOnLoad && !navMeshData) BuildNavMesh();
    // Adds data that was already there; after a build that has added its own, the valid instance
    // makes this do nothing.
    AddData();
}

void NavMeshSurface::OnDisable() {
    RemoveData();
    std::erase(Registry(), this);
}

void NavMeshSurface::OnCopied(const Component& source) {
    // The copy shares the same data object, so it needs no build of its own and a rebuild in place
    // shows in both.
    navMeshData = static_cast<const NavMeshSurface&>(source).navMeshData;
}

void NavMeshSurface::AddData() {
    if (instance_.valid() || !navMeshData) return;
    instance_ = NavMesh::AddNavMeshData(navMeshData);
    instance_.SetOwner(this);
}

void NavMeshSurface::RemoveData() {
    instance_.Remove();
}

NavMeshBuildSettings NavMeshSurface::GetBuildSettings() const {
    NavMeshBuildSettings s = NavMesh::GetSettingsByID(agentTypeID);
    if (overrideTileSize) {
        s.overrideTileSize = true;
        s.tileSize = tileSize;
    }
    if (overrideVoxelSize) {
        s.overrideVoxelSize = true;
        s.voxelSize = voxelSize;
    }
    s.buildHeightMesh = buildHeightMesh;
    return s;
}

std::vector<NavMeshBuildSource> NavMeshSurface::CollectSources() const {
    std::vector<NavMeshBuildSource> sources;
    if (collectObjects == CollectObjects::Volume) {
        Bounds local(center, Abs(size));
        // A turned volume gets a larger world box, so this may collect sources outside it;
        // BuildBounds hands the builder the volume itself as the limit.
        Bounds world =
            BoxAroundCorners(transform()->localToWorldMatrix(), local.min(), local.max());
        NavMeshBuilder::CollectSources(world, layerMask, useGeometry, defaultArea, sources);
    } else {
        Transform* root = collectObjects == CollectObjects::Children ? transform() : nullptr;
        NavMeshBuilder::CollectSources(root, layerMask, useGeometry, defaultArea, sources);
    }
    if (ignoreNavMeshAgent) {
        std::erase_if(sources, [](const NavMeshBuildSource& s) {
            Component* c = s.component.get();
            return c && c->GetComponent<NavMeshAgent>() != nullptr;
        });
    }
    return sources;
}

Bounds NavMeshSurface::CalculateWorldBounds(const std::vector<NavMeshBuildSource>& sources) const {
    // Scale is left out because the data is placed by position and rotation alone; with it, the
    // box would not match the data's space.
    Matrix4x4 worldToLocal =
        Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one).inverse();
    Bounds result;
    bool any = false;
    for (const NavMeshBuildSource& s : sources) {
        Bounds b;
        if (!s.CalculateBounds(worldToLocal, b)) continue;
        if (any)
            result.Encapsulate(b);
        else
            result = b;
        any = true;
    }
    // A small margin, so that a single flat floor doesn't give a box of zero height.
    if (any) result.Expand(0.1f);
    return result;
}

Bounds NavMeshSurface::BuildBounds(const std::vector<NavMeshBuildSource>& sources) const {
    if (collectObjects == CollectObjects::Volume) return Bounds(center, Abs(size));
    return CalculateWorldBounds(sources);
}

void NavMeshSurface::BuildNavMesh() {
    std::vector<NavMeshBuildSource> sources = CollectSources();
    auto data = NavMeshBuilder::BuildNavMeshData(GetBuildSettings(), sources, BuildBounds(sources),
                                                 transform()->position(), transform()->rotation());
    // A failed build leaves the current data in place and in use.
    if (!data) return;
    data->SetName(gameObject()->name());
    // AddData returns early while an instance is valid, so the old one has to go first.
    RemoveData();
    navMeshData = std::move(data);
    if (isActiveAndEnabled()) AddData();
}

std::shared_ptr<NavMeshBuildOperation> NavMeshSurface::UpdateNavMesh(
    std::shared_ptr<NavMeshData> data) {
    std::vector<NavMeshBuildSource> sources = CollectSources();
    return NavMeshBuilder::UpdateNavMeshDataAsync(std::move(data), GetBuildSettings(), sources,
                                                  BuildBounds(sources));
}

}  // namespace engine
