/*
 * Answers height and slope queries per voxel column from a terrain's heightmap, and defines the
 * load presets with their hash and text form.
 */
#include "digging/HeightFeeder.h"

#include <fmt/format.h>

#include "engine/terrain/TerrainData.h"

namespace Burrowix {

TerrainHeightFeeder::TerrainHeightFeeder(const engine::TerrainData& data, int r)
    : terrainData(&data),
      resolution(r),
      resolutionInv(1.0f / static_cast<float>(r)),
      toUVs(1.0f / static_cast<float>(r * data.heightmapResolution())) {}

float TerrainHeightFeeder::GetHeight(int x, int z) const {
    // Samples past the last row or column read as the edge sample (the terrain clamps).
    if (resolution == 1) return terrainData->GetHeight(x, z);
    // Splits a column into a sample index and a fraction. With resolution 2, x = 5 and z = 4 give
    // x0 = 2, fx = 0.5, z0 = 2 and fz = 0, so the result is the mean of h00 and h10.
    const int x0 = x / resolution, z0 = z / resolution;
    const float fx = static_cast<float>(x % resolution) * resolutionInv;
    const float fz = static_cast<float>(z % resolution) * resolutionInv;
    const float h00 = terrainData->GetHeight(x0, z0);
    const float h01 = terrainData->GetHeight(x0, z0 + 1);
    const float h10 = terrainData->GetHeight(x0 + 1, z0);
    const float h11 = terrainData->GetHeight(x0 + 1, z0 + 1);
    return (1 - fx) * ((1 - fz) * h00 + fz * h01) + fx * ((1 - fz) * h10 + fz * h11);
}

float TerrainHeightFeeder::GetVerticalNormal(int x, int z) const {
    // The lookup takes normalized coordinates, hence toUVs. A result of 1 means level ground, and
    // smaller values mean steeper slopes.
    return terrainData
        ->GetInterpolatedNormal(static_cast<float>(x) * toUVs, static_cast<float>(z) * toUVs)
        .y;
}

// The values follow the field order: load, rebuild, sync.
const LoadType LoadType::Minimal{false, false, false};
const LoadType LoadType::Minimal_and_LoadVoxels{true, false, false};
const LoadType LoadType::Minimal_and_LoadVoxels_and_RebuildMeshes{true, true, false};
const LoadType LoadType::Minimal_and_LoadVoxels_and_SyncVoxelsWithTerrain_and_RebuildMeshes{
    true, true, true};

int32_t LoadType::GetHashCode() const {
    // Unsigned arithmetic makes any wrap-around well defined. Load and rebuild without sync gives
    // 1, then 397 ^ 1 = 396, then 396 * 397 = 157212.
    uint32_t h = loadVoxels ? 1u : 0u;
    h = (h * 397u) ^ (rebuildMeshes ? 1u : 0u);
    h = (h * 397u) ^ (syncVoxelsWithTerrain ? 1u : 0u);
    return static_cast<int32_t>(h);
}

std::string LoadType::ToString() const {
    // fmt would print a bool in lower case, so the capitalized words are chosen here.
    auto text = [](bool b) { return b ? "True" : "False"; };
    return fmt::format("LoadType(loadVoxels={}, rebuildMeshes={}, syncVoxelsWithTerrain={})",
                       text(loadVoxels), text(rebuildMeshes), text(syncVoxelsWithTerrain));
}

}  // namespace Burrowix
