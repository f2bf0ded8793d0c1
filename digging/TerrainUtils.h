#pragma once

#include "digging/Vector3i.h"
#include "engine/math/Vector3.h"

namespace engine {
class TerrainData;
}

namespace Burrowix {

/// Conversions between a terrain's coordinate systems.
class TerrainUtils {
public:
    /// Normalised terrain position (0..1 per axis) to a terrain-relative position.
    static engine::Vector3 UVToWorldPosition(const engine::TerrainData& tData,
                                             const engine::Vector3& uvPosition);
    /// Alphamap texel to detail-map cell (integer arithmetic, truncating).
    static Vector2i AlphamapPositionToDetailMapPosition(const engine::TerrainData& terrainData,
                                                        int x, int y);
    /// Terrain-relative position to the hole cell under it (y kept, truncated).
    static Vector3i TerrainRelativePositionToHolePosition(
        const engine::TerrainData& terrainData, const engine::Vector3& terrainRelativePosition);
};

}  // namespace Burrowix
