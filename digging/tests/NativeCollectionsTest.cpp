/*
 * Tests the containers and tables that meshing rests on, each apart from the mesher. Counters and
 * array cells are driven from parallel jobs, and jobs are completed before their results are read.
 * Copies are compared bit for bit, and the marching cubes tables are checked case by case against
 * each other and against the corner geometry. The pool, the mesh buffers and the pooled lists are
 * reached through static calls, so what a test writes or disposes there outlives it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

#include "digging/DirectMeshAccess.h"
#include "digging/MarchingCubesTables.h"
#include "digging/NativeCollectionsPool.h"
#include "digging/NativeCollectionsUtils.h"
#include "digging/NativeCounter.h"
#include "digging/Voxel.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Mesh.h"

using namespace Burrowix;
using engine::Allocator;
using engine::NativeArray;
using engine::Vector3;

TEST(NativeCounterTest, ConcurrentIncrementsReserveDistinctSlots) {
    // The second argument is the step: each increment adds 3 and returns the new total, so a
    // caller that gets 6 owns slots 3 to 5.
    NativeCounter counter(Allocator::TempJob, 3);
    const NativeCounter::Concurrent view = counter.ToConcurrent();
    EXPECT_EQ(view.Increment(), 3);
    EXPECT_EQ(view.Increment(), 6);
    EXPECT_EQ(view.Increment(), 9);
    EXPECT_EQ(counter.Count(), 9);

    // From many workers: every returned count is distinct and the total adds up.
    constexpr int kCount = 5000;
    NativeArray<int32_t> seen(kCount, Allocator::TempJob);
    // The lambda copies the array handle and the view, not their storage, so the workers' writes
    // show in seen once Complete returns.
    engine::JobSystem::ParallelFor(kCount, 16, [=](int i) {
        seen[i] = view.Increment();
    }).Complete();
    EXPECT_EQ(counter.Count(), 9 + 3 * kCount);
    // A set drops duplicates, so its size equals kCount only if no two workers were given the same
    // total.
    std::set<int32_t> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kCount));
    // Decrement also returns the new total: 15009 becomes 15006 through the view, then 15003
    // through the counter, as both act on one count.
    EXPECT_EQ(view.Decrement(), 6 + 3 * kCount);
    EXPECT_EQ(counter.Decrement(), 3 + 3 * kCount);
    counter.Dispose();
    EXPECT_FALSE(counter.IsCreated());
}

TEST(NativeCollectionsUtilsTest, IncrementAtCountsFromEveryWorker) {
    NativeArray<int32_t> cells(4, Allocator::TempJob);
    // Batches of 8 make every worker touch all four cells, so a plain unsynchronised add could
    // lose counts. 4000 / 4 gives 1000 for each.
    engine::JobSystem::ParallelFor(4000, 8, [=](int i) {
        NativeCollections::Utils::IncrementAt(cells, i % 4);
    }).Complete();
    for (int c : cells)
        EXPECT_EQ(c, 1000);
}

TEST(NativeCollectionsUtilsTest, CopyToIsBitExactAndRefusesOtherLengths) {
    constexpr int kVoxels = 39304;
    NativeArray<Voxel> source(kVoxels, Allocator::TempJob);
    // The unsigned product wraps, which spreads varied bit patterns over the properties word.
    for (int i = 0; i < kVoxels; ++i)
        source[i] = Voxel(static_cast<float>(i) - 0.5f, 0x9E3779B9u * i);
    std::vector<Voxel> destination(kVoxels);
    DirectNativeCollectionsAccess::CopyTo(source.Slice(), std::span<Voxel>(destination));
    EXPECT_EQ(0, std::memcmp(destination.data(), source.data(), sizeof(Voxel) * kVoxels));

    // A strided view (the value field of each voxel) goes element by element.
    std::vector<float> values(kVoxels);
    // The floats lie one Voxel apart in the source, so copying one contiguous block would mix in
    // properties words. Element 10 is 10 - 0.5 = 9.5.
    DirectNativeCollectionsAccess::CopyTo(source.Slice().SliceWithStride<float>(0),
                                          std::span<float>(values));
    EXPECT_EQ(values[10], 9.5f);

    // One element short, and filled with 7 so that a copy begun before the length check would
    // show: source[0] holds -0.5.
    std::vector<Voxel> shorter(kVoxels - 1, Voxel(7.0f));
    try {
        DirectNativeCollectionsAccess::CopyTo(source.Slice(), std::span<Voxel>(shorter));
        FAIL() << "length mismatch accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Source and destination arrays must have the same length");
    }
    EXPECT_EQ(shorter[0], Voxel(7.0f));
}

TEST(NativeCollectionsPoolTest, SharesItsArraysUntilDisposed) {
    NativeCollectionsPool& pool = NativeCollectionsPool::Instance();
    const Vector3* first = pool.GetMCOut().outVertices.data();
    EXPECT_EQ(pool.GetMCOut().outVertices.data(), first);
    EXPECT_EQ(pool.GetMCOut().outUV4s.Length(), MarchingCubesJob::OutputCapacity);
    EXPECT_EQ(pool.GetMCEdgeTable().data(), pool.GetMCEdgeTable().data());
    EXPECT_TRUE(std::equal(pool.GetMCTriTable().begin(), pool.GetMCTriTable().end(),
                           MarchingCubesTables::ConstTriTable.begin()));
    EXPECT_EQ(pool.GetMCCorners()[6], Vector3(1, 1, 1));

    // A second handle to the pooled storage. It must see the disposal too, while the next GetMCOut
    // makes new arrays.
    const engine::NativeArray<Vector3> held = pool.GetMCOut().outVertices;
    pool.Dispose();
    EXPECT_FALSE(held.IsCreated());
    EXPECT_TRUE(pool.GetMCOut().outVertices.IsCreated());
    NativeCollectionsPool::Destroy();
    EXPECT_TRUE(NativeCollectionsPool::Instance().GetMCOut().IsCreated());
}

TEST(MarchingCubesTablesTest, EveryCaseCoversItsCrossedEdgesFacingOut) {
    // The edge table is the published one.
    EXPECT_EQ(MarchingCubesTables::ConstEdgeTable[0], 0);
    EXPECT_EQ(MarchingCubesTables::ConstEdgeTable[1], 0x109);
    EXPECT_EQ(MarchingCubesTables::ConstEdgeTable[2], 0x203);
    EXPECT_EQ(MarchingCubesTables::ConstEdgeTable[3], 0x30a);
    EXPECT_EQ(MarchingCubesTables::ConstEdgeTable[128], 0x8c0);
    EXPECT_EQ(MarchingCubesTables::ConstEdgeTable[255], 0);
    // So is the triangle table.
    const auto& tri = MarchingCubesTables::ConstTriTable;
    // Each case takes 16 entries, so case 1 starts at 16 and case 3 at 48. A -1 ends the list of
    // edge indices.
    EXPECT_EQ(std::vector<int32_t>(tri.begin() + 16, tri.begin() + 20),
              (std::vector<int32_t>{0, 8, 3, -1}));
    EXPECT_EQ(std::vector<int32_t>(tri.begin() + 48, tri.begin() + 55),
              (std::vector<int32_t>{1, 8, 3, 9, 8, 1, -1}));
    const auto& corners = MarchingCubesTables::ConstCorners;
    const auto& edges = MarchingCubesTables::EdgeCorners;
    for (int c = 0; c < 256; ++c) {
        const int32_t* row = &MarchingCubesTables::ConstTriTable[c * 16];
        int used = 0;
        std::vector<int> edgeUses(12, 0);
        int n = 0;
        for (; n < 16 && row[n] >= 0; n += 3) {
            Vector3 p[3], outward;
            for (int k = 0; k < 3; ++k) {
                const int e = row[n + k];
                // Bit e of the edge mask must be set for each edge a triangle uses; the loop over
                // all twelve edges below checks the converse.
                ASSERT_TRUE(MarchingCubesTables::ConstEdgeTable[c] & (1 << e)) << c;
                ++edgeUses[e];
                p[k] = (corners[edges[e][0]] + corners[edges[e][1]]) * 0.5f;
                // Bit i of the case number marks corner i as inside. A crossed edge has one end
                // inside: the first if its bit is set, otherwise the second.
                const int in = (c >> edges[e][0]) & 1 ? edges[e][0] : edges[e][1];
                // Summing the steps from inside corner to edge midpoint gives a rough outward
                // direction. Only its sign against the normal matters, so neither is normalised.
                outward = outward + (p[k] - corners[in]);
            }
            const Vector3 a = p[1] - p[0], b = p[2] - p[0];
            const Vector3 normal{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z,
                                 a.x * b.y - a.y * b.x};
            EXPECT_GT(normal.x * outward.x + normal.y * outward.y + normal.z * outward.z, 0) << c;
        }
        // At most five triangles, which leaves the last of the 16 entries for the end mark.
        EXPECT_LE(n, 15) << c;
        for (int e = 0; e < 12; ++e) {
            const bool crossed = MarchingCubesTables::ConstEdgeTable[c] & (1 << e);
            EXPECT_EQ(crossed, edgeUses[e] > 0) << "case " << c << " edge " << e;
            used += edgeUses[e];
        }
        EXPECT_EQ(used, n);
    }
}

TEST(DirectMeshAccessTest, HandsAPrefixToTheMesh) {
    for (int i = 0; i < 6; ++i) {
        DirectMeshAccess::VertexArray()[i] = Vector3(static_cast<float>(i), 0, 0);
        DirectMeshAccess::NormalArray()[i] = Vector3::up;
        // Gives 0, 1, 2, 3, 4, 0, so both triangles stay within the five vertices handed over.
        DirectMeshAccess::TriangleArray()[i] = i % 5;
        DirectMeshAccess::ColorArray()[i] = engine::Color(1, 0, 0, 1);
        DirectMeshAccess::Uv0Array()[i] = engine::Vector2(0.5f, 0.5f);
    }
    engine::Mesh mesh;
    DirectMeshAccess::DirectSet(mesh, 5, 6);
    EXPECT_EQ(mesh.vertexCount(), 5);
    EXPECT_EQ(mesh.normals().size(), 5u);
    EXPECT_EQ(mesh.triangles().size(), 6u);
    // Handing over a prefix must leave the shared buffer at its full length for the next mesh.
    EXPECT_EQ(DirectMeshAccess::VertexArray().size(), 65532u);
    DirectMeshAccess::DirectSetTotal(mesh, 5, 6);
    EXPECT_EQ(mesh.colors().size(), 5u);
    EXPECT_EQ(mesh.uv().size(), 5u);
}

TEST(ListPoolTest, ListsAreSharedAndOverwritten) {
    NativeArray<engine::Vector4> source(3, Allocator::TempJob);
    for (int i = 0; i < 3; ++i)
        source[i] = engine::Vector4(1.0f * i, 2.0f * i, 3.0f * i, 4.0f * i);
    auto& list = ListPool::ToVector4List(source, 3);
    EXPECT_EQ(list.size(), 3u);
    // The same list comes back refilled, here with nothing, so an earlier result holds only until
    // the next call.
    EXPECT_EQ(&ListPool::ToVector4List(source, 0), &list);
    EXPECT_TRUE(list.empty());

    std::vector<engine::Vector2>* uv1 = nullptr;
    std::vector<engine::Vector2>* uv2 = nullptr;
    ListPool::ToVector2Lists(source, 3, uv1, uv2);
    ASSERT_EQ(uv1->size(), 3u);
    // x and y go to the first list, z and w to the second: source[2] is (2, 4, 6, 8).
    EXPECT_EQ((*uv1)[2], engine::Vector2(2, 4));
    EXPECT_EQ((*uv2)[2], engine::Vector2(6, 8));
    std::vector<engine::Vector2>* again = nullptr;
    ListPool::ToVector2Lists(source, 1, again, uv2);
    EXPECT_EQ(again, uv1);
    EXPECT_EQ(uv1->size(), 1u);
}
