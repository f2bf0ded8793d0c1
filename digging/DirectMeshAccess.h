#pragma once

#include <cstdint>
#include <vector>

#include "engine/jobs/NativeArray.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {
class Mesh;
}

namespace Burrowix {

/// Staging arrays from which chunk meshes are filled by count. Each holds
/// MarchingCubesJob::OutputCapacity entries for the life of the process; a mesh gets
/// the first `count` of them, with nothing reallocated. Main thread only.
class DirectMeshAccess {
public:
    static std::vector<engine::Vector3>& VertexArray();
    static std::vector<engine::Vector3>& NormalArray();
    static std::vector<int32_t>& TriangleArray();
    static std::vector<engine::Color>& ColorArray();
    static std::vector<engine::Vector2>& Uv0Array();
    static std::vector<uint32_t>& InfoArray();

    /// Vertices, normals (vertexCount each), then triangle indices (triangleCount).
    static void DirectSet(engine::Mesh& mesh, int vertexCount, int triangleCount);
    /// DirectSet, then colours and first UVs (vertexCount each).
    static void DirectSetTotal(engine::Mesh& mesh, int vertexCount, int triangleCount);
};

/// Shared lists for a mesh's extra UV channels. A call overwrites what the previous
/// call returned, so each list goes to the mesh before the next call.
class ListPool {
public:
    /// Entries of the shared lists and array.
    static constexpr int Capacity = 65536;

    /// The first `length` entries of `source`, as the shared list.
    static std::vector<engine::Vector4>& ToVector4List(
        const engine::NativeArray<engine::Vector4>& source, int length);
    /// (x, y) of the first `length` entries into list1 and (z, w) into list2.
    static void ToVector2Lists(const engine::NativeArray<engine::Vector4>& source, int length,
                               std::vector<engine::Vector2>*& list1,
                               std::vector<engine::Vector2>*& list2);

private:
    static std::vector<engine::Vector4>& Vector4Array();
    static std::vector<engine::Vector4>& Vector4List();
    static std::vector<engine::Vector2>& Vector2List1();
    static std::vector<engine::Vector2>& Vector2List2();
    static void Stage(const engine::NativeArray<engine::Vector4>& source, int length);
};

}  // namespace Burrowix
