#include "digging/VoxelKernelModificationJob.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Burrowix {

using engine::Vector3;

namespace {

constexpr std::array<Vector3i, VoxelKernelModificationJob::NeighborCount> MakeOffsets() {
    std::array<Vector3i, VoxelKernelModificationJob::NeighborCount> offsets{};
    int n = 0;
    for (int y : {-1, 0, 1})
        for (int x : {-1, 0, 1})
            for (int z : {-1, 1, 0})
                if (x != 0 || y != 0 || z != 0) offsets[static_cast<size_t>(n++)] = {x, y, z};
    return offsets;
}

// A smoothed voxel this close to the terrain's own value stays the terrain.
constexpr float kTerrainBand = 4.0f;
constexpr float kTerrainTolerance = 0.4f;
// 1/27: the mean of a voxel's neighbourhood.
constexpr float kMeanOf27 = 0.037037037f;

}  // namespace

const std::array<Vector3i, VoxelKernelModificationJob::NeighborCount>
    VoxelKernelModificationJob::NeighborOffsets = MakeOffsets();

int VoxelKernelModificationJob::NeighborIndex(const Vector3i& o) {
    // y, then x, then z in the order back, front, same.
    const int zSlot = o.z < 0 ? 0 : o.z > 0 ? 1 : 2;
    const int slot = ((o.y + 1) * 3 + (o.x + 1)) * 3 + zSlot;
    // The chunk itself (slot 13) is not among them.
    return slot < 13 ? slot : slot - 1;
}

VoxelKernelModificationJob::Distances VoxelKernelModificationJob::ComputeSphereDistances(
    const Vector3& p) const {
    return VoxelModificationJob::SphereDistances(p, Center, Radius, RadiusWithMargin);
}

Voxel VoxelKernelModificationJob::GetSafe(const engine::NativeArray<Voxel>& array, int index) {
    if (array.Length() < 2) return Voxel();
    return array[index];
}

Voxel VoxelKernelModificationJob::GetVoxelAt(int x, int y, int z) const {
    int c[3] = {x, y, z};
    Vector3i slab;
    for (int axis = 0; axis < 3; ++axis) {
        if (c[axis] < 0) {
            slab[axis] = -1;
            c[axis] = LowInd;
        } else if (c[axis] > SizeOfMesh) {
            slab[axis] = 1;
            c[axis] -= SizeOfMesh;
        }
    }
    const int index = c[0] * SizeVox2 + c[1] * SizeVox + c[2];
    if (slab == Vector3i{0, 0, 0}) return GetSafe(Voxels, index);
    return GetSafe(Neighbors[static_cast<size_t>(NeighborIndex(slab))], index);
}

Voxel VoxelKernelModificationJob::GetVoxelAtDebug(int x, int y, int z) const {
    const auto clamp = [this](int c) { return std::clamp(c, 0, LowInd); };
    return GetSafe(Voxels, clamp(x) * SizeVox2 + clamp(y) * SizeVox + clamp(z));
}

float VoxelKernelModificationJob::VoxelValue(int x, int y, int z, float weight,
                                             uint32_t& alterationNeighbour) const {
    const Voxel v = GetVoxelAt(x, y, z);
    alterationNeighbour = std::max(alterationNeighbour, v.Alteration());
    return v.Value * weight;
}

Voxel VoxelKernelModificationJob::ComputeAltered(float d, float f, Voxel v, float value,
                                                 uint32_t cls) const {
    if (d >= 0) {
        v.Value += (value - v.Value) * std::clamp(Intensity, 0.0f, 1.0f);
        v.SetAlteration(cls);
    } else if (f > 0 && v.Alteration() < Voxel::NearBelowSurface) {
        v.SetAlteration(Voxel::OnSurface);
    }
    return v;
}

Voxel VoxelKernelModificationJob::ComputeUnaltered(float f, Voxel v) {
    if (f > 0 && v.Alteration() < Voxel::NearBelowSurface) v.SetAlteration(Voxel::OnSurface);
    return v;
}

Voxel VoxelKernelModificationJob::ApplySmooth(int index, int x, int y, int z, float d, float f,
                                              float t) const {
    const Voxel v = Voxels[index];
    float sum = 0;
    uint32_t neighbour = 0;
    for (int i = x - 1; i <= x + 1; ++i)
        for (int j = y - 1; j <= y + 1; ++j)
            for (int k = z - 1; k <= z + 1; ++k) {
                const Voxel n = GetVoxelAt(i, j, k);
                sum += n.Value;
                neighbour = std::max(neighbour, n.Alteration());
            }
    if (v.Alteration() >= Voxel::NearBelowSurface)
        neighbour = v.Alteration();
    else if (neighbour < Voxel::NearBelowSurface)
        return ComputeUnaltered(f, v);  // the terrain as generated is never smoothed
    // The sum, not the mean, is held against t here.
    if (std::fabs(t) <= kTerrainBand && std::fabs(sum - t) < kTerrainTolerance)
        return ComputeUnaltered(f, v);
    return ComputeAltered(d, f, v, sum * kMeanOf27, neighbour);
}

Voxel VoxelKernelModificationJob::ApplySharpen(int index, int x, int y, int z, float d, float f,
                                               float t) const {
    const Voxel v = Voxels[index];
    if (v.Alteration() == Voxel::Unaltered || v.Alteration() == Voxel::OnSurface) return v;
    uint32_t neighbour = 0;
    const float s =
        VoxelValue(x - 1, y, z, -1, neighbour) + VoxelValue(x + 1, y, z, -1, neighbour) +
        VoxelValue(x, y - 1, z, -1, neighbour) + VoxelValue(x, y + 1, z, -1, neighbour) +
        VoxelValue(x, y, z - 1, -1, neighbour) + VoxelValue(x, y, z + 1, -1, neighbour);
    const float value = 7 * v.Value + s;
    if (std::fabs(t) <= kTerrainBand && std::fabs(value - t) < kTerrainTolerance) return v;
    if ((v.Value >= 0 && value <= 0) || (v.Value <= 0 && value >= 0)) return v;
    if (std::fabs(value) < 0.001f) return v;
    if (std::fabs(value) > std::max(2 * std::fabs(v.Value), 4.0f)) return v;
    return ComputeAltered(d, f, v, value, v.Alteration());
}

void VoxelKernelModificationJob::Execute(int index) const {
    const int x = index / SizeVox2, y = (index % SizeVox2) / SizeVox, z = index % SizeVox;
    const Vector3 p{HeightmapScale.x * static_cast<float>(x), static_cast<float>(y),
                    HeightmapScale.z * static_cast<float>(z)};
    const int column = x * SizeVox + z;
    const float t = static_cast<float>(y) + static_cast<float>(ChunkAltitude) - Heights[column];
    const Distances distances = ComputeSphereDistances(p);
    Voxel v;
    if (Action == ActionType::BETA_Sharpen)
        v = ApplySharpen(index, x, y, z, distances.depth, distances.flat, t);
    else if (Action == ActionType::Smooth)
        v = ApplySmooth(index, x, y, z, distances.depth, distances.flat, t);
    else
        return;
    v = VoxelModificationJob::Reclassify(v, t, VerticalNormals[column]);
    VoxelModificationJob::CountHoles(Holes, v, x, z, CutSize, SizeOfMesh);
    VoxelsOut[index] = v;
}

void VoxelKernelModificationJob::DisposeNeighbors() {
    for (auto& neighbour : Neighbors)
        if (neighbour.IsCreated()) neighbour.Dispose();
}

}  // namespace Burrowix
