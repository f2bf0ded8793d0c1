#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

namespace physics_detail {
struct HullData;
struct MeshData;
}  // namespace physics_detail

/// How a mesh is prepared. Kept for the game's data; triangles of zero area are
/// always dropped and nothing else changes the shape.
enum class MeshColliderCookingOptions {
    None = 0,
    CookForFasterSimulation = 2,
    EnableMeshCleaning = 4,
    WeldColocatedVertices = 8,
    UseFastMidphase = 16,
};

/// A triangle mesh given as plain arrays: a static two-sided surface, or with
/// `convex` the convex hull of its vertices (a solid, and the only kind a moving
/// dynamic body simulates with).
class MeshCollider : public Collider {
public:
    /// Replaces the mesh. `vertices` are local; `triangles` holds three vertex
    /// indices per triangle. Zero-area triangles are dropped quietly; triangles with
    /// indices out of range or non-finite vertices are dropped with an error in the
    /// log. Hits report the caller's triangle numbers.
    void SetMesh(std::vector<Vector3> vertices, const std::vector<int>& triangles);
    /// No shape: the collider takes no part until a mesh is set again.
    void ClearMesh();
    bool hasMesh() const;
    /// Triangles kept from the last SetMesh.
    int triangleCount() const;

    bool convex() const { return convex_; }
    void SetConvex(bool value);
    MeshColliderCookingOptions cookingOptions() const { return cookingOptions_; }
    void SetCookingOptions(MeshColliderCookingOptions value) { cookingOptions_ = value; }

protected:
    void OnCopied(const Component& source) override;
    void BuildShape(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                    physics_detail::ColliderGeometry& out) const override;

private:
    void RebuildHull();

    std::shared_ptr<const physics_detail::MeshData> mesh_;
    std::shared_ptr<const physics_detail::HullData> hull_;
    bool convex_ = false;
    MeshColliderCookingOptions cookingOptions_ = static_cast<MeshColliderCookingOptions>(30);
};

}  // namespace engine
