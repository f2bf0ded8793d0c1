#pragma once

#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class TerrainData;

enum class NavMeshBuildSourceShape {
    Mesh = 0,
    Terrain = 1,
    Box = 2,
    Sphere = 3,
    Capsule = 4,
    /// Marks the area of whatever lies inside the box; adds no geometry.
    ModifierBox = 5,
};

/// Where scene collection takes its geometry from.
enum class NavMeshCollectGeometry {
    /// Terrains (their heights and holes).
    RenderMeshes = 0,
    /// Colliders: boxes, spheres, capsules, meshes and terrain colliders.
    PhysicsColliders = 1,
};

/// Triangles for a mesh source: positions and three indices per triangle, wound
/// clockwise seen from the walkable side (the engine's front face).
struct NavMeshSourceMesh {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
};

/// One piece of geometry (or one area marker) handed to the navigation builder.
/// Builds read the mesh and the terrain's heights when they start, so a source list
/// may be changed or rebuilt freely once the build has been asked for.
struct NavMeshBuildSource {
    NavMeshBuildSourceShape shape = NavMeshBuildSourceShape::Mesh;
    /// Local-to-world pose of the shape (meshes: of their vertices; terrains: the
    /// terrain's position; primitives: their centre).
    Matrix4x4 transform = Matrix4x4::identity;
    /// Box and ModifierBox: full size. Sphere: x is the diameter. Capsule: x is the
    /// diameter, y the full height along the local y axis.
    Vector3 size;
    /// Navigation area (0 Walkable, 1 Not Walkable, 2 Jump, up to 31).
    int area = 0;
    /// Mesh shape: the triangles. Shared, never changed once handed over.
    std::shared_ptr<const NavMeshSourceMesh> sourceMesh;
    /// Terrain shape: the terrain's data.
    Ref<TerrainData> sourceTerrain;
    /// The component the source was collected from, if any.
    Ref<Component> component;
    bool generateLinks = false;

    /// The box around the shape in the space `toSpace` maps world space into; false
    /// for a source without geometry.
    bool CalculateBounds(const Matrix4x4& toSpace, Bounds& out) const;

    static std::shared_ptr<const NavMeshSourceMesh> MakeMesh(std::vector<Vector3> vertices,
                                                             std::vector<int> triangles) {
        auto mesh = std::make_shared<NavMeshSourceMesh>();
        mesh->vertices = std::move(vertices);
        mesh->triangles = std::move(triangles);
        return mesh;
    }
};

/// The axis-aligned box around the eight corners of the box lo..hi carried by `m`.
Bounds BoxAroundCorners(const Matrix4x4& m, const Vector3& lo, const Vector3& hi);

}  // namespace engine
