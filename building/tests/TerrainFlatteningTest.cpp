#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "building/TerrainModificationCondition.h"
#include "building/tests/BuildingFixture.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

using namespace engine;

namespace {

constexpr int kFoundation = static_cast<int>(BuildingType::Foundation);
constexpr int kFree = 2;
constexpr float kGround = 0.05f;  // 5 m of the terrain's 100
constexpr int kDetailDensity = 5;

// A terrain at the origin, 200 × 100 × 200 m with 257 height samples a side, level at
// 5 m, two splat layers (the first everywhere) and two detail layers full of grass.
class TerrainFlatteningTest : public BuildingFixture {
protected:
    void MakeTerrain(int alphamapResolution = 256, int detailResolution = 1024) {
        data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(257);
        data->SetSize({200, 100, 200});
        data->SetHeights(0, 0, Array2D<float>(257, 257, kGround));
        data->SetAlphamapResolution(alphamapResolution);
        data->SetTerrainLayers({TerrainLayer{}, TerrainLayer{}});
        data->SetDetailResolution(detailResolution, 16);
        data->SetDetailPrototypes({DetailPrototype{}, DetailPrototype{}});
        for (int layer = 0; layer < 2; ++layer) {
            data->SetDetailLayer(0, 0, layer,
                                 Array2D<int>(detailResolution, detailResolution, kDetailDensity));
        }
        Terrain::CreateTerrainGameObject(data);
    }
    /// A placed part at `at` whose condition has these fields.
    BaseBuilding* PlacedPart(const Vector3& at, nlohmann::json fields) {
        nlohmann::json conditions = {
            {"name", "Conditions"},
            {"children",
             {{{"name", "Flatten"},
               {"components",
                {{{"type", "TerrainModificationCondition"}, {"fields", std::move(fields)}}}}}}}};
        GameObject* go = Spawn(Part("Hut", kFoundation, kFree, {conditions}), at);
        auto* part = go->GetComponent<BaseBuilding>();
        part->PlaceBuilding();
        return part;
    }
    static nlohmann::json Height(int scale = 15, bool paint = false) {
        return {{"modificationType", "FlattenHeight"},
                {"xScale", scale},
                {"zScale", scale},
                {"assignTextureOnFlattenArea", paint},
                {"flattenAreaTextureIndex", 1}};
    }
    static TerrainModificationCondition* ConditionOf(BaseBuilding* part) {
        return part->GetComponentInChildren<TerrainModificationCondition>();
    }
    float HeightAt(int x, int z) const { return data->GetHeights(x, z, 1, 1)(0, 0); }
    float PaintAt(int x, int z) const { return data->GetAlphamaps(x, z, 1, 1)(0, 0, 1); }
    int DetailAt(int x, int z, int layer) const {
        return data->GetDetailLayer(x, z, 1, 1, layer)(0, 0);
    }

    std::shared_ptr<TerrainData> data;
};

// A 1 × 1 part at (50, 10, 80): its foot 0.5 m lower is 9.5 m up, 0.095 of the height.
// The splat patch covers the height patch's span in splat texels, whether the splat
// grid is as fine as the height grid or twice as fine.
TEST_F(TerrainFlatteningTest, FlattensThePatchUnderThePartAndPaintsItsSplat) {
    struct Case {
        int alphamap;
        int xA, yA, texels;
    };
    for (const Case& c : {Case{256, 63, 101, 1}, Case{512, 126, 203, 2}}) {
        SCOPED_TRACE(c.alphamap);
        Clean();
        MakeTerrain(c.alphamap);
        nlohmann::json fields = Height(15, true);
        fields["flattenAreaTextureStrength"] = 1.5;  // used as 1
        TerrainModificationCondition* cond = ConditionOf(PlacedPart({50, 10, 80}, fields));
        EXPECT_NEAR(cond->normalizedPos.x, 0.2475f, 1e-6f);
        EXPECT_NEAR(cond->normalizedPos.y, 0.095f, 1e-6f);
        EXPECT_NEAR(cond->normalizedPos.z, 0.3975f, 1e-6f);
        EXPECT_EQ(cond->xBase, 63);
        EXPECT_EQ(cond->zBase, 102);
        ASSERT_EQ(cond->savedDetailData.size(), 1u);
        const TerrainModificationData& r = cond->savedDetailData[0];
        EXPECT_EQ(r.xScale_Height * r.zScale_Height, 1);
        EXPECT_EQ(r.xIndex_Alpha, c.xA);
        EXPECT_EQ(r.yIndex_Alpha, c.yA);
        EXPECT_EQ(r.xScale_Alpha, c.texels);
        EXPECT_EQ(r.zScale_Alpha, c.texels);

        EXPECT_NEAR(HeightAt(63, 102), 0.095f, 1e-6f);
        EXPECT_EQ(HeightAt(64, 102), kGround);
        for (int i = 0; i < c.texels * c.texels; ++i) {
            const int x = c.xA + i % c.texels, z = c.yA + i / c.texels;
            EXPECT_EQ(PaintAt(x, z), 1.0f) << x << "," << z;
            EXPECT_EQ(data->GetAlphamaps(x, z, 1, 1)(0, 0, 0), 0.0f);
        }
        EXPECT_EQ(PaintAt(c.xA + c.texels, c.yA), 0.0f);
        // The collider stands on the new level.
        RaycastHit hit;
        ASSERT_TRUE(
            Physics::Raycast({63 * 200.0f / 256, 50, 102 * 200.0f / 256}, Vector3::down, hit, 100));
        EXPECT_NEAR(hit.point.y, 9.5f, 1e-3f);

        // Detaching puts heights and splat back.
        cond->rootBuilding->DestroyBuilding();
        EXPECT_EQ(HeightAt(63, 102), kGround);
        EXPECT_EQ(PaintAt(c.xA, c.yA), 0.0f);
    }
}

// Details mode: on a fine detail grid the patch grows by resolution / 600 samples.
TEST_F(TerrainFlatteningTest, ClearsEveryDetailLayerInThePatchUntilThePartGoes) {
    struct Case {
        int resolution;
        int xBase, zBase, size;
    };
    for (const Case& c : {Case{2048, 506, 814, 4}, Case{1024, 253, 407, 1}}) {
        SCOPED_TRACE(c.resolution);
        Clean();
        MakeTerrain(256, c.resolution);
        BaseBuilding* part = PlacedPart({50, 10, 80}, {{"modificationType", "ClearDetails"}});
        TerrainModificationCondition* cond = ConditionOf(part);
        EXPECT_EQ(cond->xBase, c.xBase);
        EXPECT_EQ(cond->zBase, c.zBase);
        EXPECT_EQ(cond->detailIndex, 2);
        EXPECT_EQ(cond->savedDetailData.size(), 2u);
        for (int layer = 0; layer < 2; ++layer) {
            const Array2D<int> patch =
                data->GetDetailLayer(c.xBase, c.zBase, c.size, c.size, layer);
            EXPECT_EQ(patch, Array2D<int>(c.size, c.size, 0)) << layer;
            EXPECT_EQ(DetailAt(c.xBase + c.size, c.zBase, layer), kDetailDensity);
            EXPECT_EQ(DetailAt(c.xBase, c.zBase - 1, layer), kDetailDensity);
        }
        EXPECT_EQ(HeightAt(63, 102), kGround);  // heights are left alone

        part->DestroyBuilding();
        for (int layer = 0; layer < 2; ++layer)
            EXPECT_EQ(DetailAt(c.xBase, c.zBase, layer), kDetailDensity) << layer;
    }
}

// Two parts flatten overlapping patches to different levels. Taking the first away
// gives back only what no standing part covers; the second keeps its level, and its
// paint, over the shared samples. Taking the second away then gives everything back.
TEST_F(TerrainFlatteningTest, DetachingAPartKeepsThePatchesOfPartsStillStanding) {
    MakeTerrain();
    // Scale factor 600: 2 × 2 samples each, at x 63..64 and 64..65.
    BaseBuilding* first = PlacedPart({50, 10, 80}, Height(600, true));
    BaseBuilding* second = PlacedPart({50.8f, 12, 80}, Height(600, true));
    ASSERT_EQ(ConditionOf(first)->xBase, 63);
    ASSERT_EQ(ConditionOf(second)->xBase, 64);
    const float secondLevel = ConditionOf(second)->normalizedPos.y;
    EXPECT_NEAR(HeightAt(63, 102), 0.095f, 1e-6f);
    EXPECT_NEAR(HeightAt(64, 102), secondLevel, 1e-6f);

    first->DestroyBuilding();
    EXPECT_EQ(HeightAt(63, 102), kGround);
    EXPECT_NEAR(HeightAt(64, 102), secondLevel, 1e-6f);
    EXPECT_NEAR(HeightAt(65, 103), secondLevel, 1e-6f);
    EXPECT_EQ(PaintAt(63, 101), 0.0f);
    EXPECT_EQ(PaintAt(64, 101), 1.0f);

    second->DestroyBuilding();
    for (int x = 63; x <= 65; ++x) {
        EXPECT_EQ(HeightAt(x, 102), kGround) << x;
        EXPECT_EQ(PaintAt(x, 101), 0.0f) << x;
    }
}

// A big part at the terrain's far corner changes the samples up to the edge and no
// further; its records hold only what lies on the grid, and detaching restores it.
TEST_F(TerrainFlatteningTest, APatchAtTheTerrainsEdgeIsCutToTheGrid) {
    MakeTerrain();
    TerrainModificationCondition* cond =
        ConditionOf(PlacedPart({195, 10, 195}, Height(6000, true)));
    ASSERT_EQ(cond->savedDetailData.size(), 1u);
    const TerrainModificationData& r = cond->savedDetailData[0];
    EXPECT_EQ(r.xIndex_Height, 249);
    EXPECT_EQ(r.xIndex_Height + r.xScale_Height, 257);
    EXPECT_EQ(r.yIndex_Height + r.zScale_Height, 257);
    EXPECT_EQ(r.heights.width(), r.xScale_Height);
    EXPECT_EQ(r.xIndex_Alpha + r.xScale_Alpha, 256);
    EXPECT_EQ(r.maps.columns(), r.xScale_Alpha);
    EXPECT_NEAR(HeightAt(256, 256), 0.095f, 1e-6f);
    EXPECT_EQ(HeightAt(r.xIndex_Height - 1, 256), kGround);

    cond->rootBuilding->DestroyBuilding();
    EXPECT_EQ(HeightAt(256, 256), kGround);
    EXPECT_EQ(PaintAt(255, 255), 0.0f);
}

TEST_F(TerrainFlatteningTest, WithoutATerrainBelowNothingChanges) {
    MakeTerrain();
    const Array2D<float> before = data->heights();
    BaseBuilding* part = PlacedPart({50, 150, 80}, Height());  // more than 100 m up
    EXPECT_FALSE(ConditionOf(part)->terrain);
    EXPECT_TRUE(ConditionOf(part)->savedDetailData.empty());
    part->DestroyBuilding();
    EXPECT_EQ(data->heights(), before);
}

TEST_F(TerrainFlatteningTest, TheRestoreAllOperationPutsBackEveryTerrainOnce) {
    MakeTerrain();
    PlacedPart({50, 10, 80}, Height(15, true));
    PlacedPart({100, 20, 100}, {{"modificationType", "ClearDetails"}});
    TerrainModificationCondition::RevertModifications();
    EXPECT_EQ(HeightAt(63, 102), kGround);
    EXPECT_EQ(PaintAt(63, 101), 0.0f);
    EXPECT_EQ(DetailAt(509, 509, 0), kDetailDensity);

    PlacedPart({50, 10, 80}, Height());
    TerrainModificationCondition::RevertModifications();  // runs once per game
    EXPECT_NEAR(HeightAt(63, 102), 0.095f, 1e-6f);
}

}  // namespace
