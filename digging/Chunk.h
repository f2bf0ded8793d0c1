#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "digging/Vector3i.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

class BurrowixSystem;
class VoxelChunk;

/// One chunk of a terrain's voxel grid: its positions and its voxel store, on a child
/// of the terrain's digging system.
class Chunk : public engine::Behaviour {
public:
    engine::Ref<BurrowixSystem> burrowix;
    engine::Ref<VoxelChunk> voxelChunk;
    Burrowix::Vector3i chunkPosition;
    /// chunkPosition × cells per chunk edge.
    Burrowix::Vector3i voxelPosition;
    /// The chunk's origin relative to the terrain's.
    engine::Vector3 worldPosition;
    /// Cells per chunk edge × the system's heightmap scale.
    engine::Vector3 sizeInWorld;
    bool hasVisualMesh = false;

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
    /// A new chunk object under the system, with its voxel store loaded.
    static Chunk* CreateChunk(const Burrowix::Vector3i& chunkPosition, BurrowixSystem& system,
                              int layer);

    /// Loads the voxel store when it is not loaded yet, repairing a missing one.
    void LazyLoad();
    /// Loads the voxels (making the store when there is none) and, with
    /// syncVoxelsWithTerrain, re-derives them from the terrain. True when a new store
    /// had to be made.
    bool LoadVoxels(bool syncVoxelsWithTerrain);
    /// Rebuilds the chunk's meshes from its voxels. Chunks carry no meshes yet, so
    /// this leaves hasVisualMesh false.
    void RebuildMeshes();
    void PrepareKernelOperation();
};
