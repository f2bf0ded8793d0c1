#pragma once

// The navigation builder's inside: turning build sources into Detour tiles with
// Recast. A build runs in two steps so that it can run on a worker: Snapshot copies
// what it needs from the sources on the main thread, Build works only on that copy.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/terrain/Array2D.h"

class dtNavMesh;

namespace engine::detail {

/// One source as the builder needs it, detached from the scene.
struct SourceSnapshot {
    NavMeshBuildSourceShape shape = NavMeshBuildSourceShape::Mesh;
    int area = 0;
    /// Shape space to the navigation data's space.
    Matrix4x4 toLocal = Matrix4x4::identity;
    Vector3 size;
    std::shared_ptr<const NavMeshSourceMesh> mesh;
    // Terrain: a window of samples and hole cells starting at sample (x0, z0).
    Array2D<float> heights;
    Array2D<bool> holes;
    int x0 = 0;
    int z0 = 0;
    Vector3 heightmapScale;
};

struct BuildInput {
    NavMeshBuildSettings settings;
    std::vector<SourceSnapshot> sources;
    /// In the data's space; empty means "everything the sources cover".
    Bounds bounds;
};

struct BuildOutput {
    std::shared_ptr<dtNavMesh> navMesh;  // null when the build failed
    Bounds bounds;                       // what the tiles cover, in the data's space
    int tileCount = 0;
    int polygonCount = 0;
    /// Messages for the main thread's log (the worker doesn't log).
    std::vector<std::string> warnings;
    std::string error;
};

/// Main thread: copies the sources into the data's space (position, rotation).
BuildInput Snapshot(const NavMeshBuildSettings& settings,
                    const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds,
                    const Vector3& position, const Quaternion& rotation);

/// Any thread: voxelises the snapshot tile by tile and assembles the navigation mesh.
BuildOutput Build(const BuildInput& input);

/// The Detour polygon flag of a navigation area; areas above 15 share the last flag.
inline unsigned short AreaFlag(int area) {
    return static_cast<unsigned short>(1u << (area < 15 ? area : 15));
}

}  // namespace engine::detail
