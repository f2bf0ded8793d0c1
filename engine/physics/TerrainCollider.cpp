/*
 * Keeps a grid of normalised heights with optional hole flags and hands it to the physics shape.
 * The height and hole setters check their whole input before they write to the grid, then call
 * ShapeChanged; a refused edit logs an error, returns false and leaves the grid alone. Heights
 * have to be set before holes, because the number of cells comes from the grid and SetHeights
 * drops the old flags. BuildShape passes on a pointer to the grid, not a copy of it, while
 * OnCopied clones it.
 */
#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/Debug.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

// The heights come from the terrain at run time; only the size is data.
static const auto terrainColliderType =
    Reflect<TerrainCollider>("TerrainCollider")
        .Base<Collider>()
        .Property("size", &TerrainCollider::size, &TerrainCollider::SetSize);

using namespace physics_detail;

namespace {

std::string Owner(const Component& c) {
    return c.gameObject() ? c.gameObject()->name() : std::string("(no object)");
}

}  // namespace

// The grid object exists from construction on, so the other methods use data_ without a null
// check.
TerrainCollider::TerrainCollider() : data_(std::make_shared<HeightFieldData>()) {
    data_->size = Vector3(1000.0f, 600.0f, 1000.0f);
}

bool TerrainCollider::SetHeights(int resolutionX, int resolutionZ, std::vector<float> heights) {
    // A cell needs two samples along each axis. The product is taken in size_t because two large
    // int resolutions could overflow.
    if (resolutionX < 2 || resolutionZ < 2 ||
        heights.size() != static_cast<size_t>(resolutionX) * static_cast<size_t>(resolutionZ)) {
        Debug::LogError(fmt::format(
            "TerrainCollider on {}: a {} x {} grid needs at least 2 x 2 samples and {} heights, "
            "got {}",
            Owner(*this), resolutionX, resolutionZ,
            static_cast<long long>(std::max(resolutionX, 0)) * std::max(resolutionZ, 0),
            heights.size()));
        return false;
    }
    for (size_t i = 0; i < heights.size(); ++i) {
        if (!std::isfinite(heights[i])) {
            Debug::LogError(
                fmt::format("TerrainCollider on {}: height {} is not a number", Owner(*this), i));
            return false;
        }
        // Clamping changes the by-value parameter, not data_, so a bad height further on can still
        // refuse the lot.
        heights[i] = std::clamp(heights[i], 0.0f, 1.0f);
    }
    data_->resolutionX = resolutionX;
    data_->resolutionZ = resolutionZ;
    data_->heights = std::move(heights);
    // Flags count cells: the 4 flags of a 3 x 3 grid would not fit the 16 cells of a 5 x 5 one.
    data_->holes.clear();
    data_->RecomputeRange();
    ShapeChanged();
    return true;
}

bool TerrainCollider::SetHeightsRegion(int xBase, int zBase, int width, int depth,
                                       const std::vector<float>& values) {
    HeightFieldData& d = *data_;
    if (xBase < 0 || zBase < 0 || width < 0 || depth < 0 || xBase + width > d.resolutionX ||
        zBase + depth > d.resolutionZ ||
        values.size() != static_cast<size_t>(width) * static_cast<size_t>(depth)) {
        Debug::LogError(fmt::format(
            "TerrainCollider on {}: a {} x {} window at ({}, {}) with {} values doesn't fit the "
            "{} x {} grid",
            Owner(*this), width, depth, xBase, zBase, values.size(), d.resolutionX, d.resolutionZ));
        return false;
    }
    // A pass of its own before any write, so a non-finite value near the end can't leave the
    // window half written.
    for (float v : values) {
        if (!std::isfinite(v)) {
            Debug::LogError("TerrainCollider on " + Owner(*this) + ": a height is not a number");
            return false;
        }
    }
    for (int z = 0; z < depth; ++z) {
        for (int x = 0; x < width; ++x) {
            const float v = std::clamp(values[static_cast<size_t>(z) * width + x], 0.0f, 1.0f);
            // Window rows are width long, grid rows resolutionX long. On a grid 5 wide, window
            // sample (2, 1) based at (1, 1) goes to 2 * 5 + 1 + 2 = index 13.
            d.heights[static_cast<size_t>(zBase + z) * d.resolutionX + xBase + x] = v;
            // The range only widens here: lowering a lone 0.8 peak to 0.2 leaves maxHeight at 0.8,
            // still an upper bound. SetHeights recomputes it.
            d.minHeight = std::min(d.minHeight, v);
            d.maxHeight = std::max(d.maxHeight, v);
        }
    }
    ShapeChanged();
    return true;
}

float TerrainCollider::GetHeight(int x, int z) const {
    const HeightFieldData& d = *data_;
    if (x < 0 || z < 0 || x >= d.resolutionX || z >= d.resolutionZ) return 0.0f;
    return d.heights[static_cast<size_t>(z) * d.resolutionX + x];
}

int TerrainCollider::resolutionX() const {
    return data_->resolutionX;
}

int TerrainCollider::resolutionZ() const {
    return data_->resolutionZ;
}

const Vector3& TerrainCollider::size() const {
    return data_->size;
}

void TerrainCollider::SetSize(const Vector3& value) {
    data_->size = value;
    ShapeChanged();
}

bool TerrainCollider::SetHoles(const std::vector<bool>& holes) {
    HeightFieldData& d = *data_;
    if (holes.empty()) {
        d.holes.clear();
        ShapeChanged();
        return true;
    }
    // Without a valid grid the count is 0, so a non-empty list is refused.
    const size_t cells = d.valid() ? static_cast<size_t>(d.cellsX()) * d.cellsZ() : 0;
    if (holes.size() != cells) {
        Debug::LogError(fmt::format("TerrainCollider on {}: {} hole flags for {} cells",
                                    Owner(*this), holes.size(), cells));
        return false;
    }
    d.holes.assign(holes.begin(), holes.end());
    ShapeChanged();
    return true;
}

bool TerrainCollider::SetHolesRegion(int xBase, int zBase, int width, int depth,
                                     const std::vector<bool>& holes) {
    HeightFieldData& d = *data_;
    if (!d.valid() || xBase < 0 || zBase < 0 || width < 0 || depth < 0 ||
        xBase + width > d.cellsX() || zBase + depth > d.cellsZ() ||
        holes.size() != static_cast<size_t>(width) * static_cast<size_t>(depth)) {
        Debug::LogError(fmt::format(
            "TerrainCollider on {}: a {} x {} hole window at ({}, {}) with {} flags doesn't fit "
            "the cells",
            Owner(*this), width, depth, xBase, zBase, holes.size()));
        return false;
    }
    // An empty list stands for no holes; it has to be filled to one flag per cell before single
    // cells can be indexed.
    if (d.holes.empty()) d.holes.assign(static_cast<size_t>(d.cellsX()) * d.cellsZ(), 0);
    for (int z = 0; z < depth; ++z) {
        for (int x = 0; x < width; ++x) {
            d.holes[static_cast<size_t>(zBase + z) * d.cellsX() + xBase + x] =
                holes[static_cast<size_t>(z) * width + x] ? 1 : 0;
        }
    }
    ShapeChanged();
    return true;
}

bool TerrainCollider::IsHole(int x, int z) const {
    const HeightFieldData& d = *data_;
    // Cells run one short of samples: a 3 x 3 grid has cells 0 and 1 along each axis, and anything
    // beyond reads as no hole.
    if (!d.valid() || x < 0 || z < 0 || x >= d.cellsX() || z >= d.cellsZ()) return false;
    return d.IsHole(x, z);
}

void TerrainCollider::OnCopied(const Component& source) {
    Collider::OnCopied(source);
    // A copy gets a grid of its own: editing one terrain must not reshape another.
    data_ = std::make_shared<HeightFieldData>(*static_cast<const TerrainCollider&>(source).data_);
}

void TerrainCollider::BuildShape(const Vector3& position, const Quaternion& rotation,
                                 const Vector3& scale, ColliderGeometry& out) const {
    // When either check fails, out gets neither a kind nor a field here.
    if (!data_->valid() || !SetFrame(out, position, rotation, scale)) return;
    out.kind = ColliderGeometry::Kind::HeightField;
    out.field = data_;
}

}  // namespace engine
