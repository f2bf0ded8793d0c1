#pragma once

#include <memory>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/scene/Runtime.h"

namespace navtest {

using namespace engine;

/// A flat square from (x0, z0) to (x1, z1) at height y, walkable side up.
inline NavMeshBuildSource Ground(float x0, float z0, float x1, float z1, float y = 0.0f) {
    NavMeshBuildSource s;
    s.shape = NavMeshBuildSourceShape::Mesh;
    s.sourceMesh = NavMeshBuildSource::MakeMesh(
        {{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}}, {0, 2, 1, 1, 2, 3});
    return s;
}

inline NavMeshBuildSource Box(const Vector3& center, const Vector3& size) {
    NavMeshBuildSource s;
    s.shape = NavMeshBuildSourceShape::Box;
    s.transform = Matrix4x4::Translate(center);
    s.size = size;
    return s;
}

/// Builds the sources at the origin and adds the data; the data is returned.
inline std::shared_ptr<NavMeshData> AddBuilt(const std::vector<NavMeshBuildSource>& sources,
                                             NavMeshBuildSettings settings = {}) {
    auto data = NavMeshBuilder::BuildNavMeshData(settings, sources, Bounds(), Vector3::zero,
                                                 Quaternion::identity);
    if (data) NavMesh::AddNavMeshData(data);
    return data;
}

}  // namespace navtest
