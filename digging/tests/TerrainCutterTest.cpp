/*
 * Checks how per-column hole counts become hole cells of the terrain. Cut queues the cells of one
 * chunk, Apply(true) asks for them to be written, and the next frame step writes them to the
 * terrain data in one go. UnCut and saving do not wait for that step. The tests start through
 * StartCutter, which also counts the hole notifications the terrain sends, so they can tell one
 * write from several.
 */
#include <gtest/gtest.h>

#include <vector>

#include "digging/TerrainCutter.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/io/File.h"

using namespace Burrowix;
using digging_test::DiggingFixture;
using engine::File;

class TerrainCutterTest : public DiggingFixture {
protected:
    // The terrain is as wide as it has cells, so a hole cell spans one world unit. The multiplier
    // goes into the master before the terrain and system are set up, and the count returns to zero
    // after the first step so that start-up writes are not counted.
    TerrainCutter20193& StartCutter(int resolution = 129, int resolutionMult = 1) {
        master->resolutionMult = resolutionMult;
        MakeTerrain(resolution, static_cast<float>(resolution - 1));
        data->changed.Add([this](const engine::TerrainChange& change) {
            if (change.kind == engine::TerrainChangeKind::Holes) ++holeChanges;
        });
        Start();
        engine::Runtime::Get().Step(1.0f / 60);  // the start-up apply
        holeChanges = 0;
        // The cast is unchecked, so it relies on the system having created this cutter type.
        return static_cast<TerrainCutter20193&>(*system->cutter);
    }

    /// Hole counts of one chunk (32 × 32 cell columns) with the given cells counted.
    static std::vector<int32_t> Counts(std::initializer_list<std::pair<int, int>> xz) {
        // Laid out z by z with x fastest: cell (3, 5) lands at 5 * 32 + 3 = 163.
        std::vector<int32_t> counts(32 * 32, 0);
        for (const auto& [x, z] : xz)
            counts[static_cast<size_t>(z) * 32 + x] = 2;
        return counts;
    }

    // The chunk's first voxel, 32 voxels per chunk: chunk (1, 0, 2) starts at (32, 0, 64).
    static Vector3i VoxelOf(const Vector3i& chunk) { return chunk * 32; }

    int holeChanges = 0;
};

TEST_F(TerrainCutterTest, CutsOpenOnTheNextFrameStep) {
    TerrainCutter20193& cutter = StartCutter();
    EXPECT_EQ(cutter.sizeOfMeshHoles, 32);
    const Vector3i chunk{1, 0, 2};
    cutter.Cut(Counts({{3, 5}, {31, 31}}), VoxelOf(chunk), chunk);
    cutter.Apply(true);
    EXPECT_FALSE(data->IsHole(32 + 3, 64 + 5));  // waits for the frame step

    engine::Runtime::Get().Step(1.0f / 60);
    EXPECT_TRUE(data->IsHole(32 + 3, 64 + 5));
    EXPECT_TRUE(data->IsHole(63, 95));
    EXPECT_FALSE(data->IsHole(32 + 5, 64 + 3));  // x and z not swapped
    EXPECT_FALSE(data->IsHole(32 + 4, 64 + 5));
    // Two cells were cut, yet the terrain reported a single change.
    EXPECT_EQ(holeChanges, 1);

    // A later cut never restores a cell.
    cutter.Cut(Counts({{0, 0}}), VoxelOf(chunk), chunk);
    cutter.Apply(true);
    engine::Runtime::Get().Step(1.0f / 60);
    EXPECT_TRUE(data->IsHole(32 + 3, 64 + 5));
    EXPECT_TRUE(data->IsHole(32, 64));
}

TEST_F(TerrainCutterTest, ChunksOfOneColumnShareTheirGridAndOneApplyWritesAll) {
    TerrainCutter20193& cutter = StartCutter();
    cutter.Cut(Counts({{1, 1}}), VoxelOf({0, 0, 0}), {0, 0, 0});
    cutter.Cut(Counts({{2, 2}}), VoxelOf({0, -1, 0}), {0, -1, 0});
    cutter.Cut(Counts({{4, 4}}), VoxelOf({1, 0, 0}), {1, 0, 0});
    // Chunks (0, 0, 0) and (0, -1, 0) differ only in height and so use one grid; (1, 0, 0) needs
    // its own. The queue still gets an entry for each of the three cuts.
    EXPECT_EQ(cutter.holesPerChunk.size(), 2u);
    ASSERT_EQ(cutter.delayedHolesToApply.size(), 3u);
    EXPECT_EQ(cutter.delayedHolesToApply[0].Holes, cutter.delayedHolesToApply[1].Holes);
    for (int i = 0; i < 3; ++i)
        cutter.Apply(true);
    engine::Runtime::Get().Step(1.0f / 60);
    EXPECT_TRUE(data->IsHole(1, 1));
    EXPECT_TRUE(data->IsHole(2, 2));
    EXPECT_TRUE(data->IsHole(36, 4));
    EXPECT_EQ(holeChanges, 1);  // one sync for the whole apply
    // The step empties the queue, which is why the following step has nothing to write and sends
    // no further notification.
    EXPECT_TRUE(cutter.delayedHolesToApply.empty());
    engine::Runtime::Get().Step(1.0f / 60);
    EXPECT_EQ(holeChanges, 1);
}

TEST_F(TerrainCutterTest, UnCutRestoresCountedCellsAtOnce) {
    TerrainCutter20193& cutter = StartCutter();
    cutter.Cut(Counts({{1, 1}, {2, 1}, {3, 1}}), VoxelOf({0, 0, 0}), {0, 0, 0});
    engine::Runtime::Get().Step(1.0f / 60);  // no apply asked: nothing yet
    EXPECT_FALSE(data->IsHole(1, 1));
    cutter.Apply(true);
    engine::Runtime::Get().Step(1.0f / 60);
    ASSERT_TRUE(data->IsHole(2, 1));

    // Here a non-zero count means the opposite of what it means in Cut: the cell is closed. No
    // Apply or frame step follows before the check.
    cutter.UnCut(Counts({{2, 1}}), VoxelOf({0, 0, 0}), {0, 0, 0});
    EXPECT_FALSE(data->IsHole(2, 1));  // written at once
    EXPECT_TRUE(data->IsHole(1, 1));   // cells outside the counts stay holes
    EXPECT_TRUE(data->IsHole(3, 1));
}

TEST_F(TerrainCutterTest, AHoleCellCoversItsVoxelColumnsAtHigherResolution) {
    TerrainCutter20193& cutter = StartCutter(129, 2);
    // With two voxels per hole cell, the chunk's 32 voxel columns cover 16 cells.
    EXPECT_EQ(cutter.sizeOfMeshHoles, 16);
    EXPECT_EQ(cutter.voxResolution, 2);
    // One count among the four voxel columns (6..7, 10..11) of hole cell (3, 5).
    const Vector3i chunk{1, 0, 1};
    // Voxel column (7, 10) halves to cell (3, 5), and chunk (1, 0, 1) starts at cell (16, 16), so
    // the hole belongs at (19, 21).
    cutter.Cut(Counts({{7, 10}}), VoxelOf(chunk), chunk);
    cutter.Apply(true);
    engine::Runtime::Get().Step(1.0f / 60);
    EXPECT_TRUE(data->IsHole(16 + 3, 16 + 5));
    EXPECT_FALSE(data->IsHole(16 + 3, 16 + 4));
    EXPECT_FALSE(data->IsHole(16 + 4, 16 + 5));
}

TEST_F(TerrainCutterTest, SavingWritesQueuedCutsToo) {
    TerrainCutter20193& cutter = StartCutter(513);
    // Cut, then save at once, before any frame step.
    cutter.Cut(Counts({{3, 7}}), VoxelOf({0, 0, 0}), {0, 0, 0});
    cutter.Apply(true);
    ASSERT_TRUE(system->PersistAtRuntime());
    const auto bytes = File::ReadAllBytes(PersistentFolder() + "/TransparencyMap.asset");
    ASSERT_TRUE(bytes);
    // 513 samples make 512 cells per side, and 512 * 512 = 262144 bytes at one byte a cell.
    EXPECT_EQ(bytes->size(), 262144u);
    EXPECT_EQ((*bytes)[3 * 512 + 7], 0);  // column 3, row 7
    EXPECT_EQ((*bytes)[7 * 512 + 3], 1);
    EXPECT_EQ(std::count(bytes->begin(), bytes->end(), 0), 1);
    EXPECT_TRUE(data->IsHole(3, 7));
}

TEST_F(TerrainCutterTest, TheHoleMapComesBackWithTheSystem) {
    TerrainCutter20193& cutter = StartCutter();
    // There is no Apply before the save, so the save itself must pick up the queued cut. The chunk
    // starts at cell (64, 32), which puts the hole at (74, 52).
    cutter.Cut(Counts({{10, 20}}), VoxelOf({2, 0, 1}), {2, 0, 1});
    ASSERT_TRUE(system->PersistAtRuntime());

    // Fills the terrain with surface, so a hole seen after the reload can only have come from the
    // file.
    data->SetHoles(0, 0, engine::Array2D<bool>(128, 128, true));
    system->Reload(LoadType::Minimal_and_LoadVoxels);
    EXPECT_TRUE(data->IsHole(74, 52));
    EXPECT_FALSE(data->IsHole(52, 74));
}

TEST_F(TerrainCutterTest, AHoleMapOfTheWrongSizeChangesNothing) {
    StartCutter();
    const std::string path = PersistentFolder() + "/TransparencyMap.asset";
    // One byte short and all zeros: had it been applied, cell (0, 0) would have become a hole.
    std::vector<uint8_t> bytes(128 * 128 - 1, 0);
    ASSERT_TRUE(File::WriteAllBytes(path, bytes));
    engine::LogCapture log;
    system->Reload(LoadType::Minimal_and_LoadVoxels);
    EXPECT_TRUE(log.Contains("has 16383 bytes instead of 16384"));
    EXPECT_FALSE(data->IsHole(0, 0));
    // A hole map that does not exist counts as success, unlike one of the wrong size.
    EXPECT_TRUE(system->cutter->LoadFrom(PersistentFolder() + "/missing.asset"));
}
