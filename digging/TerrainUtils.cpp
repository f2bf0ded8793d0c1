/*
 * Converts positions between a terrain's coordinate systems by scaling with the sizes and
 * resolutions that the terrain data reports; no state is kept.
 */
#include "digging/TerrainUtils.h"

#include "engine/terrain/TerrainData.h"

namespace Burrowix {

engine::Vector3 TerrainUtils::UVToWorldPosition(const engine::TerrainData& tData,
                                                const engine::Vector3& uv) {
    const engine::Vector3& size = tData.size();
    return {uv.x * size.x, uv.y * size.y, uv.z * size.z};
}

Vector2i TerrainUtils::AlphamapPositionToDetailMapPosition(const engine::TerrainData& terrainData,
                                                           int x, int y) {
    // Multiplying before dividing keeps the fraction until the last step: texel 3 of 512 on a
    // 1024-wide detail map gives 3 * 1024 / 512 = 6, where 3 / 512 first would give 0.
    return {x * terrainData.detailWidth() / terrainData.alphamapWidth(),
            y * terrainData.detailHeight() / terrainData.alphamapHeight()};
}

Vector3i TerrainUtils::TerrainRelativePositionToHolePosition(const engine::TerrainData& terrainData,
                                                             const engine::Vector3& p) {
    const engine::Vector3& size = terrainData.size();
    const auto resolution = static_cast<float>(terrainData.holesResolution());
    return Vector3i(p.x / size.x * resolution, p.y, p.z / size.z * resolution);
}

}  // namespace Burrowix
