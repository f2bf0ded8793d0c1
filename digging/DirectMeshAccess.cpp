/*
 * Keeps process-wide buffers through which mesh data passes on its way to engine meshes. The
 * staging arrays have a fixed size, and a mesh takes a prefix of them given by a count. The
 * ListPool lists instead carry the count as their own size, and are filled from native arrays by
 * way of one shared array. Because the buffers are reused, their contents must reach the mesh
 * before the next fill.
 */
#include "digging/DirectMeshAccess.h"

#include <algorithm>
#include <cassert>
#include <span>

#include "digging/MarchingCubesJob.h"
#include "engine/render/Mesh.h"

namespace Burrowix {

namespace {
// One process-wide array per element type and slot.
template <class T, int Slot = 0>
std::vector<T>& Staging() {
    // Slot gives two uses of one element type separate statics: vertices and normals are both
    // Vector3, and would overwrite each other without it.
    static std::vector<T> array(MarchingCubesJob::OutputCapacity);
    return array;
}

template <class T, int Slot = 0>
std::vector<T>& ReservedList() {
    static std::vector<T> list = [] {
        std::vector<T> l;
        // Only capacity is set aside; the size stays 0, so that the size can later tell how many
        // entries are valid.
        l.reserve(ListPool::Capacity);
        return l;
    }();
    return list;
}

template <class T>
std::span<const T> Prefix(const std::vector<T>& array, int count) {
    assert(count >= 0 && count <= static_cast<int>(array.size()));
    // The span is a view, not a copy, so it must be used before the array is refilled.
    return std::span<const T>(array.data(), static_cast<size_t>(count));
}
}  // namespace

std::vector<engine::Vector3>& DirectMeshAccess::VertexArray() {
    return Staging<engine::Vector3, 0>();
}
std::vector<engine::Vector3>& DirectMeshAccess::NormalArray() {
    return Staging<engine::Vector3, 1>();
}
std::vector<int32_t>& DirectMeshAccess::TriangleArray() {
    return Staging<int32_t>();
}
std::vector<engine::Color>& DirectMeshAccess::ColorArray() {
    return Staging<engine::Color>();
}
std::vector<engine::Vector2>& DirectMeshAccess::Uv0Array() {
    return Staging<engine::Vector2>();
}
std::vector<uint32_t>& DirectMeshAccess::InfoArray() {
    return Staging<uint32_t>();
}

void DirectMeshAccess::DirectSet(engine::Mesh& mesh, int vertexCount, int triangleCount) {
    mesh.SetVertices(Prefix(VertexArray(), vertexCount));
    mesh.SetNormals(Prefix(NormalArray(), vertexCount));
    // triangleCount counts indices, not triangles: two triangles need 6.
    mesh.SetTriangles(Prefix(TriangleArray(), triangleCount));
}

void DirectMeshAccess::DirectSetTotal(engine::Mesh& mesh, int vertexCount, int triangleCount) {
    DirectSet(mesh, vertexCount, triangleCount);
    mesh.SetColors(Prefix(ColorArray(), vertexCount));
    mesh.SetUV(Prefix(Uv0Array(), vertexCount));
}

std::vector<engine::Vector4>& ListPool::Vector4Array() {
    // Created at full size, not just reserved, because Stage writes over existing elements.
    static std::vector<engine::Vector4> a(Capacity);
    return a;
}
std::vector<engine::Vector4>& ListPool::Vector4List() {
    return ReservedList<engine::Vector4>();
}
std::vector<engine::Vector2>& ListPool::Vector2List1() {
    return ReservedList<engine::Vector2, 1>();
}
std::vector<engine::Vector2>& ListPool::Vector2List2() {
    return ReservedList<engine::Vector2, 2>();
}

void ListPool::Stage(const engine::NativeArray<engine::Vector4>& source, int length) {
    assert(length >= 0 && length <= source.Length() && length <= Capacity);
    // Entries past length keep values from earlier calls, so readers must stop at length.
    std::copy_n(source.data(), length, Vector4Array().begin());
}

std::vector<engine::Vector4>& ListPool::ToVector4List(
    const engine::NativeArray<engine::Vector4>& source, int length) {
    Stage(source, length);
    auto& list = Vector4List();
    // assign sets the list's size to length and, within Capacity, reuses its memory.
    list.assign(Vector4Array().begin(), Vector4Array().begin() + length);
    return list;
}

void ListPool::ToVector2Lists(const engine::NativeArray<engine::Vector4>& source, int length,
                              std::vector<engine::Vector2>*& list1,
                              std::vector<engine::Vector2>*& list2) {
    Stage(source, length);
    // The caller receives pointers to the shared lists and does not own them.
    list1 = &Vector2List1();
    list2 = &Vector2List2();
    // Clearing keeps the reserved memory, so the pushes below do not reallocate. An entry (1, 2,
    // 3, 4) becomes (1, 2) in list1 and (3, 4) in list2.
    list1->clear();
    list2->clear();
    for (int i = 0; i < length; ++i) {
        const engine::Vector4& v = Vector4Array()[static_cast<size_t>(i)];
        list1->push_back({v.x, v.y});
        list2->push_back({v.z, v.w});
    }
}

}  // namespace Burrowix
