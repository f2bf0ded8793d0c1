/*
 * Checks the digging system on small sloped terrains of known height: chunk sizes and coordinates,
 * names and folders, loading and saving, neighbours, height sampling and reflection. Tests that
 * need a live system call MakeTerrain(), set fields or write chunk files, and then call Start(),
 * because loading happens inside that call. The fixture's system, data and terrain pointers follow
 * the latest MakeTerrain(), so a test with several terrains keeps its own copies. Chunk files
 * written by hand go to the folder of guid terrain-a, the default.
 */
#include <gtest/gtest.h>

#include <vector>

#include "digging/Chunk.h"
#include "digging/TerrainCutter.h"
#include "digging/VoxelChunk.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/scene/Reflection.h"

using namespace Burrowix;
using digging_test::DiggingFixture;
using engine::File;
using engine::Vector3;

class BurrowixSystemTest : public DiggingFixture {
protected:
    // Fills a whole chunk with value 1 and names the file so that the loader can parse its
    // position back. With SizeVox() at 34 that is 39304 voxels. Call it before Start() or
    // Reload(), which read the folder.
    void WriteChunkFile(const Vector3i& p) {
        const int n = master->SizeVox();
        const std::vector<Voxel> voxels(static_cast<size_t>(n) * n * n, Voxel(1.0f));
        // An ASSERT macro returns from the function it stands in, so a failed write ends this
        // helper but not the calling test.
        ASSERT_TRUE(File::WriteAllBytes(PersistentFolder() + "/" + Chunk::GetName(p) + ".vox3",
                                        VoxelChunk::EncodeVoxelFile(voxels)));
    }
};

// 513 samples span 512 steps, so 1024 world units give a scale of 2. At 32 steps per chunk that
// makes 16 columns; TerrainChunkWidth() is the index of the last one, 15, not their count.
TEST_F(BurrowixSystemTest, SizesScalesAndMargins) {
    MakeTerrain(513, 1024.0f);
    Start();
    EXPECT_EQ(system->SizeOfMesh(), 32);
    EXPECT_EQ(system->SizeVox(), 34);
    EXPECT_EQ(system->TerrainChunkWidth(), 15);
    EXPECT_EQ(system->TerrainChunkHeight(), 15);
    EXPECT_EQ(system->heightmapScale, Vector3(2, 1, 2));
    EXPECT_EQ(system->holeMapScale, Vector3(2, 1, 2));
    EXPECT_TRUE(system->IsInitialized());
    EXPECT_TRUE(TerrainCutter::IsGoodVersion(system->cutter.get()));

    struct Case {
        Vector3 holeMapScale, margin;
    };
    // The margin is 2.1 times the scale with a floor of 2: a scale of 1.5 gives 3.15, while 0.5
    // would give 1.05 and yields 2.
    for (const Case& c :
         {Case{{0.5f, 1, 0.5f}, {2, 2.1f, 2}}, Case{{1.5f, 1, 1.5f}, {3.15f, 2.1f, 3.15f}}}) {
        system->holeMapScale = c.holeMapScale;
        const Vector3 m = system->CutMargin();
        EXPECT_FLOAT_EQ(m.x, c.margin.x);
        EXPECT_FLOAT_EQ(m.y, c.margin.y);
        EXPECT_FLOAT_EQ(m.z, c.margin.z);
    }

    // The multiplier takes effect without a new Start(): 1024 voxels make 32 columns, so the last
    // index becomes 31.
    master->resolutionMult = 2;
    EXPECT_EQ(system->TerrainChunkWidth(), 31);
}

// A chunk covers 64 units along x and z but 32 along y, which the heightmap scale leaves alone.
// World x 163.9 is 63.9 past the origin, voxel 31, chunk 0; x 164 is voxel 32, chunk 1. On the
// other side x 34 is voxel -33, chunk -1.
TEST_F(BurrowixSystemTest, ChunkCoordinateConversions) {
    MakeTerrain(513, 1024.0f);  // two world units per voxel along x and z
    terrainObject->transform()->SetPosition({100, -20, -50});
    Start();
    struct Case {
        Vector3 world;
        Vector3i chunk;
    };
    // Each step truncates toward zero, so the first voxels and chunks below the
    // terrain's origin still count as 0 on every axis.
    const Case cases[] = {
        {{100, -20, -50}, {0, 0, 0}},
        {{163.9f, 11.9f, 13.9f}, {0, 0, 0}},
        {{164, 12, 14}, {1, 1, 1}},
        {{100 + 64 * 15 + 63, -20, -50}, {15, 0, 0}},
        {{100 + 2048, -20 + 320, 0}, {32, 10, 0}},
        {{99, -21, -51}, {0, 0, 0}},
        {{100 - 63.9f, -20 - 31.9f, -50}, {0, 0, 0}},
        {{100 - 66, -20 - 33, -50 - 130}, {-1, -1, -2}},
        {{100 - 128, -20 - 64, -50 - 128}, {-2, -2, -2}},
    };
    // Positions are not clamped to the terrain: x 2148 is voxel 1024 and gives chunk 32, past the
    // last column, 15.
    for (const Case& c : cases)
        EXPECT_EQ(system->ToChunkPosition(c.world), c.chunk) << c.world.x << " " << c.world.y;

    struct Back {
        Vector3i chunk;
        Vector3 world;
    };
    // A chunk maps to its lowest corner, so chunk 1 starts at x 100 + 64. The round trip holds
    // below the origin too, because a corner divides exactly (-64 units, voxel -32, chunk -1) and
    // truncation has nothing to cut.
    for (const Back& b : {Back{{0, 0, 0}, {100, -20, -50}}, Back{{1, 2, 3}, {164, 44, 142}},
                          Back{{-1, -1, -2}, {36, -52, -178}}}) {
        EXPECT_EQ(system->ToWorldPosition(b.chunk), b.world);
        EXPECT_EQ(system->ToChunkPosition(system->ToWorldPosition(b.chunk)), b.chunk);
    }
}

TEST_F(BurrowixSystemTest, ChunkNamesAndPositions) {
    EXPECT_EQ(Chunk::GetName({-1, 0, 2}), "Chunk_-1_0_2");
    struct Case {
        const char* name;
        std::optional<Vector3i> position;
    };
    // The extension is optional, but three whole numbers are required. Trailing characters,
    // missing numbers and a number too big for 32 bits give no position instead of a wrong one.
    const Case cases[] = {
        {"Chunk_-1_0_2.vox3", Vector3i(-1, 0, 2)}, {"Chunk_3_-1_7.vox3", Vector3i(3, -1, 7)},
        {"Chunk_3_-1_7", Vector3i(3, -1, 7)},      {"Chunk_3_-1", std::nullopt},
        {"Chunk_a_1_2.vox3", std::nullopt},        {"Chunk_1_2_3x.vox3", std::nullopt},
        {"Chunk_99999999999_0_0", std::nullopt},   {"Other_1_2_3.vox3", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(Chunk::GetPositionFromName(c.name), c.position) << c.name;
}

TEST_F(BurrowixSystemTest, ChunksSitUnderTheSystemAtTheirWorldPosition) {
    MakeTerrain(129, 256.0f);  // heightmap scale 2
    Start();
    Chunk* chunk = nullptr;
    // The return value tells whether the chunk already existed: false here because it is made by
    // the call, true on the second request, which hands back the same object.
    EXPECT_FALSE(system->GetOrCreateChunk({1, 0, 2}, chunk));
    EXPECT_EQ(chunk->transform()->parent(), system->transform());
    // Columns 1 and 2 at 64 units each. The chunk is lifted by 0.001, which the system's bounds
    // below do not include.
    EXPECT_EQ(chunk->transform()->localPosition(), Vector3(64, 0.001f, 128));
    EXPECT_EQ(chunk->sizeInWorld, Vector3(64, 32, 64));
    EXPECT_EQ(chunk->gameObject()->name(), "Chunk_1_0_2");
    Chunk* again = nullptr;
    EXPECT_TRUE(system->GetOrCreateChunk({1, 0, 2}, again));
    EXPECT_EQ(again, chunk);
    EXPECT_EQ(system->bounds.min(), Vector3(0, 0, 0));  // grown from the empty box
    EXPECT_EQ(system->bounds.max(), Vector3(128, 32, 192));
    // Recomputing starts from the chunks alone, so the origin drops out and the minimum becomes
    // the chunk's own corner.
    system->ComputeBounds();
    EXPECT_EQ(system->bounds.min(), Vector3(64, 0, 128));
}

// At 512 units the columns run from 0 to 15, so files for columns 16 and -1 are passed over.
TEST_F(BurrowixSystemTest, LoadsPersistedChunksInsideTheTerrainOnly) {
    MakeTerrain(513, 512.0f);
    for (const Vector3i& p :
         {Vector3i(16, 0, 3), Vector3i(15, -1, 3), Vector3i(-1, 0, 0), Vector3i(2, 0, 5)})
        WriteChunkFile(p);
    ASSERT_TRUE(File::WriteAllText(PersistentFolder() + "/Chunk_x.vox3", "junk"));
    // The same chunk is listed as packaged and saved as a file, and must be loaded a single time.
    // The list has to be set before Start() reads it.
    system->chunksInStreamingAssets = {{2, 0, 5}};
    engine::LogCapture log;
    Start();
    EXPECT_EQ(system->chunks.size(), 2u);
    Chunk* chunk = nullptr;
    EXPECT_TRUE(system->GetChunk({15, -1, 3}, chunk));  // y is unbounded
    EXPECT_TRUE(system->GetChunk({2, 0, 5}, chunk));    // once, from the persistent folder
    EXPECT_EQ(chunk->GetVoxelChunk()->voxelArray[0].Value, 1.0f);
    EXPECT_FALSE(system->GetChunk({16, 0, 3}, chunk));
    EXPECT_TRUE(log.Contains("Chunk_x.vox3"));
}

// A rebuild discards the chunk objects and starts again from the files, so a chunk without a file
// is lost.
TEST_F(BurrowixSystemTest, ReloadWithRebuildKeepsOnlyChunksWithFiles) {
    MakeTerrain();
    WriteChunkFile({1, 0, 1});
    Start();
    Chunk* chunk = nullptr;
    system->GetOrCreateChunk({2, 0, 2}, chunk);  // generated, never persisted
    EXPECT_EQ(system->transform()->childCount(), 2);
    system->Reload(LoadType::Minimal_and_LoadVoxels_and_RebuildMeshes);
    EXPECT_EQ(system->chunks.size(), 1u);
    EXPECT_TRUE(system->GetChunk({1, 0, 1}, chunk));
    // The discarded object must have left the hierarchy by the time Reload() returns; no frame is
    // stepped in between.
    EXPECT_EQ(system->transform()->childCount(), 1);

    // Without the rebuild, chunks under the system are kept and loaded again.
    system->GetOrCreateChunk({2, 0, 2}, chunk);
    system->Reload(LoadType::Minimal_and_LoadVoxels);
    EXPECT_EQ(system->chunks.size(), 2u);
}

TEST_F(BurrowixSystemTest, SetUpNeedsATerrainParentAndAMaster) {
    engine::LogCapture log;
    // The master still exists at this point, so the missing terrain parent is what gets reported.
    auto* orphan = engine::GameObject::Create("Burrowix")->AddComponent<BurrowixSystem>();
    orphan->PreInit(true);
    EXPECT_TRUE(
        log.Contains("BurrowixSystem component can only be added as a child of a terrain."));
    EXPECT_FALSE(orphan->IsInitialized());

    // Done after the orphan check so that each message has its own cause. The fixture's master
    // pointer must not be used from here on.
    engine::Object::DestroyImmediate(master->gameObject());
    MakeTerrain();
    system->PreInit(true);
    EXPECT_TRUE(log.Contains("A BurrowixMaster is required in the scene."));
    // Init() after a failed PreInit() leaves the system uninitialised.
    system->Init(LoadType::Minimal_and_LoadVoxels);
    EXPECT_FALSE(system->IsInitialized());
}

TEST_F(BurrowixSystemTest, FoldersFollowGuidAndSubPath) {
    MakeTerrain();
    Start();
    EXPECT_EQ(system->PersistentRuntimePathData(), PersistentPath() + "/BurrowixData/terrain-a");
    EXPECT_EQ(system->StreamingAssetsPathData(), PackagedFolder());
    EXPECT_EQ(system->GetTransparencyMapRuntimePath(),
              PersistentFolder() + "/TransparencyMap.asset");
    EXPECT_EQ(system->GetPathVoxelFile({1, -2, 3}, true),
              PersistentFolder() + "/Chunk_1_-2_3.vox3");
    EXPECT_EQ(system->GetPathVoxelFile({1, -2, 3}, false), PackagedFolder() + "/Chunk_1_-2_3.vox3");
    EXPECT_EQ(system->GetPathVoxelMetadataFile({1, -2, 3}, true),
              PersistentFolder() + "/Chunk_1_-2_3.vom");
    // The sub path is read whenever a path is asked for, so a change needs no new Start(). It goes
    // between the data folder and the guid.
    system->persistenceSubPath = "slot2";
    EXPECT_EQ(system->PersistentRuntimePathData(),
              PersistentPath() + "/BurrowixData/slot2/terrain-a");

    // The folder is deleted whole on a new game: names that climb out are refused.
    engine::LogCapture log;
    for (const char* bad : {"..", "../other", "/tmp/x"}) {
        system->persistenceSubPath = bad;
        EXPECT_EQ(system->PersistentRuntimePathData(), "") << bad;
    }
    EXPECT_TRUE(log.Contains("must be plain relative folder names"));
    system->persistenceSubPath = "";
    // The guid is a folder name as well and is checked alike. With this value the path would
    // resolve to the parent of PersistentPath(), so the delete below must leave that folder
    // standing.
    system->guid = "../..";
    EXPECT_EQ(system->GetPathVoxelFile({0, 0, 0}, true), "");
    system->DeleteDataPersistedAtRuntime();
    EXPECT_TRUE(engine::Directory::Exists(PersistentPath()));
}

TEST_F(BurrowixSystemTest, PersistAndDelete) {
    MakeTerrain();
    Start(false);  // persistence off: generated chunks are not remembered
    Chunk* chunk = nullptr;
    system->GetOrCreateChunk({0, 0, 0}, chunk);
    EXPECT_TRUE(system->chunksToPersist.empty());
    ASSERT_TRUE(system->PersistAtRuntime());
    // Even with no chunk to save, persisting writes the transparency map.
    EXPECT_EQ(engine::Directory::GetFiles(PersistentFolder()),
              std::vector<std::string>{PersistentFolder() + "/TransparencyMap.asset"});

    engine::LogCapture log;
    system->DeleteDataPersistedAtRuntime();
    EXPECT_FALSE(engine::Directory::Exists(PersistentFolder()));
    system->DeleteDataPersistedAtRuntime();  // nothing left: no error
    EXPECT_EQ(log.ErrorCount(), 0);
    // Nothing of the deleted game stays in play either: the chunk made while playing
    // goes with its data.
    EXPECT_TRUE(system->chunks.empty());
}

// Each terrain has chunk columns 0 to 3, so -1 and 4 belong to a neighbour. Only the middle system
// is started; the others are found through their terrains.
TEST_F(BurrowixSystemTest, NeighboursByChunkPosition) {
    MakeTerrain(129, 128.0f, "middle");
    BurrowixSystem* middle = system;
    engine::Terrain* centre = terrain;
    Start();
    MakeTerrain(129, 128.0f, "below");
    BurrowixSystem* below = system;
    engine::Terrain* bottom = terrain;
    MakeTerrain(129, 128.0f, "below-left");
    BurrowixSystem* belowLeft = system;
    engine::Terrain* bottomLeft = terrain;
    // The order is left, top, right, bottom. Bottom lies towards negative z.
    centre->SetNeighbors(nullptr, nullptr, nullptr, bottom);
    bottom->SetNeighbors(bottomLeft, centre, nullptr, nullptr);

    EXPECT_EQ(middle->GetNeighborAt({2, 0, 3}), middle);
    EXPECT_EQ(middle->GetNeighborAt({2, 0, -1}), below);
    EXPECT_EQ(middle->GetNeighborAt({2, 0, 4}), nullptr);
    EXPECT_EQ(middle->GetNeighborAt({-1, 0, 2}), nullptr);
    // No left neighbour: the corner is reached through the one below.
    EXPECT_EQ(middle->GetNeighborAt({-1, 0, -1}), belowLeft);
    EXPECT_EQ(middle->GetNeighborAt({4, 0, -1}), nullptr);
    EXPECT_EQ(BurrowixSystem::GetBurrowixSystemOf(nullptr), nullptr);
    EXPECT_EQ(BurrowixSystem::GetBurrowixSystemOf(bottom), below);
}

// The feeder reads the terrain data directly, so no Start() is needed. At multiplier 2, column 5
// is sample 2.5: the mean of 10.08 and 10.09 in row 3, or 10.085.
TEST_F(BurrowixSystemTest, HeightFeederSplitsHeightmapSteps) {
    MakeTerrain();
    const TerrainHeightFeeder one(*data, 1), two(*data, 2);
    EXPECT_FLOAT_EQ(one.GetHeight(5, 7), HeightAt(5, 7));
    // Column 5 at multiplier 2 lies halfway between samples 2 and 3.
    EXPECT_FLOAT_EQ(two.GetHeight(5, 6), (HeightAt(2, 3) + HeightAt(3, 3)) / 2);
    EXPECT_FLOAT_EQ(two.GetHeight(5, 7),
                    (HeightAt(2, 3) + HeightAt(3, 3) + HeightAt(2, 4) + HeightAt(3, 4)) / 4);
    EXPECT_FLOAT_EQ(one.GetHeight(200, 0), HeightAt(128, 0));  // past the edge: the edge sample
    EXPECT_NEAR(one.GetVerticalNormal(10, 10),
                data->GetInterpolatedNormal(10.0f / 129, 10.0f / 129).y, 1e-6f);
}

TEST(ChunkTriggerBoundsTest, ExtendsWithinItsLimits) {
    // The first point opens a box one unit wide at the point, clamped to the limit: y 40 becomes
    // 32, with the maximum at 33.
    ChunkTriggerBounds b({1, 1, 1}, 32);
    EXPECT_TRUE(b.IsVirgin());
    b.ExtendIfNeeded({5, 40, 5});
    EXPECT_FALSE(b.IsVirgin());
    EXPECT_EQ(b.Min(), Vector3(5, 32, 5));
    EXPECT_EQ(b.Max(), Vector3(6, 33, 6));
    // Later points stretch the box just to themselves, so z ends at 8 and not 9, and x -3 is
    // clamped to 0.
    b.ExtendIfNeeded({-3, 10, 8});
    EXPECT_EQ(b.Min(), Vector3(0, 10, 5));
    EXPECT_EQ(b.Max(), Vector3(6, 33, 8));
    // With a y scale of 0.5 this constructor keeps the full 32 in y, while the longer one scales
    // it to 16.
    EXPECT_EQ(ChunkTriggerBounds({2, 0.5f, 2}, 32).maxMax, Vector3(64, 32, 64));
    EXPECT_EQ(ChunkTriggerBounds(true, {}, {}, {2, 0.5f, 2}, 32).maxMax, Vector3(64, 16, 64));
}

TEST_F(BurrowixSystemTest, SceneDataReachesTheSettings) {
    // The scene sets these fields by name: they must read and write through reflection.
    MakeTerrain();
    system->chunksInStreamingAssets = {{1, -2, 3}};
    system->persistenceSubPath = "slot";
    const nlohmann::json chunksJson =
        engine::Reflection::GetJson(*system, "chunksInStreamingAssets");
    // A second system receives the value, so the comparison shows that the JSON carries the whole
    // list, negative coordinates included.
    auto* other = engine::GameObject::Create("Copy")->AddComponent<BurrowixSystem>();
    std::string error;
    ASSERT_TRUE(engine::Reflection::SetJson(*other, "chunksInStreamingAssets", chunksJson, &error))
        << error;
    EXPECT_EQ(other->chunksInStreamingAssets, system->chunksInStreamingAssets);
    ASSERT_TRUE(engine::Reflection::SetText(*other, "guid", "terrain-b"));
    EXPECT_EQ(other->guid, "terrain-b");
    ASSERT_TRUE(engine::Reflection::SetText(*master, "resolutionMult", "2"));
    EXPECT_EQ(master->ResolutionMult(), 2);
    // Types are looked up by these exact strings, so renaming a registered type breaks the lookup.
    EXPECT_NE(engine::Reflection::Find("TerrainCutter20193"), nullptr);
    EXPECT_NE(engine::Reflection::Find("BurrowixMaster"), nullptr);
}
