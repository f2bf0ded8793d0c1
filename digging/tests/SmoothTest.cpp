#include <gtest/gtest.h>

#include <vector>

#include "digging/BurrowixMasterRuntime.h"
#include "digging/Chunk.h"
#include "digging/VoxelChunk.h"
#include "digging/VoxelKernelModificationJob.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/jobs/NativeArray.h"

using namespace Burrowix;
using engine::Allocator;
using engine::NativeArray;
using engine::Vector3;

namespace {

/// One chunk's kernel job over flat ground at height 0 (t is the voxel's y), the
/// voxels given by value and class, the neighbours missing.
struct KernelChunk {
    static constexpr int n = 34;
    std::vector<Voxel> voxels = std::vector<Voxel>(n * n * n);
    VoxelKernelModificationJob job;

    KernelChunk() {
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                for (int z = 0; z < n; ++z)
                    voxels[Index(x, y, z)] = Voxel(-static_cast<float>(y) + 20);  // ground at 20
    }
    static size_t Index(int x, int y, int z) { return static_cast<size_t>((x * n + y) * n + z); }
    void Set(int x, int y, int z, float value, uint32_t cls) {
        Voxel v(value);
        v.SetAlteration(cls);
        voxels[Index(x, y, z)] = v;
    }
    Voxel Run(ActionType action, float intensity, int x, int y, int z) {
        job.SizeVox = n;
        job.SizeOfMesh = n - 2;
        job.SizeVox2 = n * n;
        job.LowInd = n - 3;
        job.Action = action;
        job.HeightmapScale = {1, 1, 1};
        job.Center = {16, 16, 16};
        job.Radius = 6;
        job.RadiusWithMargin = 8.1f;
        job.Intensity = intensity;
        job.ChunkAltitude = -20;  // t = y - 20 against a flat height of 0
        job.CutSize = {1, 1};
        job.Voxels = NativeArray<Voxel>(std::span<const Voxel>(voxels), Allocator::Persistent);
        job.VoxelsOut = NativeArray<Voxel>(std::span<const Voxel>(voxels), Allocator::Persistent);
        job.Heights = NativeArray<float>(n * n, Allocator::Persistent);
        job.VerticalNormals = NativeArray<float>(n * n, Allocator::Persistent);
        for (float& normal : job.VerticalNormals)
            normal = 1;
        job.Holes = NativeArray<int32_t>((n - 2) * (n - 2), Allocator::Persistent);
        for (auto& neighbour : job.Neighbors)
            neighbour = NativeArray<Voxel>(1, Allocator::Persistent);
        const int i = static_cast<int>(Index(x, y, z));
        const float t = static_cast<float>(y) - 20;
        const auto d = job.ComputeSphereDistances(Vector3(x, y, z));
        Voxel out = action == ActionType::Smooth ? job.ApplySmooth(i, x, y, z, d.depth, d.flat, t)
                                                 : job.ApplySharpen(i, x, y, z, d.depth, d.flat, t);
        job.DisposeNeighbors();
        for (auto* array : {&job.Voxels, &job.VoxelsOut})
            array->Dispose();
        job.Heights.Dispose();
        job.VerticalNormals.Dispose();
        job.Holes.Dispose();
        return out;
    }
    /// The mean of the 27 values around (x, y, z).
    float Mean(int x, int y, int z) const {
        float sum = 0;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                for (int k = -1; k <= 1; ++k)
                    sum += voxels[Index(x + i, y + j, z + k)].Value;
        return sum * 0.037037037f;
    }
};

TEST(SmoothTest, OnlyAlteredGroundAndItsBordersAreSmoothed) {
    // Generated ground is never smoothed, only marked where the brush's columns reach.
    {
        KernelChunk c;
        const Voxel v = c.Run(ActionType::Smooth, 1, 16, 10, 16);
        EXPECT_EQ(v.Value, c.voxels[KernelChunk::Index(16, 10, 16)].Value);
        EXPECT_EQ(v.Alteration(), Voxel::OnSurface);
        EXPECT_EQ(c.Run(ActionType::Smooth, 1, 30, 10, 30).Alteration(), Voxel::Unaltered);
    }
    // An unaltered voxel beside a dug one, away from the terrain's band, takes the mean
    // of its neighbourhood (as far as the intensity says) and the neighbour's class.
    struct Case {
        float intensity;
        bool movesToMean;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{0.5f, true}}) {
        KernelChunk k;
        k.Set(16, 11, 16, 3, Voxel::FarBelowSurface);
        const float before = k.voxels[KernelChunk::Index(16, 12, 16)].Value;
        const Voxel v = k.Run(ActionType::Smooth, c.intensity, 16, 12, 16);
        EXPECT_FLOAT_EQ(v.Value, before + (k.Mean(16, 12, 16) - before) * c.intensity);
        EXPECT_EQ(v.Alteration(), Voxel::FarBelowSurface) << c.intensity;
    }
    // Near the terrain surface a neighbourhood summing to the terrain's value stays.
    KernelChunk near;
    near.Set(16, 21, 16, -1, Voxel::NearBelowSurface);
    for (int j = 20; j <= 22; ++j)
        for (int i = 15; i <= 17; ++i)
            for (int k = 15; k <= 17; ++k)
                if (j != 21 || i != 16 || k != 16) near.Set(i, j, k, 0.0f, Voxel::Unaltered);
    near.Set(15, 20, 15, 2, Voxel::Unaltered);  // the 27 sum to t = 1
    EXPECT_EQ(near.Run(ActionType::Smooth, 1, 16, 21, 16).Value, -1);
}

TEST(SmoothTest, SharpeningKeepsSignsAndBounds) {
    struct Case {
        const char* name;
        float value;
        uint32_t cls;
        float faceNeighbours;  // each of the six
        bool changes;
    };
    const Case cases[] = {
        {"generated ground", 5, Voxel::Unaltered, 3, false},
        {"on the surface", 5, Voxel::OnSurface, 3, false},
        {"sharpened", 5, Voxel::FarAboveSurface, 4.5f, true},  // 35 - 27 = 8
        {"never across zero", 2, Voxel::FarAboveSurface, 3, false},
        {"never above twice the value", 5, Voxel::FarAboveSurface, 0, false},
        {"lands on zero", 6, Voxel::FarAboveSurface, 7, false},
    };
    for (const Case& c : cases) {
        KernelChunk k;
        const int x = 16, y = 12, z = 16;  // t = -8, outside the terrain's band
        k.Set(x, y, z, c.value, c.cls);
        for (const Vector3i& d : {Vector3i{1, 0, 0}, Vector3i{-1, 0, 0}, Vector3i{0, 1, 0},
                                  Vector3i{0, -1, 0}, Vector3i{0, 0, 1}, Vector3i{0, 0, -1}})
            k.Set(x + d.x, y + d.y, z + d.z, c.faceNeighbours, Voxel::FarAboveSurface);
        const Voxel v = k.Run(ActionType::BETA_Sharpen, 1, x, y, z);
        EXPECT_EQ(v.Value != c.value, c.changes) << c.name << " " << v.Value;
        if (c.changes) {
            EXPECT_EQ(v.Value, 7 * c.value - 6 * c.faceNeighbours) << c.name;
        }
        EXPECT_EQ(v.Alteration(), c.cls) << c.name;
    }
}

class SmoothBordersTest : public digging_test::DiggingFixture {};

TEST_F(SmoothBordersTest, ChunksOfOneSmoothReadEachOtherAsTheyWereAndNeighbourTerrains) {
    MakeTerrain(129, 128, "west");
    BurrowixSystem* west = system;
    engine::Terrain* westTerrain = terrain;
    MakeTerrain(129, 128, "east");
    terrainObject->transform()->SetPosition({128, 0, 0});
    BurrowixSystem* east = system;
    westTerrain->SetNeighbors(nullptr, nullptr, terrain, nullptr);
    terrain->SetNeighbors(westTerrain, nullptr, nullptr, nullptr);
    auto* runtime = engine::GameObject::Create("Digging")->AddComponent<BurrowixMasterRuntime>();

    // Rough ground dug across the border of two chunks, then smoothed.
    for (float x : {29.0f, 32.0f, 35.0f})
        runtime->Modify({x, HeightAt(32, 16), 16}, BrushType::Sphere, ActionType::Dig, 1, 1, 3);
    runtime->Modify({32, HeightAt(32, 16), 16}, BrushType::Sphere, ActionType::Smooth, 0, 1, 4);
    Chunk *a = nullptr, *b = nullptr;
    ASSERT_TRUE(west->GetChunk({0, 0, 0}, a));
    ASSERT_TRUE(west->GetChunk({1, 0, 0}, b));
    // The plane the two chunks share comes out the same from both: each read the other
    // as it was before the smooth, whichever went first.
    int altered = 0;
    for (int y = 0; y < 34; ++y)
        for (int z = 0; z < 34; ++z) {
            const Voxel va = a->GetVoxelChunk()->voxelArray[KernelChunk::Index(32, y, z)];
            const Voxel vb = b->GetVoxelChunk()->voxelArray[KernelChunk::Index(0, y, z)];
            EXPECT_EQ(va.Value, vb.Value) << y << " " << z;
            altered += va.Alteration() >= Voxel::NearBelowSurface ? 1 : 0;
        }
    EXPECT_GT(altered, 0);

    // Beyond the terrain's edge a chunk reads the neighbouring terrain's chunk, and
    // where there is no terrain (or no chunk) it reads nothing.
    Chunk* eastChunk = nullptr;
    east->GetOrCreateChunk({0, 0, 0}, eastChunk);
    NativeArray<Voxel> across = VoxelChunk::LoadVoxels(*west, {4, 0, 0});
    EXPECT_EQ(across.Length(), 34 * 34 * 34);
    EXPECT_EQ(across.ToArray(), eastChunk->GetVoxelChunk()->voxelArray);
    across.Dispose();
    for (const Vector3i& p : {Vector3i{-1, 0, 0}, Vector3i{4, 0, 1}, Vector3i{2, 5, 2}}) {
        NativeArray<Voxel> none = VoxelChunk::LoadVoxels(*west, p);
        EXPECT_EQ(none.Length(), 1) << p.ToString();
        none.Dispose();
    }
}

}  // namespace
