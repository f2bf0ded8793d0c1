#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "building/BaseCondition.h"
#include "engine/math/Vector3.h"
#include "engine/terrain/Array2D.h"

namespace engine {
class Terrain;
class TerrainData;
}  // namespace engine

enum class TerrainModificationType { ClearDetails = 0, FlattenHeight = 1 };

/// One patch a part changed: where it lies in the height (or detail) grid and in the
/// splat grid, its size there, and what it held before.
struct TerrainModificationData {
    int xIndex_Height = -1;
    int yIndex_Height = -1;
    int xIndex_Alpha = 0;
    int yIndex_Alpha = 0;
    /// Samples along x and z.
    int xScale_Height = -1;
    int zScale_Height = -1;
    int xScale_Alpha = 0;
    int zScale_Alpha = 0;
    /// The detail patch before it was cleared.
    engine::Array2D<int> details;
    /// The height patch before it was flattened.
    engine::Array2D<float> heights;
    /// The splat patch before it was painted; empty when the part paints none.
    engine::Array3D<float> maps;
    engine::Array3D<float> originalMaps;
    /// Detail layer of a details record; -1 otherwise.
    int layer = -1;
    engine::Ref<engine::Terrain> terrain;

    bool hasMaps() const { return !maps.empty(); }
};

/// A placement condition that never blocks: once its part is placed it flattens the
/// terrain under the part to the part's foot (and may paint a splat layer there), or
/// clears the grass and other details there. When the part detaches the patch goes
/// back to how the terrain was before any part changed it, and the parts still
/// standing on that terrain flatten theirs again, so a shared patch keeps its level.
/// The changes live only in the running terrain: a part rebuilt from the save file is
/// placed again and flattens again.
class TerrainModificationCondition : public BaseCondition {
public:
    /// Whole-terrain copies for the restore-all operation.
    struct RestoreData {
        /// Detail layer → its whole grid.
        std::map<int, engine::Array2D<int>> details;
        engine::Array2D<float> heights;
        /// The whole splat block; empty when the first change painted nothing.
        engine::Array3D<float> maps;
        bool hasHeights() const { return !heights.empty(); }
    };

    /// The patches this condition has changed, in order.
    std::vector<TerrainModificationData> savedDetailData;
    /// The terrain found under the part at placing.
    engine::Ref<engine::Terrain> terrain;
    engine::Ref<engine::TerrainData> terrainData;
    /// After clearing details: the number of detail layers.
    int detailIndex = 0;
    /// First sample of the patch in the height (or detail) grid.
    int xBase = 0;
    int zBase = 0;
    /// Half the part's world scale.
    engine::Vector3 HalfScale;
    /// The patch's corner in world space, and in the terrain's 0..1 space.
    engine::Vector3 terrainPoint;
    engine::Vector3 normalizedPos;
    bool assignTextureOnFlattenArea = false;
    int flattenAreaTextureIndex = 0;
    /// Weight of the painted layer; 0..1 (clamped at creation).
    float flattenAreaTextureStrength = 1;
    bool revertOnDestroy = true;
    TerrainModificationType modificationType = TerrainModificationType::ClearDetails;
    /// Patch scale factors.
    int xScale = 15;
    int zScale = 15;
    /// Added to the part's position.
    engine::Vector3 offset;

    static inline bool restored = false;

    bool isDetails() const { return modificationType == TerrainModificationType::ClearDetails; }
    bool isHeight() const { return !isDetails(); }
    /// The root part's position plus `offset`.
    engine::Vector3 position() const;

    /// On placing: finds the terrain below (within 100 m), records the patch and
    /// changes it. Without a terrain below nothing changes.
    void HandleTerrainModifications();
    /// On detaching (when `revertOnDestroy`): puts the patch back and lets the parts
    /// still standing on the terrain change theirs again.
    void RestoreTerrainModifications();

    /// A full copy of the terrain's data from before the first change to it since the
    /// game started; null before any change.
    static const engine::TerrainData* DefaultData(const engine::TerrainData* data);
    static void AddModificationData(engine::TerrainData* data, const engine::Array2D<int>& details,
                                    int layersIndex);
    /// `maps` may be empty (nothing painted).
    static void AddModificationData(engine::TerrainData* data,
                                    const engine::Array2D<float>& heights,
                                    const engine::Array3D<float>& maps);
    /// Whole-terrain restore of everything recorded; runs at most once.
    static void RevertModifications();
    /// The whole-terrain copies kept for RevertModifications.
    static const RestoreData* RestoreDataOf(const engine::TerrainData* data);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    /// Writes the flattened (or cleared) form of every record.
    void Apply();
};
