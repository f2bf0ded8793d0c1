/*
 * Allocates the meshing buffers lazily and keeps them for reuse by later chunk builds. Each getter
 * fills its optional on the first call and returns a reference to the stored array record, so
 * callers share one set of memory. Dispose frees the arrays and empties the optionals, which puts
 * the pool back in its starting state.
 */
#include "digging/NativeCollectionsPool.h"

#include <memory>
#include <span>

#include "digging/MarchingCubesTables.h"

namespace Burrowix {

using engine::Allocator;
using engine::NativeArray;
using engine::NativeArrayOptions;

namespace {
// A function-local static, so the slot exists before its first use from any file. Destroy only
// empties it, and a pool still held at exit is deleted with the slot, whose destructor runs
// Dispose.
std::unique_ptr<NativeCollectionsPool>& PoolSlot() {
    static std::unique_ptr<NativeCollectionsPool> pool;
    return pool;
}

template <class T, size_t N>
NativeArray<T> NativeCopy(const std::array<T, N>& table) {
    return NativeArray<T>(std::span<const T>(table), Allocator::Persistent);
}
}  // namespace

// Contents start undefined, so a reader must keep to the entries a job has written, as told by its
// counters.
MarchingCubesJob::Out MarchingCubesJob::Out::New() {
    constexpr auto n = OutputCapacity;
    constexpr auto p = Allocator::Persistent;
    constexpr auto u = NativeArrayOptions::UninitializedMemory;
    Out out;
    out.outVertices = NativeArray<engine::Vector3>(n, p, u);
    out.outNormals = NativeArray<engine::Vector3>(n, p, u);
    out.outInfos = NativeArray<uint32_t>(n, p, u);
    out.outTriangles = NativeArray<int32_t>(n, p, u);
    out.outUV1s = NativeArray<engine::Vector2>(n, p, u);
    out.outColors = NativeArray<engine::Vector4>(n, p, u);
    out.outUV2s = NativeArray<engine::Vector4>(n, p, u);
    out.outUV3s = NativeArray<engine::Vector4>(n, p, u);
    out.outUV4s = NativeArray<engine::Vector4>(n, p, u);
    return out;
}

void MarchingCubesJob::Out::Dispose() {
    outVertices.Dispose();
    outNormals.Dispose();
    outInfos.Dispose();
    outTriangles.Dispose();
    outUV1s.Dispose();
    outColors.Dispose();
    outUV2s.Dispose();
    outUV3s.Dispose();
    outUV4s.Dispose();
}

NativeCollectionsPool& NativeCollectionsPool::Instance() {
    auto& pool = PoolSlot();
    if (!pool) pool = std::make_unique<NativeCollectionsPool>();
    return *pool;
}

void NativeCollectionsPool::Destroy() {
    PoolSlot().reset();
}

const MarchingCubesJob::Out& NativeCollectionsPool::GetMCOut() {
    if (!mcOut) mcOut = MarchingCubesJob::Out::New();
    return *mcOut;
}

// Growing drops the old contents and frees the old array, so an array fetched earlier must not be
// used after a call with a larger count. The result can be longer than asked: after 5000, a
// request for 4000 returns the same 5000 entries.
const NativeArray<engine::Vector3>& NativeCollectionsPool::GetMCCornerNormals(int count) {
    if (mcCornerNormals && mcCornerNormals->Length() < count) {
        mcCornerNormals->Dispose();
        mcCornerNormals.reset();
    }
    if (!mcCornerNormals)
        mcCornerNormals.emplace(count, engine::Allocator::Persistent,
                                engine::NativeArrayOptions::UninitializedMemory);
    return *mcCornerNormals;
}

const NativeArray<int32_t>& NativeCollectionsPool::GetMCEdgeTable() {
    if (!mcEdgeTable) mcEdgeTable = NativeCopy(MarchingCubesTables::ConstEdgeTable);
    return *mcEdgeTable;
}

const NativeArray<int32_t>& NativeCollectionsPool::GetMCTriTable() {
    if (!mcTriTable) mcTriTable = NativeCopy(MarchingCubesTables::ConstTriTable);
    return *mcTriTable;
}

const NativeArray<engine::Vector3>& NativeCollectionsPool::GetMCCorners() {
    if (!mcCorners) mcCorners = NativeCopy(MarchingCubesTables::ConstCorners);
    return *mcCorners;
}

// Resetting the optionals after freeing makes a second call, such as the destructor's, do nothing.
void NativeCollectionsPool::Dispose() {
    if (mcOut) mcOut->Dispose();
    if (mcEdgeTable) mcEdgeTable->Dispose();
    if (mcTriTable) mcTriTable->Dispose();
    if (mcCorners) mcCorners->Dispose();
    if (mcCornerNormals) mcCornerNormals->Dispose();
    mcOut.reset();
    mcEdgeTable.reset();
    mcTriTable.reset();
    mcCorners.reset();
    mcCornerNormals.reset();
}

}  // namespace Burrowix
