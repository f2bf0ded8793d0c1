#pragma once

#include <array>
#include <cstdint>

#include "digging/DiggingTypes.h"
#include "digging/Vector3i.h"
#include "digging/Voxel.h"
#include "digging/VoxelModificationJob.h"
#include "engine/jobs/NativeArray.h"
#include "engine/math/Vector3.h"

namespace Burrowix {

/// Smoothing or sharpening of one chunk from each voxel's neighbourhood, run as a
/// parallel job. Every index reads the chunk's voxels as they were before the pass
/// (and its 26 neighbours' as they were before the operation) and writes only its own
/// result, so results never feed back into the same pass.
struct VoxelKernelModificationJob {
    using Distances = VoxelModificationJob::Distances;

    /// Neighbour chunks in the order they are gathered: y below, level, above; within
    /// each x left, same, right; within each z back, front, same (the chunk itself
    /// left out). Named by their letters, e.g. LBB is (x - 1, y - 1, z - 1).
    static constexpr int NeighborCount = 26;
    static const std::array<Vector3i, NeighborCount> NeighborOffsets;

    int32_t SizeVox = 0;
    int32_t SizeOfMesh = 0;
    int32_t SizeVox2 = 0;
    /// The index, in a lower neighbour, of this chunk's coordinate -1.
    int32_t LowInd = 0;
    ActionType Action = ActionType::Smooth;
    engine::Vector3 HeightmapScale;
    /// Relative to the chunk's origin.
    engine::Vector3 Center;
    float Radius = 0;
    float RadiusWithMargin = 0;
    /// 0..1: how far a voxel moves towards its new value.
    float Intensity = 0;
    int32_t ChunkAltitude = 0;
    Vector2i CutSize;
    /// The chunk's voxels before the pass; read only.
    engine::NativeArray<Voxel> Voxels;
    engine::NativeArray<float> Heights;
    engine::NativeArray<float> VerticalNormals;
    /// Receives the results.
    engine::NativeArray<Voxel> VoxelsOut;
    /// Full copies, or one zeroed voxel for a chunk that does not exist.
    std::array<engine::NativeArray<Voxel>, NeighborCount> Neighbors;
    /// SizeOfMesh² counters, index z·SizeOfMesh + x.
    engine::NativeArray<int32_t> Holes;

    /// The slot in Neighbors of the chunk at `offset` (each component -1, 0 or 1, not
    /// all 0).
    static int NeighborIndex(const Vector3i& offset);

    void Execute(int index) const;
    void DisposeNeighbors();

    Distances ComputeSphereDistances(const engine::Vector3& p) const;
    Voxel ApplySmooth(int index, int xi, int yi, int zi, float distance, float flatDistance,
                      float terrainHeightValue) const;
    Voxel ApplySharpen(int index, int xi, int yi, int zi, float distance, float flatDistance,
                       float terrainHeightValue) const;
    /// Coordinates -1 .. SizeVox on each axis; outside 0 .. SizeOfMesh they read the
    /// neighbour's shared planes.
    Voxel GetVoxelAt(int x, int y, int z) const;
    /// This chunk's own voxel, each coordinate clamped to 0 .. LowInd.
    Voxel GetVoxelAtDebug(int x, int y, int z) const;
    /// The default voxel for a placeholder.
    static Voxel GetSafe(const engine::NativeArray<Voxel>& array, int index);
    float VoxelValue(int x, int y, int z, float weight, uint32_t& alterationNeighbour) const;
    Voxel ComputeAltered(float distance, float flatDistance, Voxel voxel, float voxelValue,
                         uint32_t alterationNeighbour) const;
    static Voxel ComputeUnaltered(float flatDistance, Voxel voxel);
};

}  // namespace Burrowix
