#include <gtest/gtest.h>

#include <vector>

#include "digging/Chunk.h"
#include "digging/VoxelChunk.h"
#include "digging/VoxelModificationJob.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/render/Mesh.h"

namespace {

using Burrowix::ActionType;
using Burrowix::BrushType;
using Burrowix::Voxel;
using Burrowix::VoxelModificationJob;
using engine::Allocator;
using engine::NativeArray;
using engine::Vector3;

constexpr int kSize = 8;
constexpr int kCells = kSize - 1;
constexpr float kGround = 5.0f;

/// A job over a small chunk of flat ground at height 5, every voxel unaltered at its
/// terrain value.
struct SmallChunk {
    SmallChunk() {
        job.SizeVox = kSize;
        job.SizeVox2 = kSize * kSize;
        job.SizeOfMesh = kCells;
        job.HeightmapScale = {1, 1, 1};
        job.Radius = 2;
        job.RadiusWithMargin = 4;
        job.Intensity = 0.5f;
        job.TextureIndex = 1;
        job.CutSize = {1, 1};
        job.Heights = NativeArray<float>(kSize * kSize, Allocator::TempJob);
        job.VerticalNormals = NativeArray<float>(kSize * kSize, Allocator::TempJob);
        for (int i = 0; i < kSize * kSize; ++i) {
            job.Heights[i] = kGround;
            job.VerticalNormals[i] = 1;
        }
        job.Voxels = NativeArray<Voxel>(kSize * kSize * kSize, Allocator::TempJob);
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y)
                for (int z = 0; z < kSize; ++z)
                    job.Voxels[Index(x, y, z)] = Voxel(static_cast<float>(y) - kGround);
        job.Holes = NativeArray<int32_t>(kCells * kCells, Allocator::TempJob);
    }
    static int Index(int x, int y, int z) { return (x * kSize + y) * kSize + z; }
    /// Runs the job at one voxel and returns it.
    Voxel At(int x, int y, int z) {
        job.PostConstruct();
        job.Execute(Index(x, y, z));
        return job.Voxels[Index(x, y, z)];
    }
    int Holes(int x, int z) const { return job.Holes[z * kCells + x]; }
    VoxelModificationJob job;
};

TEST(BrushTest, DistanceFunctionsAtTablePoints) {
    SmallChunk c;
    c.job.Center = {0, 0, 0};
    struct Case {
        BrushType brush;
        Vector3 p;
        float depth, flat;
    };
    const Case cases[] = {
        {BrushType::Sphere, {1, 0, 0}, 1, 3},
        {BrushType::Sphere, {0, 3, 0}, -1, 4},
        {BrushType::HalfSphere, {0, 1, 0}, 1, 4},
        {BrushType::HalfSphere, {0, -1, 0}, -1, 4},
        {BrushType::RoundedCube, {1.5f, 1.9f, 0}, 0.1f, 2.5f},
        {BrushType::RoundedCube, {1.9f, 0, 1.9f}, 0.1f, 2.1f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.brush));
        const auto d = k.brush == BrushType::Sphere       ? c.job.ComputeSphereDistances(k.p)
                       : k.brush == BrushType::HalfSphere ? c.job.ComputeHalfSphereDistances(k.p)
                                                          : c.job.ComputeCubeDistances(k.p);
        EXPECT_NEAR(d.depth, k.depth, 1e-5);
        EXPECT_NEAR(d.flat, k.flat, 1e-5);
    }
    // A cone 4 high with a base radius of 1: its apex at 3.8, its base at -0.2.
    c.job.Radius = 1;
    c.job.ConeHeight = 4;
    for (bool upsideDown : {false, true}) {
        c.job.UpsideDown = upsideDown;
        c.job.PostConstruct();
        const float s = upsideDown ? -1.0f : 1.0f;
        EXPECT_GT(c.job.ComputeConeDistances({0, s * 3.7f, 0}).depth, 0);
        EXPECT_GT(c.job.ComputeConeDistances({0.9f, s * -0.15f, 0}).depth, 0);
        EXPECT_LT(c.job.ComputeConeDistances({0, s * 3.9f, 0}).depth, 0);
        EXPECT_LT(c.job.ComputeConeDistances({0, s * -0.3f, 0}).depth, 0);
        EXPECT_LT(c.job.ComputeConeDistances({0.9f, s * 3.0f, 0}).depth, 0);
        // The apex itself has a defined distance.
        EXPECT_NEAR(c.job.ComputeConeDistances({0, s * 3.8f, 0}).depth, 0, 1e-6);
    }
}

TEST(BrushTest, DiggingRaisesTheValueByDepthIntensityAndWeight) {
    // 1.5 inside the brush: t = -1 gives +0.75, near the surface, counting holes.
    SmallChunk near;
    near.job.Center = {3, 4.5f, 3};
    const Voxel shallow = near.At(3, 4, 3);
    EXPECT_FLOAT_EQ(shallow.Value, -1 + 0.75f);
    EXPECT_EQ(shallow.Alteration(), Voxel::NearBelowSurface);
    // The brush's texture takes the full share.
    EXPECT_TRUE((shallow.FirstTextureIndex() == 1 && shallow.TextureLerp() == 0) ||
                (shallow.SecondTextureIndex() == 1 && shallow.TextureLerp() == 63));
    // The half-open range: columns x - 1 .. x and z - 1 .. z.
    for (int x = 1; x <= 4; ++x)
        for (int z = 1; z <= 4; ++z)
            EXPECT_EQ(near.Holes(x, z), (x == 2 || x == 3) && (z == 2 || z == 3) ? 1 : 0);

    // t = -4: weight 3, +2.25, far below and no holes.
    SmallChunk deep;
    deep.job.Center = {3, 1.5f, 3};
    const Voxel far = deep.At(3, 1, 3);
    EXPECT_FLOAT_EQ(far.Value, -4 + 2.25f);
    EXPECT_EQ(far.Alteration(), Voxel::FarBelowSurface);
    EXPECT_EQ(deep.Holes(3, 3), 0);

    // Outside the brush but inside the margin cylinder: OnSurface, value kept, no hole.
    SmallChunk margin;
    margin.job.Center = {3, 0, 3};
    const Voxel ring = margin.At(6, 0, 3);
    EXPECT_FLOAT_EQ(ring.Value, -5);
    EXPECT_EQ(ring.Alteration(), Voxel::OnSurface);
    EXPECT_EQ(margin.Holes(6, 3), 0);

    // Adding with the same brush ends at or below the terrain value.
    SmallChunk add;
    add.job.Action = ActionType::Add;
    add.job.Center = {3, 4.5f, 3};
    const Voxel filled = add.At(3, 4, 3);
    EXPECT_FLOAT_EQ(filled.Value, -1 - 0.75f);
    EXPECT_EQ(filled.Alteration(), Voxel::NearAboveSurface);
}

TEST(BrushTest, HoleRangeFollowsTheCutSize) {
    SmallChunk c;
    c.job.CutSize = {2, 2};
    c.job.Center = {3, 4.5f, 3};
    c.At(3, 4, 3);
    for (int x = 0; x < kCells; ++x)
        EXPECT_EQ(c.Holes(x, 3), x >= 1 && x <= 4 ? 1 : 0) << x;
}

TEST(BrushTest, PaintSetsWeightsOnly) {
    SmallChunk c;
    c.job.Action = ActionType::Paint;
    c.job.Center = {3, 4, 3};
    c.job.TextureIndex = 29;
    c.job.IsTargetIntensity = true;
    const Voxel before = c.job.Voxels[SmallChunk::Index(3, 4, 3)];
    const Voxel painted = c.At(3, 4, 3);
    EXPECT_EQ(painted.PuddlesWeight(), 3u);
    EXPECT_EQ(painted.Value, before.Value);
    EXPECT_EQ(painted.Alteration(), Voxel::Unaltered);
    EXPECT_EQ(painted.properties & ~(7u << 19), before.properties);
    // Outside the brush nothing changes.
    EXPECT_EQ(c.At(3, 0, 3), Voxel(-5));
    // Additive paint tops the weight up.
    c.job.IsTargetIntensity = false;
    EXPECT_EQ(c.At(3, 4, 3).PuddlesWeight(), 6u);
}

TEST(BrushTest, ResetRestoresTheTerrainInsideTheMarginCylinder) {
    SmallChunk c;
    c.job.Action = ActionType::Reset;
    c.job.Center = {3, 7, 3};
    for (int y : {0, 7}) {
        Voxel& dug = c.job.Voxels[SmallChunk::Index(3, y, 3)];
        dug = Voxel(3, 0);
        dug.SetAlteration(Voxel::NearBelowSurface);
        dug.SetFirstTextureIndex(4);
    }
    Voxel& ring = c.job.Voxels[SmallChunk::Index(6, 2, 3)];
    ring.SetAlteration(Voxel::FarBelowSurface);
    for (int y : {0, 7}) {
        const Voxel reset = c.At(3, y, 3);
        EXPECT_FLOAT_EQ(reset.Value, static_cast<float>(y) - kGround);
        EXPECT_EQ(reset.Alteration(), Voxel::Unaltered);
        EXPECT_EQ(reset.FirstTextureIndex(), 4u);
    }
    EXPECT_EQ(c.At(6, 2, 3).Alteration(), Voxel::OnSurface);
    EXPECT_EQ(c.Holes(3, 3), 2);
    EXPECT_EQ(c.Holes(6, 3), 0);
    // Past the margin nothing changes.
    c.job.Voxels[SmallChunk::Index(0, 0, 7)] = Voxel(9);
    EXPECT_EQ(c.At(0, 0, 7), Voxel(9));
}

TEST(BrushTest, AnUnknownBrushWritesNothing) {
    SmallChunk c;
    c.job.Brush = static_cast<BrushType>(4);
    c.job.Center = {3, 4, 3};
    EXPECT_EQ(c.At(3, 4, 3), Voxel(-1));
}

/// A sphere dug into a chunk of the fixture's terrain through the store.
class DigChunkTest : public digging_test::DiggingFixture {};

TEST_F(DigChunkTest, DiggingAChunkCarvesItsMeshAndJoinsThePersistSet) {
    MakeTerrain();
    Start();
    Chunk* chunk = nullptr;
    system->GetOrCreateChunk({0, 0, 0}, chunk);
    system->chunksToPersist.clear();
    VoxelChunk* store = chunk->GetVoxelChunk();
    ASSERT_FALSE(store->BuildVisualMesh(1));
    const Vector3 centre{16.3f, HeightAt(16, 16), 16.6f};
    store->DoOperation(BrushType::Sphere, ActionType::Dig, 0.5f, centre, 3, 0, false, 1, false,
                       false);
    const int i = (16 * store->sizeVox + static_cast<int>(centre.y)) * store->sizeVox + 16;
    EXPECT_GT(store->voxelArray[i].Value, 0) << "the centre is air";
    auto mesh = store->BuildVisualMesh(1);
    ASSERT_TRUE(mesh);
    // The pit's floor lies below the ground and within the brush.
    float lowest = 1e9f;
    for (const Vector3& v : mesh->vertices())
        lowest = std::min(lowest, v.y);
    EXPECT_LT(lowest, centre.y - 0.5f);
    EXPECT_GT(lowest, centre.y - 3.5f);
    EXPECT_FALSE(system->chunksToPersist.empty());
}

}  // namespace
