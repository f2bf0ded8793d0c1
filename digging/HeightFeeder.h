#pragma once

#include <cstdint>
#include <string>

namespace engine {
class TerrainData;
}

namespace Burrowix {

/// The terrain surface as the voxels see it, per integer voxel column.
class IHeightFeeder {
public:
    virtual ~IHeightFeeder() = default;
    /// World units above the terrain's origin.
    virtual float GetHeight(int x, int z) const = 0;
    /// The y component of the terrain's unit normal.
    virtual float GetVerticalNormal(int x, int z) const = 0;
};

/// Reads a terrain's heights, splitting each heightmap step into `resolution` voxel
/// columns (bilinear between samples). The terrain data must outlive the feeder.
class TerrainHeightFeeder final : public IHeightFeeder {
public:
    /// resolution >= 1.
    TerrainHeightFeeder(const engine::TerrainData& terrainData, int resolution);

    float GetHeight(int x, int z) const override;
    float GetVerticalNormal(int x, int z) const override;

    const engine::TerrainData* terrainData;
    int32_t resolution;
    float resolutionInv;
    float toUVs;
};

/// How much a digging system does when it (re)loads its chunks.
struct LoadType {
    bool loadVoxels = false;
    bool rebuildMeshes = false;
    bool syncVoxelsWithTerrain = false;

    bool LoadVoxels() const { return loadVoxels; }
    bool RebuildMeshes() const { return rebuildMeshes; }
    bool SyncVoxelsWithTerrain() const { return syncVoxelsWithTerrain; }

    static const LoadType Minimal;
    static const LoadType Minimal_and_LoadVoxels;
    static const LoadType Minimal_and_LoadVoxels_and_RebuildMeshes;
    static const LoadType Minimal_and_LoadVoxels_and_SyncVoxelsWithTerrain_and_RebuildMeshes;

    bool Equals(const LoadType& other) const { return *this == other; }
    int32_t GetHashCode() const;
    /// "LoadType(loadVoxels=True, rebuildMeshes=False, syncVoxelsWithTerrain=False)".
    std::string ToString() const;

    friend constexpr bool operator==(const LoadType&, const LoadType&) = default;
};

}  // namespace Burrowix
