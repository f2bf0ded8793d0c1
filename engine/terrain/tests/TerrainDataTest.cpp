/*
 * Tests the terrain data object on its own, then the terrain component that reads it. The data
 * tests write small windows into the grids and read them back, with positions and shapes chosen so
 * that swapped x and z axes would show. A listener on the change event separates edits announced
 * at once from those held until a sync, and captured log errors show which calls were refused. The
 * component tests cover world-space height sampling, the list of active terrains and neighbour
 * links.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

using namespace engine;

namespace {

// By default one sample step is one world unit and a normalised height of 1 is 10 units, so
// expected heights are the stored values times 10. Setting the resolution also leaves the heights
// at 0.
std::shared_ptr<TerrainData> MakeData(int resolution = 33, Vector3 size = {32, 10, 32}) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(resolution);
    data->SetSize(size);
    return data;
}

// Keeps the announced changes in order. The listener captures this, so a recorder must stay where
// it was built for as long as the data may raise changes.
struct Recorder {
    std::vector<TerrainChange> changes;
    explicit Recorder(TerrainData& d) {
        d.changed.Add([this](const TerrainChange& c) { changes.push_back(c); });
    }
};

}  // namespace

TEST(TerrainDataTest, HeightWindowsAreRowsOfZAndColumnsOfX) {
    auto data = MakeData();
    // Two rows (z = 5, 6) of four columns (x = 3..6), every value distinct.
    Array2D<float> window(2, 4);
    // Values run from 0.05 to 0.4 in steps of 0.05, all within 0..1, so clamping leaves them alone
    // and a misplaced cell cannot match by chance.
    for (int z = 0; z < 2; ++z) {
        for (int x = 0; x < 4; ++x)
            window[z][x] = 0.1f * static_cast<float>(z * 4 + x + 1) / 2.0f;
    }
    data->SetHeights(3, 5, window);

    for (int z = 0; z < 2; ++z) {
        for (int x = 0; x < 4; ++x)
            EXPECT_FLOAT_EQ(data->GetHeight(3 + x, 5 + z), window[z][x] * 10.0f)
                << "sample x=" << 3 + x << " z=" << 5 + z;
    }
    EXPECT_EQ(data->GetHeight(5, 3), 0.0f);  // the transposed cell stays untouched

    Array2D<float> back = data->GetHeights(3, 5, 4, 2);
    EXPECT_EQ(back.rows(), 2);
    EXPECT_EQ(back.columns(), 4);
    EXPECT_TRUE(back == window);

    // Starts one column left of the written window: index 0 is the untouched sample x = 2 and
    // index 1 is x = 3, the first one written.
    Array2D<float> wider = data->GetHeights(2, 5, 6, 1);
    EXPECT_EQ(wider[0][0], 0.0f);
    EXPECT_FLOAT_EQ(wider[0][1], window[0][0]);
}

TEST(TerrainDataTest, HeightsAreCleanedAndWindowsClippedAtTheEdges) {
    auto data = MakeData();
    Array2D<float> odd(1, 3);
    // One value above the range, one below and one NaN: they are stored as 1, 0 and 0, which read
    // as 10, 0 and 0 units.
    odd[0][0] = 1.5f;
    odd[0][1] = -0.5f;
    odd[0][2] = std::numeric_limits<float>::quiet_NaN();
    data->SetHeights(0, 0, odd);
    EXPECT_FLOAT_EQ(data->GetHeight(0, 0), 10.0f);
    EXPECT_FLOAT_EQ(data->GetHeight(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(data->GetHeight(2, 0), 0.0f);

    // A window hanging over the far corner writes only the cell inside the grid.
    Array2D<float> corner(2, 2, 0.5f);
    Recorder rec(*data);
    // The last sample index is 32, so of the window's columns and rows 32 and 33 only sample (32,
    // 32) exists. The announced region is the clipped 1 by 1, not the 2 by 2 asked for.
    data->SetHeights(32, 32, corner);
    EXPECT_FLOAT_EQ(data->GetHeight(32, 32), 5.0f);
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].region.width, 1);
    EXPECT_EQ(rec.changes[0].region.height, 1);

    // Reads past the edge keep the requested shape, repeating the edge sample.
    Array2D<float> read = data->GetHeights(31, 31, 3, 3);
    // The window covers samples 31..33, so [1][1] is the real corner (32, 32) and [2][2] lies
    // outside and repeats it.
    ASSERT_EQ(read.rows(), 3);
    EXPECT_FLOAT_EQ(read[2][2], 0.5f);
    EXPECT_FLOAT_EQ(read[1][1], 0.5f);

    // Entirely outside: nothing written, nobody told.
    data->SetHeights(-10, -10, corner);
    EXPECT_EQ(rec.changes.size(), 1u);
    // Out-of-grid sample look-ups take the nearest edge sample.
    EXPECT_FLOAT_EQ(data->GetHeight(40, 40), 5.0f);
}

TEST(TerrainDataTest, DelayedHeightsAreReadAtOnceButAnnouncedAtTheSync) {
    auto data = MakeData();
    Recorder rec(*data);
    // The two delayed windows do not touch, yet a single sync reports one region enclosing both: x
    // 2..11 gives width 10, and z 1..3 gives height 3.
    data->SetHeightsDelayLOD(2, 3, Array2D<float>(1, 1, 0.25f));
    data->SetHeightsDelayLOD(10, 1, Array2D<float>(2, 2, 0.75f));
    EXPECT_FLOAT_EQ(data->GetHeight(2, 3), 2.5f);
    EXPECT_TRUE(rec.changes.empty());

    data->SyncHeightmap();
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].kind, TerrainChangeKind::Heightmap);
    TerrainRegion r = rec.changes[0].region;
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 3);

    data->SyncHeightmap();  // nothing pending: nothing announced
    EXPECT_EQ(rec.changes.size(), 1u);
}

TEST(TerrainDataTest, HoleWindowsAndDelayedHoleUpdates) {
    auto data = MakeData();
    EXPECT_EQ(data->holesResolution(), 32);
    Array2D<bool> holes(1, 2, false);  // row z = 7, columns x = 4, 5
    Recorder rec(*data);
    // In a hole window false means a hole, so this opens two cells. IsHole sees them at once,
    // while listeners wait for the sync.
    data->SetHolesDelayLOD(4, 7, holes);
    EXPECT_TRUE(data->IsHole(4, 7));
    EXPECT_TRUE(data->IsHole(5, 7));
    EXPECT_FALSE(data->IsHole(7, 4));
    EXPECT_FALSE(data->IsHole(4, 8));
    EXPECT_TRUE(rec.changes.empty());

    data->SyncTexture(TerrainData::HolesTextureName);
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].kind, TerrainChangeKind::Holes);

    // Covers x 3..6 and z 7..8, so [0][1] and [0][2] are the holes at x 4 and 5, while [1][1] is
    // the solid cell (4, 8).
    Array2D<bool> window = data->GetHoles(3, 7, 4, 2);
    EXPECT_TRUE(window[0][0]);
    EXPECT_FALSE(window[0][1]);
    EXPECT_FALSE(window[0][2]);
    EXPECT_TRUE(window[1][1]);

    data->SetHoles(4, 7, Array2D<bool>(1, 2, true));
    EXPECT_FALSE(data->IsHole(4, 7));
    // The immediate write announces itself, adding a second change without a sync.
    EXPECT_EQ(rec.changes.size(), 2u);

    LogCapture log;
    // An unknown texture name is logged as one error.
    data->SyncTexture("bogus");
    EXPECT_EQ(log.ErrorCount(), 1);
}

TEST(TerrainDataTest, InterpolatedHeightAndNormalOnASlope) {
    auto data = MakeData(33, {32, 32, 32});
    // Height rises one unit per unit of x: a 45 degree slope.
    Array2D<float> heights(33, 33);
    for (int z = 0; z < 33; ++z) {
        for (int x = 0; x < 33; ++x)
            heights[z][x] = static_cast<float>(x) / 32.0f;
    }
    data->SetHeights(0, 0, heights);
    EXPECT_NEAR(data->GetInterpolatedHeight(0.5f, 0.25f), 16.0f, 1e-4f);
    // u = 10.5 / 32 lies halfway between samples 10 and 11, so the interpolated height is 10.5.
    // The slope does not vary with z, so v has no effect.
    EXPECT_NEAR(data->GetInterpolatedHeight(10.5f / 32.0f, 0.9f), 10.5f, 1e-4f);
    // A place from broken data reads the near edge, never outside the grid.
    EXPECT_NEAR(data->GetInterpolatedHeight(std::nanf(""), 0.5f), 0.0f, 1e-4f);
    // Infinity clamps to the last sample, at height 32, and NaN in v counts as 0.
    EXPECT_NEAR(data->GetInterpolatedHeight(INFINITY, std::nanf("")), 32.0f, 1e-4f);
    Vector3 n = data->GetInterpolatedNormal(0.5f, 0.5f);
    // The surface y = x has the normal (-1, 1, 0) scaled to unit length, so it leans against the
    // climb, 45 degrees from vertical.
    EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(n.z, 0.0f, 1e-4f);
    EXPECT_NEAR(data->GetSteepness(0.5f, 0.5f), 45.0f, 1e-2f);
    EXPECT_NEAR(data->bounds().max().y, 32.0f, 1e-4f);
}

TEST(TerrainDataTest, AlphamapsRoundTripPerLayer) {
    auto data = MakeData();
    data->SetAlphamapResolution(16);
    data->SetTerrainLayers({TerrainLayer{"grass"}, TerrainLayer{"rock"}});
    EXPECT_EQ(data->alphamapLayers(), 2);
    // The terrain had no layers before, so the first one starts at full weight.
    EXPECT_FLOAT_EQ(data->GetAlphamaps(0, 0, 1, 1)(0, 0, 0), 1.0f);

    Array3D<float> maps(1, 2, 2);  // row z = 4, columns x = 6, 7
    maps(0, 0, 0) = 0.0f;
    maps(0, 0, 1) = 1.0f;
    maps(0, 1, 0) = 0.3f;
    maps(0, 1, 1) = 0.7f;
    data->SetAlphamaps(6, 4, maps);
    Array3D<float> back = data->GetAlphamaps(6, 4, 2, 1);
    EXPECT_TRUE(back == maps);
    // Texel (4, 6) is the written (6, 4) with its axes swapped; it must still hold the second
    // layer's starting weight of 0.
    EXPECT_FLOAT_EQ(data->GetAlphamaps(4, 6, 1, 1)(0, 0, 1), 0.0f);

    LogCapture log;
    // Three layers against the terrain's two is a mismatch, logged as one error.
    data->SetAlphamaps(0, 0, Array3D<float>(1, 1, 3, 1.0f));
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_FLOAT_EQ(data->GetAlphamaps(0, 0, 1, 1)(0, 0, 0), 1.0f);
}

TEST(TerrainDataTest, DetailLayersRoundTripAndRejectUnknownLayers) {
    auto data = MakeData();
    data->SetDetailResolution(64, 8);
    data->SetDetailPrototypes({DetailPrototype{}, DetailPrototype{}});
    // Two rows by one column: the cells x = 9 at z = 4 and 5. The negative density is stored as 0.
    Array2D<int> patch(2, 1);
    patch[0][0] = 3;
    patch[1][0] = -2;
    data->SetDetailLayer(9, 4, 1, patch);
    Array2D<int> back = data->GetDetailLayer(9, 4, 1, 2, 1);
    EXPECT_EQ(back[0][0], 3);
    EXPECT_EQ(back[1][0], 0);
    // Painting layer 1 must leave layer 0 empty at the same cell.
    EXPECT_EQ(data->GetDetailLayer(9, 4, 1, 1, 0)[0][0], 0);

    LogCapture log;
    // With two layers the valid indices are 0 and 1, so 2 is just past the end and -1 just before
    // the start. The read and the write log one error each.
    EXPECT_TRUE(data->GetDetailLayer(0, 0, 1, 1, 2).empty());
    data->SetDetailLayer(0, 0, -1, patch);
    EXPECT_EQ(log.ErrorCount(), 2);
}

TEST(TerrainDataTest, TreesBySnapshotAndByIndex) {
    auto data = MakeData(33, {32, 10, 32});
    data->SetHeights(0, 0, Array2D<float>(33, 33, 0.5f));
    data->SetTreePrototypes({TreePrototype{"Trees/Oak"}, TreePrototype{"Trees/Pine"}});

    TreeInstance a;
    a.position = {0.25f, 0.0f, 0.75f};
    a.prototypeIndex = 1;
    TreeInstance b = a;
    b.position = {0.5f, 0.9f, 0.5f};
    // Snapping replaces the second tree's y of 0.9 with the ground height under it. Tree positions
    // are normalised, so the result is 0.5 and not 5 units.
    data->SetTreeInstances({a, b}, true);
    ASSERT_EQ(data->treeInstanceCount(), 2);
    EXPECT_FLOAT_EQ(data->GetTreeInstance(1).position.y, 0.5f);

    b.widthScale = 2.0f;
    data->SetTreeInstance(1, b);
    EXPECT_FLOAT_EQ(data->treeInstances()[1].widthScale, 2.0f);

    LogCapture log;
    TreeInstance bad = a;
    bad.prototypeIndex = 5;
    // The first tree is valid, but one unknown prototype index refuses the whole list, so the
    // earlier trees and the width of 2 remain.
    data->SetTreeInstances({a, bad}, false);
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_EQ(data->treeInstanceCount(), 2);  // the whole list was refused
    EXPECT_FLOAT_EQ(data->GetTreeInstance(1).widthScale, 2.0f);

    // Both trees use prototype 1, which a list of one no longer holds, so both are removed.
    data->SetTreePrototypes({TreePrototype{"Trees/Oak"}});  // prototype 1 is gone
    EXPECT_EQ(data->treeInstanceCount(), 0);
}

TEST(TerrainDataTest, CopyIsDeep) {
    auto data = MakeData();
    data->SetHeights(1, 1, Array2D<float>(1, 1, 0.5f));
    data->SetHoles(2, 2, Array2D<bool>(1, 1, false));
    auto copy = data->Copy();
    // Edits the source after copying; a grid shared with the copy would show these values there
    // too.
    data->SetHeights(1, 1, Array2D<float>(1, 1, 0.0f));
    data->SetHoles(2, 2, Array2D<bool>(1, 1, true));
    EXPECT_FLOAT_EQ(copy->GetHeight(1, 1), 5.0f);
    EXPECT_TRUE(copy->IsHole(2, 2));
    EXPECT_EQ(copy->changed.count(), 0u);
}

TEST(TerrainDataTest, ResolutionsAreRoundedAndClamped) {
    struct Case {
        // 10 and 9000 are clamped to the limits, 33 and 513 already have the form 2^n + 1, and 34
        // goes up to the next one, 65. The hole map has one cell fewer per edge than there are
        // samples.
        int asked, expected;
    } cases[] = {{10, 33}, {33, 33}, {34, 65}, {513, 513}, {9000, 4097}};
    for (const auto& c : cases) {
        TerrainData data;
        data.SetHeightmapResolution(c.asked);
        EXPECT_EQ(data.heightmapResolution(), c.expected) << c.asked;
        EXPECT_EQ(data.heights().rows(), c.expected);
        EXPECT_EQ(data.holeMap().rows(), c.expected - 1);
    }
}

class TerrainTest : public ::testing::Test {};

TEST_F(TerrainTest, SampleHeightIsRelativeToTheTerrainPosition) {
    GameObject* go = GameObject::Create("Terrain");
    go->transform()->SetPosition({100, 5, -50});
    Terrain* t = go->AddComponent<Terrain>();
    auto data = MakeData(33, {32, 10, 32});
    Array2D<float> ramp(33, 33);
    for (int z = 0; z < 33; ++z) {
        for (int x = 0; x < 33; ++x)
            ramp[z][x] = static_cast<float>(z) / 32.0f;
    }
    data->SetHeights(0, 0, ramp);
    t->SetTerrainData(data);
    // World z -42 is 8 units into the terrain, so the height is 8 / 32 * 10 = 2.5. It is measured
    // from the terrain's origin: the position's y of 5 is not added.
    EXPECT_NEAR(t->SampleHeight({110, 0, -50 + 8}), 2.5f, 1e-4f);
    EXPECT_NEAR(t->SampleHeight({110, 0, -50 + 40}), 10.0f, 1e-4f);  // off the far edge
    EXPECT_NEAR(t->SampleHeight({110, 0, std::nanf("")}), 0.0f, 1e-4f);
    EXPECT_EQ(t->GetPosition(), Vector3(100, 5, -50));
}

TEST_F(TerrainTest, ActiveTerrainsAndNeighbours) {
    Terrain* a = GameObject::Create("A")->AddComponent<Terrain>();
    Terrain* b = GameObject::Create("B")->AddComponent<Terrain>();
    EXPECT_EQ(Terrain::activeTerrain(), a);
    // The count of two relies on no other terrain being active when this test starts.
    EXPECT_EQ(Terrain::activeTerrains().size(), 2u);
    a->SetNeighbors(nullptr, nullptr, b, nullptr);
    EXPECT_EQ(a->rightNeighbor(), b);

    a->gameObject()->SetActive(false);
    EXPECT_EQ(Terrain::activeTerrain(), b);
    // With the first terrain inactive and the second destroyed, no active one is left. The first
    // still exists, so its neighbour link can still be read.
    Object::DestroyImmediate(b->gameObject());
    EXPECT_EQ(Terrain::activeTerrain(), nullptr);
    EXPECT_EQ(a->rightNeighbor(), nullptr);  // the handle reads null once b is gone
}
