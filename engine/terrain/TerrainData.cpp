/*
 * Stores what a terrain is made of, from heights, holes and layer weights to detail counts and
 * trees, and reports edits through the changed event with a kind and a region. Window reads repeat
 * the nearest edge cell for positions off the grid, while window writes are cut to the grid and
 * report the part that was written. Heights are kept as 0..1 and become world units through
 * size_.y. The DelayLOD writers change the grid at once but just collect the region, which
 * SyncHeightmap or SyncTexture reports later. A new heightmap resolution clears heights and holes,
 * so cells have to be written after it.
 */
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Debug.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace {

// Both limits have the form 2^n + 1 (32 + 1 and 4096 + 1), so rounding a clamped resolution up
// cannot leave the range.
constexpr int kMinResolution = 33;
constexpr int kMaxResolution = 4097;

int NextPowerOfTwo(int value) {
    // Finds the smallest power of two not below value: 32 stays 32, 33 gives 64, and anything up
    // to 1 gives 1. Callers pass at most 4096, which keeps the shift far from overflow.
    int p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

// Heights and splat weights: 0..1, NaN as 0.
float Clean01(float h) {
    // NaN is tested first because comparisons with it are false, so it can slip through a clamp.
    return std::isnan(h) ? 0.0f : Math::Clamp01(h);
}

}  // namespace

TerrainRegion TerrainRegion::Union(const TerrainRegion& a, const TerrainRegion& b) {
    // An empty region must not take part, or its corner would stretch the box to cells nobody
    // wrote.
    if (a.empty()) return b;
    if (b.empty()) return a;
    // Gives the box around both regions, including cells that lie in neither. {2, 3, 4, 4} and
    // {10, 1, 2, 2} span x 2 to 12 and y 1 to 7, which gives {2, 1, 10, 6}.
    int x0 = std::min(a.x, b.x);
    int y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.width, b.x + b.width);
    int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

TerrainData::TerrainData() {
    SetName("New Terrain");
    ResetGrids();
}

void TerrainData::ResetGrids() {
    heights_ = Array2D<float>(resolution_, resolution_, 0.0f);
    // Heights sit on the corners and holes on the cells between them, so this grid is one smaller
    // each way: 33 samples make 32 cells. True means surface, so a new terrain has no holes.
    holes_ = Array2D<bool>(resolution_ - 1, resolution_ - 1, true);
    // The collected regions belong to the old grids and could reach outside the new ones.
    pendingHeights_ = {};
    pendingHoles_ = {};
}

std::shared_ptr<TerrainData> TerrainData::Copy() const {
    // Fields are copied one by one, so a new data field has to be added here or copies will lack
    // it. Listeners stay with the original, while the pending regions go along, so delayed edits
    // can still be synced on the copy.
    auto copy = std::make_shared<TerrainData>();
    copy->SetName(name());
    copy->resolution_ = resolution_;
    copy->size_ = size_;
    copy->heights_ = heights_;
    copy->holes_ = holes_;
    copy->pendingHeights_ = pendingHeights_;
    copy->pendingHoles_ = pendingHoles_;
    copy->alphamapResolution_ = alphamapResolution_;
    copy->terrainLayers_ = terrainLayers_;
    copy->alphamaps_ = alphamaps_;
    copy->detailResolution_ = detailResolution_;
    copy->detailResolutionPerPatch_ = detailResolutionPerPatch_;
    copy->detailPrototypes_ = detailPrototypes_;
    copy->details_ = details_;
    copy->treePrototypes_ = treePrototypes_;
    copy->trees_ = trees_;
    return copy;
}

// ---- windows ---------------------------------------------------------------------

template <class T>
Array2D<T> TerrainData::ReadWindow(const Array2D<T>& grid, int xBase, int yBase, int width,
                                   int height, const char* what) {
    if (width < 0 || height < 0) {
        Debug::LogErrorFormat("{} window has a negative size ({} x {})", what, width, height);
        return {};
    }
    // The grid takes rows first, so height comes before width.
    Array2D<T> out(height, width);
    // With no cells there is no edge to repeat, and the clamps below would get an upper bound of
    // -1. The caller gets default values in the size asked for.
    if (grid.empty()) return out;
    for (int z = 0; z < height; ++z) {
        // Positions off the grid take the nearest edge cell: a window 4 wide from xBase -2 reads
        // columns 0, 0, 0 and 1.
        int gz = std::clamp(yBase + z, 0, grid.rows() - 1);
        for (int x = 0; x < width; ++x) {
            int gx = std::clamp(xBase + x, 0, grid.columns() - 1);
            out(z, x) = grid(gz, gx);
        }
    }
    return out;
}

template <class T, class Convert>
TerrainRegion TerrainData::WriteWindow(Array2D<T>& grid, int xBase, int yBase,
                                       const Array2D<T>& window, Convert convert) {
    // Cuts the window to the grid while the source index stays relative to the base. Five columns
    // written at xBase -2 fill grid columns 0 to 2 from window columns 2 to 4.
    int x0 = std::max(xBase, 0);
    int z0 = std::max(yBase, 0);
    int x1 = std::min(xBase + window.columns(), grid.columns());
    int z1 = std::min(yBase + window.rows(), grid.rows());
    // The empty region tells the caller that nothing was written, so there is nothing to report.
    if (x0 >= x1 || z0 >= z1) return {};
    for (int z = z0; z < z1; ++z) {
        for (int x = x0; x < x1; ++x)
            grid(z, x) = convert(window(z - yBase, x - xBase));
    }
    return {x0, z0, x1 - x0, z1 - z0};
}

// ---- heightmap -------------------------------------------------------------------

void TerrainData::SetHeightmapResolution(int resolution) {
    int r = std::clamp(resolution, kMinResolution, kMaxResolution);
    // Rounds up to the next 2^n + 1: 100 becomes 99, then 128, then 129.
    resolution_ = NextPowerOfTwo(r - 1) + 1;
    // Runs before the event, so listeners read the new grids. Heights and holes are cleared even
    // when the resolution stays the same.
    ResetGrids();
    changed.Invoke({TerrainChangeKind::Resolution, {0, 0, resolution_, resolution_}});
}

void TerrainData::SetSize(const Vector3& size) {
    // Keeps each axis above zero, because heightmapScale results and size_.y are used as divisors.
    size_ = Vector3::Max(size, Vector3(1e-3f, 1e-3f, 1e-3f));
    changed.Invoke({TerrainChangeKind::Size, {0, 0, resolution_, resolution_}});
}

Vector3 TerrainData::heightmapScale() const {
    // The size is spread over the gaps between samples: 33 samples across 64 units lie 2 apart.
    // The y scale is the full height, as samples run from 0 to 1.
    float steps = static_cast<float>(resolution_ - 1);
    return {size_.x / steps, size_.y, size_.z / steps};
}

Bounds TerrainData::bounds() const {
    const float* h = heights_.data();
    // Both iterators are dereferenced below, so the grid needs at least one sample.
    auto [lo, hi] = std::minmax_element(h, h + heights_.size());
    Bounds b;
    // The box is relative to the terrain's own corner, and its height runs from the lowest to the
    // highest sample, not from 0 to size_.y.
    b.SetMinMax({0.0f, *lo * size_.y, 0.0f}, {size_.x, *hi * size_.y, size_.z});
    return b;
}

Array2D<float> TerrainData::GetHeights(int xBase, int yBase, int width, int height) const {
    return ReadWindow(heights_, xBase, yBase, width, height, "Height");
}

void TerrainData::SetHeights(int xBase, int yBase, const Array2D<float>& heights) {
    TerrainRegion region = WriteWindow(heights_, xBase, yBase, heights, Clean01);
    if (!region.empty()) changed.Invoke({TerrainChangeKind::Heightmap, region});
}

void TerrainData::SetHeightsDelayLOD(int xBase, int yBase, const Array2D<float>& heights) {
    // The samples are in the grid from here on, so GetHeights and height sampling already see
    // them, while listeners such as the collider wait for SyncHeightmap.
    TerrainRegion region = WriteWindow(heights_, xBase, yBase, heights, Clean01);
    pendingHeights_ = TerrainRegion::Union(pendingHeights_, region);
}

void TerrainData::SyncHeightmap() {
    if (pendingHeights_.empty()) return;
    // The region is taken out and cleared before the event, so that delayed writes made by a
    // listener start a new region and are not wiped afterwards.
    TerrainRegion region = pendingHeights_;
    pendingHeights_ = {};
    changed.Invoke({TerrainChangeKind::Heightmap, region});
}

float TerrainData::NormalizedHeightClamped(int x, int z) const {
    x = std::clamp(x, 0, resolution_ - 1);
    z = std::clamp(z, 0, resolution_ - 1);
    return heights_(z, x);
}

float TerrainData::GetHeight(int x, int y) const {
    return NormalizedHeightClamped(x, y) * size_.y;
}

TerrainData::CellPoint TerrainData::CellAt(float u, float v) const {
    const float steps = static_cast<float>(resolution_ - 1);
    // u and v run from 0 to 1 across the terrain. With 33 samples, u = 0.26 gives fx = 8.32, which
    // is cell 8 and fraction 0.32.
    const float fx = ClampToGrid(u * steps, resolution_ - 1);
    const float fz = ClampToGrid(v * steps, resolution_ - 1);
    // Stops at the last cell, so that u = 1 gives fraction 1 there and the callers can read x0 +
    // 1.
    const int x0 = std::min(static_cast<int>(fx), resolution_ - 2);
    const int z0 = std::min(static_cast<int>(fz), resolution_ - 2);
    return {x0, z0, fx - static_cast<float>(x0), fz - static_cast<float>(z0)};
}

float TerrainData::GetInterpolatedHeight(float u, float v) const {
    const auto [x0, z0, tx, tz] = CellAt(u, v);
    float h00 = heights_(z0, x0);
    float h10 = heights_(z0, x0 + 1);
    float h01 = heights_(z0 + 1, x0);
    float h11 = heights_(z0 + 1, x0 + 1);
    // Blends all four corners, so inside a cell it can differ from Terrain::SampleHeight, which
    // uses two triangles. With h11 = 1 and the rest 0, the middle of the cell is 0.25 here and 0.5
    // there.
    float h = (1 - tz) * ((1 - tx) * h00 + tx * h10) + tz * ((1 - tx) * h01 + tx * h11);
    return h * size_.y;
}

Vector3 TerrainData::SampleNormal(int x, int z) const {
    // Central differences (one-sided at the edges) in world units.
    Vector3 scale = heightmapScale();
    int xl = std::max(x - 1, 0), xr = std::min(x + 1, resolution_ - 1);
    int zd = std::max(z - 1, 0), zu = std::min(z + 1, resolution_ - 1);
    // The divisor uses the real distance between the two samples: two steps inside the grid but
    // one at an edge, where xl or xr is x itself.
    float dx = (NormalizedHeightClamped(xr, z) - NormalizedHeightClamped(xl, z)) * size_.y /
               (static_cast<float>(xr - xl) * scale.x);
    float dz = (NormalizedHeightClamped(x, zu) - NormalizedHeightClamped(x, zd)) * size_.y /
               (static_cast<float>(zu - zd) * scale.z);
    // A surface rising by dx and dz per unit has the normal (-dx, 1, -dz). The 1 keeps its length
    // above zero, and level ground gives straight up.
    return Vector3(-dx, 1.0f, -dz).normalized();
}

Vector3 TerrainData::GetInterpolatedNormal(float u, float v) const {
    const auto [x0, z0, tx, tz] = CellAt(u, v);
    Vector3 n = (1 - tz) * ((1 - tx) * SampleNormal(x0, z0) + tx * SampleNormal(x0 + 1, z0)) +
                tz * ((1 - tx) * SampleNormal(x0, z0 + 1) + tx * SampleNormal(x0 + 1, z0 + 1));
    // A blend of unit vectors is shorter than 1 when they differ, so it has to be normalised
    // again.
    Vector3 unit = n.normalized();
    return unit == Vector3::zero ? Vector3::up : unit;
}

float TerrainData::GetSteepness(float u, float v) const {
    // Measured from straight up, so level ground gives 0.
    return Vector3::Angle(GetInterpolatedNormal(u, v), Vector3::up);
}

// ---- holes -----------------------------------------------------------------------

Array2D<bool> TerrainData::GetHoles(int xBase, int yBase, int width, int height) const {
    return ReadWindow(holes_, xBase, yBase, width, height, "Hole");
}

void TerrainData::SetHoles(int xBase, int yBase, const Array2D<bool>& holes) {
    TerrainRegion region = WriteWindow(holes_, xBase, yBase, holes, [](bool b) { return b; });
    if (!region.empty()) changed.Invoke({TerrainChangeKind::Holes, region});
}

void TerrainData::SetHolesDelayLOD(int xBase, int yBase, const Array2D<bool>& holes) {
    // IsHole and GetHoles see the change at once; the event waits for SyncTexture with
    // HolesTextureName.
    TerrainRegion region = WriteWindow(holes_, xBase, yBase, holes, [](bool b) { return b; });
    pendingHoles_ = TerrainRegion::Union(pendingHoles_, region);
}

bool TerrainData::IsHole(int x, int y) const {
    // Positions off the grid count as surface. GetHoles differs there, as it repeats the edge
    // cell.
    if (x < 0 || y < 0 || x >= holes_.columns() || y >= holes_.rows()) return false;
    return !holes_(y, x);
}

void TerrainData::SyncTexture(std::string_view textureName) {
    if (textureName == HolesTextureName) {
        // The holes go through the same take, clear and report order as SyncHeightmap.
        if (pendingHoles_.empty()) return;
        TerrainRegion region = pendingHoles_;
        pendingHoles_ = {};
        changed.Invoke({TerrainChangeKind::Holes, region});
    } else if (textureName != AlphamapTextureName) {
        Debug::LogErrorFormat("Terrain data '{}' has no texture named '{}'", name(), textureName);
    }
}

// ---- alphamaps -------------------------------------------------------------------

void TerrainData::SetAlphamapResolution(int resolution) {
    // Weights belong to texels and not to corners, so the resolution is a plain power of two: 100
    // becomes 128.
    alphamapResolution_ = NextPowerOfTwo(std::clamp(resolution, 16, 4096));
    int layers = alphamapLayers();
    alphamaps_ = Array3D<float>(alphamapResolution_, alphamapResolution_, layers, 0.0f);
    // Painted weights are lost here. The first layer gets full weight everywhere, so each texel
    // still sums to 1; without layers there is nothing to write.
    for (int z = 0; z < alphamapResolution_ && layers > 0; ++z) {
        for (int x = 0; x < alphamapResolution_; ++x)
            alphamaps_(z, x, 0) = 1.0f;
    }
    changed.Invoke({TerrainChangeKind::Alphamap, {0, 0, alphamapResolution_, alphamapResolution_}});
}

void TerrainData::SetTerrainLayers(std::vector<TerrainLayer> layers) {
    // Read before the layer list is replaced, since the loop needs the number of layers that the
    // old weights have.
    int oldLayers = alphamapLayers();
    int newLayers = static_cast<int>(layers.size());
    terrainLayers_ = std::move(layers);
    Array3D<float> maps(alphamapResolution_, alphamapResolution_, newLayers, 0.0f);
    for (int z = 0; z < alphamapResolution_; ++z) {
        for (int x = 0; x < alphamapResolution_; ++x) {
            // Weights follow the layer's index, not its content, so reordering layers leaves the
            // weights in place. Added layers start at 0, except that the first layer of a terrain
            // that had none starts at 1.
            for (int l = 0; l < newLayers; ++l) {
                if (l < oldLayers)
                    maps(z, x, l) = alphamaps_(z, x, l);
                else if (oldLayers == 0 && l == 0)
                    maps(z, x, l) = 1.0f;
            }
        }
    }
    alphamaps_ = std::move(maps);
    changed.Invoke({TerrainChangeKind::Alphamap, {0, 0, alphamapResolution_, alphamapResolution_}});
}

Array3D<float> TerrainData::GetAlphamaps(int x, int y, int width, int height) const {
    if (width < 0 || height < 0) {
        Debug::LogErrorFormat("Alphamap window has a negative size ({} x {})", width, height);
        return {};
    }
    int layers = alphamapLayers();
    Array3D<float> out(height, width, layers);
    int last = alphamapResolution_ - 1;
    for (int z = 0; z < height; ++z) {
        // Repeats the edge texel off the grid, as ReadWindow does for the flat grids.
        int gz = std::clamp(y + z, 0, last);
        for (int c = 0; c < width; ++c) {
            int gx = std::clamp(x + c, 0, last);
            for (int l = 0; l < layers; ++l)
                out(z, c, l) = alphamaps_(gz, gx, l);
        }
    }
    return out;
}

void TerrainData::SetAlphamaps(int x, int y, const Array3D<float>& maps) {
    // A window with a different layer count is refused before any weight is written.
    if (maps.layers() != alphamapLayers()) {
        Debug::LogErrorFormat(
            "Alphamap window of terrain data '{}' has {} layers, the terrain has {}", name(),
            maps.layers(), alphamapLayers());
        return;
    }
    int x0 = std::max(x, 0), z0 = std::max(y, 0);
    int x1 = std::min(x + maps.columns(), alphamapResolution_);
    int z1 = std::min(y + maps.rows(), alphamapResolution_);
    if (x0 >= x1 || z0 >= z1) return;
    for (int z = z0; z < z1; ++z) {
        for (int c = x0; c < x1; ++c) {
            // Weights are cleaned one by one and not scaled to a sum of 1; that is left to the
            // caller.
            for (int l = 0; l < maps.layers(); ++l) {
                alphamaps_(z, c, l) = Clean01(maps(z - y, c - x, l));
            }
        }
    }
    changed.Invoke({TerrainChangeKind::Alphamap, {x0, z0, x1 - x0, z1 - z0}});
}

// ---- details ---------------------------------------------------------------------

void TerrainData::SetDetailResolution(int resolution, int resolutionPerPatch) {
    // A resolution of 0 is allowed and leaves each layer without cells. Existing counts are
    // cleared even if the resolution does not change.
    detailResolution_ = std::clamp(resolution, 0, 4048);
    detailResolutionPerPatch_ = std::clamp(resolutionPerPatch, 8, 128);
    for (auto& layer : details_)
        layer = Array2D<int>(detailResolution_, detailResolution_, 0);
    changed.Invoke({TerrainChangeKind::Details, {0, 0, detailResolution_, detailResolution_}});
}

void TerrainData::SetDetailPrototypes(std::vector<DetailPrototype> prototypes) {
    detailPrototypes_ = std::move(prototypes);
    // Layers keep their counts by index. Added ones start as grids with no rows, which the loop
    // below then brings to full size.
    details_.resize(detailPrototypes_.size());
    for (auto& layer : details_) {
        // Layers are square, so comparing the rows is enough.
        if (layer.rows() != detailResolution_)
            layer = Array2D<int>(detailResolution_, detailResolution_, 0);
    }
    changed.Invoke({TerrainChangeKind::Details, {0, 0, detailResolution_, detailResolution_}});
}

Array2D<int> TerrainData::GetDetailLayer(int xBase, int yBase, int width, int height,
                                         int layer) const {
    if (layer < 0 || layer >= detailLayerCount()) {
        Debug::LogErrorFormat("Terrain data '{}' has no detail layer {}", name(), layer);
        return {};
    }
    return ReadWindow(details_[layer], xBase, yBase, width, height, "Detail");
}

void TerrainData::SetDetailLayer(int xBase, int yBase, int layer, const Array2D<int>& details) {
    if (layer < 0 || layer >= detailLayerCount()) {
        Debug::LogErrorFormat("Terrain data '{}' has no detail layer {}", name(), layer);
        return;
    }
    // Negative counts are stored as 0.
    TerrainRegion region =
        WriteWindow(details_[layer], xBase, yBase, details, [](int d) { return std::max(d, 0); });
    if (!region.empty()) changed.Invoke({TerrainChangeKind::Details, region});
}

// ---- trees -----------------------------------------------------------------------

void TerrainData::SetTreePrototypes(std::vector<TreePrototype> prototypes) {
    treePrototypes_ = std::move(prototypes);
    int count = static_cast<int>(treePrototypes_.size());
    // Going from 3 prototypes to 2 removes the trees with index 2. The others keep their index, so
    // a reordered list changes what they refer to.
    std::erase_if(trees_, [count](const TreeInstance& t) { return t.prototypeIndex >= count; });
    // Trees are not on a grid, so their events carry an empty region.
    changed.Invoke({TerrainChangeKind::Trees, {}});
}

void TerrainData::SetTreeInstances(std::vector<TreeInstance> instances, bool snapToHeightmap) {
    int count = static_cast<int>(treePrototypes_.size());
    // All instances are checked before anything is stored, so one bad index leaves the present
    // trees untouched.
    for (size_t i = 0; i < instances.size(); ++i) {
        int p = instances[i].prototypeIndex;
        if (p < 0 || p >= count) {
            Debug::LogErrorFormat(
                "Tree {} names prototype {}, but terrain data '{}' has {}; no tree was changed", i,
                p, name(), count);
            return;
        }
    }
    if (snapToHeightmap) {
        // A tree's x and z are fractions of the terrain, and its y is a fraction of the height,
        // hence the division. With size_.y = 600, ground at 300 units gives y = 0.5.
        for (auto& t : instances)
            t.position.y = GetInterpolatedHeight(t.position.x, t.position.z) / size_.y;
    }
    trees_ = std::move(instances);
    changed.Invoke({TerrainChangeKind::Trees, {}});
}

TreeInstance TerrainData::GetTreeInstance(int index) const {
    assert(index >= 0 && index < treeInstanceCount());
    // Takes over where asserts are compiled out: a bad index yields a default instance.
    if (index < 0 || index >= treeInstanceCount()) return {};
    return trees_[index];
}

void TerrainData::SetTreeInstance(int index, const TreeInstance& instance) {
    assert(index >= 0 && index < treeInstanceCount());
    if (index < 0 || index >= treeInstanceCount()) return;
    if (instance.prototypeIndex < 0 ||
        instance.prototypeIndex >= static_cast<int>(treePrototypes_.size())) {
        Debug::LogErrorFormat("Tree {} names prototype {}, which terrain data '{}' does not have",
                              index, instance.prototypeIndex, name());
        return;
    }
    // The position is stored as given; snapping to the ground is offered by SetTreeInstances
    // alone.
    trees_[index] = instance;
    changed.Invoke({TerrainChangeKind::Trees, {}});
}

// Data files give a terrain its grid, its heights and its size.
static const auto terrainDataType =
    Reflect<TerrainData>("TerrainData")
        .Property("heightmapResolution", &TerrainData::heightmapResolution,
                  &TerrainData::SetHeightmapResolution)
        .Property("heights", &TerrainData::heightSamples, &TerrainData::SetHeightSamples)
        .Property("size", &TerrainData::size, &TerrainData::SetSize);

std::vector<float> TerrainData::heightSamples() const {
    // The samples come out row by row, z then x, the order SetHeightSamples expects.
    return std::vector<float>(heights_.data(), heights_.data() + heights_.size());
}

void TerrainData::SetHeightSamples(const std::vector<float>& samples) {
    // The root is rounded to a whole number, and squaring it back shows whether the count was a
    // true square: 1089 gives 33, while 1000 gives 32 and 1024 does not match.
    const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(samples.size()))));
    // The range tests come before NextPowerOfTwo, so its argument stays small. A side of 34 passes
    // them but rounds to 65 and is refused.
    if (static_cast<size_t>(side) * static_cast<size_t>(side) != samples.size() ||
        side < kMinResolution || side > kMaxResolution || NextPowerOfTwo(side - 1) + 1 != side) {
        Debug::LogErrorFormat(
            "Terrain heights refused: {} samples is not the square of a "
            "resolution of 2^n + 1",
            samples.size());
        return;
    }
    // Skipped for an equal side, which keeps the holes and avoids a Resolution event.
    if (side != resolution_) SetHeightmapResolution(side);
    Array2D<float> grid(side, side);
    std::copy(samples.begin(), samples.end(), grid.data());
    // Writing through SetHeights clamps the samples to 0..1 and reports them to listeners.
    SetHeights(0, 0, grid);
}

}  // namespace engine
