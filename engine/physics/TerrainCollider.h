#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

namespace physics_detail {
struct HeightFieldData;
}

/// A terrain height field: a grid of samples over size.x × size.z metres from the
/// object's position, each 0..1 of size.y metres high. Cells can be holes, which
/// every query and body passes through. A two-sided surface.
///
/// Sample (x, z) sits at local (x · size.x / (resolutionX − 1), height · size.y,
/// z · size.z / (resolutionZ − 1)); each cell is split along the diagonal from
/// sample (x, z) to (x + 1, z + 1). Hits report triangleIndex = 2 × (z · cellsX + x)
/// + half, half 0 being the triangle on the +z side of the diagonal.
class TerrainCollider : public Collider {
public:
    TerrainCollider();

    /// Replaces the grid: resolutionX × resolutionZ samples, [z * resolutionX + x].
    /// Heights are clamped to 0..1; holes are cleared. False, with an error in the
    /// log and nothing changed, for fewer than 2 × 2 samples, a size mismatch or a
    /// non-finite height.
    bool SetHeights(int resolutionX, int resolutionZ, std::vector<float> heights);
    /// Overwrites a width × depth window of samples starting at (xBase, zBase);
    /// `values` is [z * width + x]. False (nothing changed) when the window leaves
    /// the grid or the values don't fit it.
    bool SetHeightsRegion(int xBase, int zBase, int width, int depth,
                          const std::vector<float>& values);
    /// Normalised height of a sample; 0 outside the grid.
    float GetHeight(int x, int z) const;
    int resolutionX() const;
    int resolutionZ() const;

    /// Metres covered along x and z, and the height of a sample of 1.
    const Vector3& size() const;
    void SetSize(const Vector3& value);

    /// One flag per cell, [z * (resolutionX - 1) + x], true = hole. An empty list
    /// clears every hole. False (nothing changed) when the count doesn't match.
    bool SetHoles(const std::vector<bool>& holes);
    /// Sets the flags of a width × depth window of cells from (xBase, zBase);
    /// `holes` is [z * width + x].
    bool SetHolesRegion(int xBase, int zBase, int width, int depth, const std::vector<bool>& holes);
    bool IsHole(int x, int z) const;

protected:
    void OnCopied(const Component& source) override;
    void BuildShape(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                    physics_detail::ColliderGeometry& out) const override;

private:
    std::shared_ptr<physics_detail::HeightFieldData> data_;
};

}  // namespace engine
