#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digging/DiggingTypes.h"
#include "digging/Vector3i.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/scene/Behaviour.h"

class BurrowixSystem;
class ChunkLODGroup;
class VoxelChunk;
namespace engine {
class Material;
class Mesh;
class Terrain;
}  // namespace engine

/// One chunk of a terrain's voxel grid, on a child of the terrain's digging system:
/// its positions, its voxel store (a hidden child) and its levels of detail (a
/// ChunkLODGroup child). A brush operation prepares the new meshes of every level
/// (Modify) and shows them later, together with every other chunk it touched
/// (ApplyModify).
class Chunk : public engine::Behaviour {
public:
    engine::Ref<BurrowixSystem> burrowix;
    engine::Ref<ChunkLODGroup> chunkLodGroup;
    engine::Ref<VoxelChunk> voxelChunk;
    Burrowix::Vector3i chunkPosition;
    /// chunkPosition × cells per chunk edge.
    Burrowix::Vector3i voxelPosition;
    /// The chunk's origin relative to the terrain's.
    engine::Vector3 worldPosition;
    /// Cells per chunk edge × the system's heightmap scale.
    engine::Vector3 sizeInWorld;
    /// Level 0 shows a mesh.
    bool hasVisualMesh = false;
    /// Meshes Modify prepared, one per level (null where none), until ApplyModify.
    std::vector<std::shared_ptr<engine::Mesh>> nextVisualMeshes;
    std::vector<std::shared_ptr<engine::Mesh>> nextCollisionMeshes;

    const Burrowix::Vector3i& ChunkPosition() const { return chunkPosition; }
    const Burrowix::Vector3i& VoxelPosition() const { return voxelPosition; }
    const engine::Vector3& WorldPosition() const { return worldPosition; }
    BurrowixSystem* GetBurrowix() const;
    bool HasVisualMesh() const { return hasVisualMesh; }
    VoxelChunk* GetVoxelChunk() const;
    bool IsLoaded() const;

    /// "Chunk_x_y_z".
    static std::string GetName(const Burrowix::Vector3i& chunkPosition);
    /// The position in a name made by GetName, with or without ".vox3"; nothing when
    /// the name is not one.
    static std::optional<Burrowix::Vector3i> GetPositionFromName(std::string_view name);
    static Burrowix::Vector3i GetVoxelPosition(const BurrowixSystem& system,
                                               const Burrowix::Vector3i& chunkPosition);
    /// A new chunk object under the system, with its voxel store loaded and its levels
    /// of detail (without meshes yet).
    static Chunk* CreateChunk(const Burrowix::Vector3i& chunkPosition, BurrowixSystem& system,
                              engine::Terrain* terrain,
                              const std::vector<engine::Ref<engine::Material>>& materials,
                              int layer);

    /// Applies one brush operation to the voxels (operationTerrainPosition relative to
    /// the terrain's origin) and prepares the new mesh of every level; nothing shows
    /// until ApplyModify.
    void Modify(Burrowix::BrushType brush, Burrowix::ActionType action, float intensity,
                const engine::Vector3& operationTerrainPosition, float radius, float coneHeight,
                bool upsideDown, int textureIndex, bool cutDetails, bool isTargetIntensity);
    /// Shows the meshes the last Modify prepared and collides with the collider level's.
    /// Without a prepared mesh per level it logs an error and changes nothing.
    void ApplyModify();

    /// Loads the voxel store when it is not loaded yet, repairing a missing one.
    void LazyLoad();
    /// Loads the voxels (making the store when there is none) and, with
    /// syncVoxelsWithTerrain, re-derives them from the terrain. True when a new store
    /// had to be made.
    bool LoadVoxels(bool syncVoxelsWithTerrain);
    /// Rebuilds and shows every level's mesh from the current voxels.
    void RebuildMeshes();
    void PrepareKernelOperation();

    /// The chunk's mesh for the navigation builder: level 0's mesh (sourceMesh null
    /// when it shows none) at the chunk's pose, owned by the chunk.
    engine::NavMeshBuildSource NavMeshBuildSource();

    // ---- neighbour completion ----
    /// Whether the solid this chunk shows reaches within 4 units of its side towards
    /// direction d (each component -1, 0 or 1) on every axis d points along.
    bool NeedsNeighbour(const Burrowix::Vector3i& direction) const;
    /// Makes the neighbours NeedsNeighbour asks for, with their colliders only.
    void EnsureNeededNeighboursExist();
    /// Builds only the collider level's mesh, as a collider; every level shows nothing.
    void CreateWithoutOperation();

private:
    /// Levels of detail; 0 without a group.
    int LODCount() const;
    /// Whether level i's mesh also collides.
    bool IsColliderLevel(int i) const;
};
