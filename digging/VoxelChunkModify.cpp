// Brush operations on a voxel store.

#include <algorithm>

#include <fmt/format.h>

#include "digging/BurrowixSystem.h"
#include "digging/Chunk.h"
#include "digging/TerrainCutter.h"
#include "digging/VoxelChunk.h"
#include "digging/VoxelKernelModificationJob.h"
#include "digging/VoxelModificationJob.h"
#include "engine/base/Debug.h"
#include "engine/jobs/JobSystem.h"

using Burrowix::ActionType;
using Burrowix::BrushType;
using Burrowix::Vector3i;
using Burrowix::Voxel;
using Burrowix::VoxelKernelModificationJob;
using Burrowix::VoxelModificationJob;
using engine::Allocator;
using engine::Debug;
using engine::NativeArray;
using engine::Vector3;

namespace {
// Counts single voxels, not rows: a chunk with a sizeVox of 33 has 35937 voxels and so 562
// batches.
constexpr int kModifyBatch = 64;

/// Hole cells per voxel column along x and z, at least 1 each.
Burrowix::Vector2i CutSizeOf(const BurrowixSystem& system) {
    const Vector3& holeScale = system.holeMapScale;
    // The cast drops the fraction: a heightmap scale of 2 over a hole scale of 0.5 gives 4 cells,
    // while 0.5 over 1 would give 0 and is raised to 1.
    return {std::max(1, static_cast<int>(system.heightmapScale.x / holeScale.x)),
            std::max(1, static_cast<int>(system.heightmapScale.z / holeScale.z))};
}
}  // namespace

void VoxelChunk::DoOperation(BrushType brush, ActionType action, float intensity,
                             const Vector3& position, float radius, float coneHeight,
                             bool upsideDown, int textureIndex, bool /*cutDetails*/,
                             bool isTargetIntensity) {
    // These two need the neighbouring chunks' voxels as well, which the job below does not get.
    if (action == ActionType::Smooth || action == ActionType::BETA_Sharpen) {
        DoKernelOperation(action, intensity, position, radius);
        return;
    }
    if (!IsLoaded() || !burrowix) return;
    BurrowixSystem& system = *burrowix;

    VoxelModificationJob job;
    job.SizeVox = sizeVox;
    job.SizeVox2 = sizeVox * sizeVox;
    job.SizeOfMesh = sizeOfMesh;
    job.Brush = brush;
    job.Action = action;
    job.HeightmapScale = system.heightmapScale;
    job.Center = position;
    job.ConeHeight = coneHeight;
    job.UpsideDown = upsideDown;
    job.Radius = radius;
    const Vector3 margin = system.CutMargin();
    // Widens the radius by the largest margin of the three axes: radius 3 with margins 1, 0.5 and
    // 1 gives 4.
    job.RadiusWithMargin = radius + std::max({margin.x, margin.y, margin.z});
    job.Intensity = intensity;
    job.IsTargetIntensity = isTargetIntensity;
    job.ChunkAltitude = voxelPosition.y;
    job.TextureIndex = static_cast<uint32_t>(textureIndex);
    job.CutSize = CutSizeOf(system);
    job.Heights = NativeArray<float>(std::span<const float>(heightArray), Allocator::TempJob);
    job.VerticalNormals =
        NativeArray<float>(std::span<const float>(verticalNormalArray), Allocator::TempJob);
    // The job edits a copy; voxelArray keeps its old content until the copy back after the last
    // voxel.
    job.Voxels = NativeArray<Voxel>(std::span<const Voxel>(voxelArray), Allocator::TempJob);
    // Filled by the job and read by the cutter, so it outlives the other arrays and is disposed of
    // last.
    job.Holes = NativeArray<int32_t>(sizeOfMesh * sizeOfMesh, Allocator::TempJob);
    // Called once the fields above are set and before the first Execute.
    job.PostConstruct();

    engine::JobSystem::ParallelFor(sizeVox * sizeVox * sizeVox, kModifyBatch, [&job](int i) {
        job.Execute(i);
    }).Complete();

    // The job leaves the number of voxels unchanged, so the result fits the existing vector.
    std::copy_n(job.Voxels.data(), voxelArray.size(), voxelArray.data());
    job.Heights.Dispose();
    job.VerticalNormals.Dispose();
    job.Voxels.Dispose();
    // With no cutter, or one of another type, the voxels still change but the holes are dropped.
    if (auto* cutter = dynamic_cast<TerrainCutter20193*>(system.cutter.get())) {
        if (action == ActionType::Reset)
            cutter->UnCut(job.Holes.AsSpan(), voxelPosition, chunkPosition);
        else
            cutter->Cut(job.Holes.AsSpan(), voxelPosition, chunkPosition);
    }
    job.Holes.Dispose();
    system.EnsureChunkWillBePersisted(*this);
}

// The caller owns the returned array and must dispose of it, the one-voxel placeholder included. A
// chunk of this system is read directly; one beyond its border is looked up in the neighbouring
// terrain's system.
engine::NativeArray<Voxel> VoxelChunk::LoadVoxels(BurrowixSystem& s, const Vector3i& c) {
    BurrowixSystem* neighbour = s.IsChunkBelongingToMe(c) ? &s : s.GetNeighborAt(c);
    // With no neighbouring terrain the lookup stays in this system, where GetChunk fails for a
    // missing chunk and the placeholder is returned.
    if (neighbour == &s || !neighbour) {
        Chunk* chunk = nullptr;
        if (!s.GetChunk(c, chunk)) return NativeArray<Voxel>(1, Allocator::TempJob);
        VoxelChunk* store = chunk->GetVoxelChunk();
        // A store with a snapshot already has its voxels, so loading is needed only without one.
        // The store is fetched again afterwards because it may not have existed before LazyLoad.
        if (!store || !store->voxelArrayBeforeSmooth) {
            chunk->LazyLoad();
            store = chunk->GetVoxelChunk();
        }
        // Every chunk of one operation reads its neighbours as they were before it.
        const std::vector<Voxel>& voxels =
            store->voxelArrayBeforeSmooth ? *store->voxelArrayBeforeSmooth : store->voxelArray;
        return NativeArray<Voxel>(std::span<const Voxel>(voxels), Allocator::TempJob);
    }
    // The two terrains number their chunks separately, so the position goes through world space.
    // The check below makes sure the recursive call finds the chunk to be its own, so it goes no
    // deeper than one level.
    const Vector3i there = neighbour->ToChunkPosition(s.ToWorldPosition(c));
    if (neighbour->IsChunkBelongingToMe(there)) return LoadVoxels(*neighbour, there);
    Debug::LogError(
        fmt::format("neighborChunkPosition {} should always belong to neighbor", there.ToString()));
    return NativeArray<Voxel>(1, Allocator::TempJob);
}

void VoxelChunk::DoKernelOperation(ActionType action, float intensity, const Vector3& position,
                                   float radius) {
    if (!IsLoaded() || !burrowix) return;
    BurrowixSystem& system = *burrowix;
    // Taken before anything is written, so that chunks handled later in the same operation read
    // this one's old voxels through LoadVoxels. It stays in place afterwards;
    // PrepareKernelOperation clears it, and a chunk left uncleared would show its neighbours an
    // outdated state in the next operation.
    voxelArrayBeforeSmooth = voxelArray;

    VoxelKernelModificationJob job;
    job.SizeVox = sizeVox;
    job.SizeOfMesh = sizeOfMesh;
    job.SizeVox2 = sizeVox * sizeVox;
    job.LowInd = sizeVox - 3;
    job.Action = action;
    job.HeightmapScale = system.heightmapScale;
    job.Center = position;
    job.Radius = radius;
    const Vector3 margin = system.CutMargin();
    job.RadiusWithMargin = radius + std::max({margin.x, margin.y, margin.z});
    job.Intensity = intensity;
    job.ChunkAltitude = voxelPosition.y;
    job.CutSize = CutSizeOf(system);
    // Input and output are separate copies: a voxel's new value depends on those around it, so
    // writing in place would make the result depend on the order in which the threads run.
    job.Voxels = NativeArray<Voxel>(std::span<const Voxel>(voxelArray), Allocator::TempJob);
    job.VoxelsOut = NativeArray<Voxel>(std::span<const Voxel>(voxelArray), Allocator::TempJob);
    job.Heights = NativeArray<float>(std::span<const float>(heightArray), Allocator::TempJob);
    job.VerticalNormals =
        NativeArray<float>(std::span<const float>(verticalNormalArray), Allocator::TempJob);
    job.Holes = NativeArray<int32_t>(sizeOfMesh * sizeOfMesh, Allocator::TempJob);
    // Loads each neighbour before the job is scheduled, since this may load chunks. A missing one
    // arrives as a single voxel, so its array must not be indexed like a full chunk.
    for (int i = 0; i < VoxelKernelModificationJob::NeighborCount; ++i)
        job.Neighbors[static_cast<size_t>(i)] = LoadVoxels(
            system,
            chunkPosition + VoxelKernelModificationJob::NeighborOffsets[static_cast<size_t>(i)]);

    engine::JobSystem::ParallelFor(sizeVox * sizeVox * sizeVox, kModifyBatch, [&job](int i) {
        job.Execute(i);
    }).Complete();

    // Releases the arrays obtained from LoadVoxels, which this operation owns.
    job.DisposeNeighbors();
    job.Voxels.Dispose();
    // Only the output copy is written back; voxelArrayBeforeSmooth still holds the old voxels for
    // the neighbours.
    std::copy_n(job.VoxelsOut.data(), voxelArray.size(), voxelArray.data());
    job.VoxelsOut.Dispose();
    job.Heights.Dispose();
    job.VerticalNormals.Dispose();
    // Kernel operations only ever open the ground.
    if (auto* cutter = dynamic_cast<TerrainCutter20193*>(system.cutter.get()))
        cutter->Cut(job.Holes.AsSpan(), voxelPosition, chunkPosition);
    job.Holes.Dispose();
    // Comes after the copy back, so the store joins the persist set with its new voxels in place.
    system.EnsureChunkWillBePersisted(*this);
}
