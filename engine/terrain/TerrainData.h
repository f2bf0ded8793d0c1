#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/terrain/Array2D.h"

namespace engine {

/// One tree placed on a terrain.
struct TreeInstance {
    /// Normalised terrain space: x and z 0..1 across the terrain, y 0..1 of its height.
    Vector3 position;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    /// Radians about the vertical axis.
    float rotation = 0.0f;
    Color32 color{255, 255, 255, 255};
    Color32 lightmapColor{255, 255, 255, 255};
    /// Index into TerrainData::treePrototypes().
    int prototypeIndex = 0;
};

/// A kind of tree: the template it is drawn with.
struct TreePrototype {
    /// Template path (relative to Resources/, no extension).
    std::string prefab;
    float bendFactor = 0.0f;
};

/// A kind of detail (grass, small rocks) painted through a detail layer.
struct DetailPrototype {
    /// Texture or template path.
    std::string prototype;
    bool usePrototypeMesh = false;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    Color healthyColor{0.26f, 0.98f, 0.16f, 1.0f};
    Color dryColor{0.80f, 0.74f, 0.10f, 1.0f};
};

/// A splat layer painted through the alphamaps.
struct TerrainLayer {
    /// Texture path.
    std::string diffuseTexture;
    /// World units covered by one repeat of the texture.
    Vector2 tileSize{15.0f, 15.0f};
};

/// A rectangle of grid cells: x and y (the z axis) of its first cell and its size.
struct TerrainRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    /// The smallest region holding both (an empty one adds nothing).
    static TerrainRegion Union(const TerrainRegion& a, const TerrainRegion& b);
};

/// What changed in a terrain's data, as told to its listeners (colliders, renderers).
enum class TerrainChangeKind {
    Heightmap,   // region: samples whose heights are now in effect
    Holes,       // region: hole cells now in effect
    Resolution,  // the heightmap and hole map were replaced; everything changed
    Size,        // the world size changed; every height in world units changed
    Alphamap,    // region: alphamap texels
    Details,     // region: detail cells
    Trees,       // the tree list changed
};

struct TerrainChange {
    TerrainChangeKind kind;
    TerrainRegion region;
};

/// The data of a height-field terrain: heights, holes, splat weights, detail layers
/// and trees. An asset, shared by reference between the terrain component, its
/// collider and whoever edits it.
///
/// Every grid is addressed [z][x] (see Array2D): "x" runs along the terrain's x
/// axis and "y" of the window calls along its z axis. Heights are normalised 0..1
/// of size().y. Windows may reach past the grid: reads fill the outside cells with
/// the nearest edge cell, writes leave them out.
class TerrainData : public Object {
public:
    static constexpr std::string_view HolesTextureName = "holes";
    static constexpr std::string_view AlphamapTextureName = "alphamap";

    TerrainData();

    /// A deep copy of every grid and list (listeners are not copied).
    std::shared_ptr<TerrainData> Copy() const;

    // ---- heightmap ----
    /// Samples per edge: 2^n + 1, 33..4097.
    int heightmapResolution() const { return resolution_; }
    /// Rounds up to 2^n + 1 within 33..4097; heights become 0 and every hole is filled.
    void SetHeightmapResolution(int resolution);
    /// World size in units: x and z across, y the height of a normalised height of 1.
    const Vector3& size() const { return size_; }
    /// Each axis at least 1e-3.
    void SetSize(const Vector3& size);
    /// World units per heightmap step in x and z; y is size().y.
    Vector3 heightmapScale() const;
    /// A place along the height grid, in samples, clamped to 0..last; NaN (a position
    /// from broken data) counts as 0, so it never becomes an index out of the grid.
    static float ClampToGrid(float samples, int last) {
        return samples > 0.0f ? std::min(samples, static_cast<float>(last)) : 0.0f;
    }
    /// The box of the terrain in its own space (origin at the first sample, y from the
    /// lowest to the highest height).
    Bounds bounds() const;

    Array2D<float> GetHeights(int xBase, int yBase, int width, int height) const;
    /// Values are clamped to 0..1 (NaN reads as 0). Takes effect at once.
    void SetHeights(int xBase, int yBase, const Array2D<float>& heights);
    /// Like SetHeights, but listeners (the collider) hear of it only at SyncHeightmap.
    /// Reads see the new heights at once.
    void SetHeightsDelayLOD(int xBase, int yBase, const Array2D<float>& heights);
    /// Puts every delayed height change into effect.
    void SyncHeightmap();
    /// The whole heightmap, for readers that walk all of it (physics, navigation).
    const Array2D<float>& heights() const { return heights_; }
    /// Every normalised height, row by row along z: how data files store them.
    std::vector<float> heightSamples() const;
    /// Takes resolution² heights for the current resolution, or the square of a valid
    /// resolution (which it switches to); another count is refused (logged).
    void SetHeightSamples(const std::vector<float>& samples);

    /// World units above the terrain's origin at sample (x, y); indices are clamped
    /// to the grid.
    float GetHeight(int x, int y) const;
    /// World units above the origin, bilinear between samples; u and v are clamped to 0..1.
    float GetInterpolatedHeight(float u, float v) const;
    /// Unit normal, bilinear between the sample normals; u and v are clamped to 0..1.
    Vector3 GetInterpolatedNormal(float u, float v) const;
    /// Degrees between the surface normal and straight up.
    float GetSteepness(float u, float v) const;

    // ---- holes ----
    /// Hole cells per edge: heightmapResolution() - 1. Cell (x, z) spans the samples
    /// x..x+1 and z..z+1.
    int holesResolution() const { return resolution_ - 1; }
    /// True = surface, false = hole.
    Array2D<bool> GetHoles(int xBase, int yBase, int width, int height) const;
    void SetHoles(int xBase, int yBase, const Array2D<bool>& holes);
    /// Like SetHoles, but listeners hear of it only at SyncTexture(HolesTextureName).
    void SetHolesDelayLOD(int xBase, int yBase, const Array2D<bool>& holes);
    /// True when cell (x, y) is a hole; false outside the grid.
    bool IsHole(int x, int y) const;
    const Array2D<bool>& holeMap() const { return holes_; }
    /// Puts delayed changes of the named texture into effect (HolesTextureName;
    /// AlphamapTextureName changes take effect at once and need no sync).
    void SyncTexture(std::string_view textureName);

    // ---- alphamaps ----
    /// Texels per edge: a power of two, 16..4096.
    int alphamapResolution() const { return alphamapResolution_; }
    int alphamapWidth() const { return alphamapResolution_; }
    int alphamapHeight() const { return alphamapResolution_; }
    /// One per terrain layer.
    int alphamapLayers() const { return static_cast<int>(terrainLayers_.size()); }
    /// Rounds up to a power of two within 16..4096; the first layer becomes 1, the others 0.
    void SetAlphamapResolution(int resolution);
    const std::vector<TerrainLayer>& terrainLayers() const { return terrainLayers_; }
    /// Existing layers keep their weights; added layers start at 0 (the first layer of
    /// a terrain that had none starts at 1).
    void SetTerrainLayers(std::vector<TerrainLayer> layers);
    /// [z][x][layer] weights.
    Array3D<float> GetAlphamaps(int x, int y, int width, int height) const;
    /// The array must have alphamapLayers() layers; weights are clamped to 0..1.
    void SetAlphamaps(int x, int y, const Array3D<float>& maps);

    // ---- details ----
    int detailResolution() const { return detailResolution_; }
    int detailResolutionPerPatch() const { return detailResolutionPerPatch_; }
    int detailWidth() const { return detailResolution_; }
    int detailHeight() const { return detailResolution_; }
    /// resolution 0..4048, perPatch 8..128; every detail layer is cleared.
    void SetDetailResolution(int resolution, int resolutionPerPatch);
    const std::vector<DetailPrototype>& detailPrototypes() const { return detailPrototypes_; }
    /// One detail layer per prototype; existing layers are kept, added ones start empty.
    void SetDetailPrototypes(std::vector<DetailPrototype> prototypes);
    int detailLayerCount() const { return static_cast<int>(detailPrototypes_.size()); }
    /// [z][x] densities of one layer; an unknown layer is an error and reads as empty.
    Array2D<int> GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const;
    /// Densities below 0 are stored as 0.
    void SetDetailLayer(int xBase, int yBase, int layer, const Array2D<int>& details);

    // ---- trees ----
    const std::vector<TreePrototype>& treePrototypes() const { return treePrototypes_; }
    /// Trees whose prototype no longer exists are removed.
    void SetTreePrototypes(std::vector<TreePrototype> prototypes);
    const std::vector<TreeInstance>& treeInstances() const { return trees_; }
    int treeInstanceCount() const { return static_cast<int>(trees_.size()); }
    /// Replaces every tree; with snapToHeightmap each tree's y is set to the terrain
    /// height under it. A list naming an unknown prototype is refused whole (logged).
    void SetTreeInstances(std::vector<TreeInstance> instances, bool snapToHeightmap);
    /// index must be below treeInstanceCount().
    TreeInstance GetTreeInstance(int index) const;
    void SetTreeInstance(int index, const TreeInstance& instance);

    /// Told of every change that takes effect (delayed changes at their sync).
    Event<const TerrainChange&> changed;

private:
    template <class T>
    static Array2D<T> ReadWindow(const Array2D<T>& grid, int xBase, int yBase, int width,
                                 int height, const char* what);
    /// Writes the window, returns the region of the grid it touched (empty when none).
    template <class T, class Convert>
    static TerrainRegion WriteWindow(Array2D<T>& grid, int xBase, int yBase,
                                     const Array2D<T>& window, Convert convert);
    float NormalizedHeightClamped(int x, int z) const;
    /// The grid cell under normalised (u, v) and the point's place inside it (0..1).
    struct CellPoint {
        int x0, z0;
        float tx, tz;
    };
    CellPoint CellAt(float u, float v) const;
    Vector3 SampleNormal(int x, int z) const;
    void ResetGrids();

    int resolution_ = 33;
    Vector3 size_{1000.0f, 600.0f, 1000.0f};
    Array2D<float> heights_;
    Array2D<bool> holes_;
    TerrainRegion pendingHeights_;
    TerrainRegion pendingHoles_;

    int alphamapResolution_ = 512;
    std::vector<TerrainLayer> terrainLayers_;
    Array3D<float> alphamaps_;

    int detailResolution_ = 1024;
    int detailResolutionPerPatch_ = 16;
    std::vector<DetailPrototype> detailPrototypes_;
    std::vector<Array2D<int>> details_;

    std::vector<TreePrototype> treePrototypes_;
    std::vector<TreeInstance> trees_;
};

}  // namespace engine
