// Brush operations on a voxel store.

#include <algorithm>

#include "digging/BurrowixSystem.h"
#include "digging/TerrainCutter.h"
#include "digging/VoxelChunk.h"
#include "digging/VoxelModificationJob.h"
#include "engine/jobs/JobSystem.h"

using Burrowix::ActionType;
using Burrowix::BrushType;
using Burrowix::Voxel;
using Burrowix::VoxelModificationJob;
using engine::Allocator;
using engine::NativeArray;
using engine::Vector3;

namespace {
constexpr int kModifyBatch = 64;
}  // namespace

void VoxelChunk::DoOperation(BrushType brush, ActionType action, float intensity,
                             const Vector3& position, float radius, float coneHeight,
                             bool upsideDown, int textureIndex, bool /*cutDetails*/,
                             bool isTargetIntensity) {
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
    job.RadiusWithMargin = radius + std::max({margin.x, margin.y, margin.z});
    job.Intensity = intensity;
    job.IsTargetIntensity = isTargetIntensity;
    job.ChunkAltitude = voxelPosition.y;
    job.TextureIndex = static_cast<uint32_t>(textureIndex);
    const Vector3& holeScale = system.holeMapScale;
    job.CutSize = {std::max(1, static_cast<int>(system.heightmapScale.x / holeScale.x)),
                   std::max(1, static_cast<int>(system.heightmapScale.z / holeScale.z))};
    job.Heights = NativeArray<float>(std::span<const float>(heightArray), Allocator::TempJob);
    job.VerticalNormals =
        NativeArray<float>(std::span<const float>(verticalNormalArray), Allocator::TempJob);
    job.Voxels = NativeArray<Voxel>(std::span<const Voxel>(voxelArray), Allocator::TempJob);
    job.Holes = NativeArray<int32_t>(sizeOfMesh * sizeOfMesh, Allocator::TempJob);
    job.PostConstruct();

    engine::JobSystem::ParallelFor(sizeVox * sizeVox * sizeVox, kModifyBatch, [&job](int i) {
        job.Execute(i);
    }).Complete();

    std::copy_n(job.Voxels.data(), voxelArray.size(), voxelArray.data());
    job.Heights.Dispose();
    job.VerticalNormals.Dispose();
    job.Voxels.Dispose();
    if (auto* cutter = dynamic_cast<TerrainCutter20193*>(system.cutter.get())) {
        if (action == ActionType::Reset)
            cutter->UnCut(job.Holes.AsSpan(), voxelPosition, chunkPosition);
        else
            cutter->Cut(job.Holes.AsSpan(), voxelPosition, chunkPosition);
    }
    job.Holes.Dispose();
    system.EnsureChunkWillBePersisted(*this);
}

void VoxelChunk::DoKernelOperation(ActionType, float, const Vector3&, float) {}
