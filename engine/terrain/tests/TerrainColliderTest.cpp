/*
 * Checks that a terrain's collider follows changes to its height and hole data, by casting rays
 * straight down and comparing the hit heights. The tests edit the shared data object directly, so
 * a changed result shows that the edit reached the collider. Delayed edits must leave the rays'
 * results alone until the matching sync call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

using namespace engine;

namespace {

class TerrainColliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(33);
        // With 33 samples over 32 units, one sample step is one world unit, so local x and z
        // double as sample indices; height 0.5 stands at 5 units.
        data->SetSize({32, 10, 32});
        data->SetHeights(0, 0, Array2D<float>(33, 33, 0.5f));
        go = Terrain::CreateTerrainGameObject(data);
        go->transform()->SetPosition({100, 0, -50});
    }

    /// Height of the first thing straight below (x, z) of the terrain's own space, or
    /// NaN when the ray goes through.
    float HitBelow(float x, float z) {
        RaycastHit hit;
        // Adds the terrain's position to the local point and starts at y 50, above the tallest
        // size used here (20).
        if (!Physics::Raycast({100 + x, 50, -50 + z}, Vector3::down, hit)) return NAN;
        return hit.point.y;
    }

    std::shared_ptr<TerrainData> data;
    GameObject* go = nullptr;
};

TEST_F(TerrainColliderTest, RaysPassThroughHolesOnceTheHolesTakeEffect) {
    EXPECT_NEAR(HitBelow(16.5f, 16.5f), 5.0f, 1e-3f);

    // One row (z = 16) of two cells (x = 16, 17).
    data->SetHolesDelayLOD(16, 16, Array2D<bool>(1, 2, false));
    EXPECT_NEAR(HitBelow(16.5f, 16.5f), 5.0f, 1e-3f);  // not yet in effect

    data->SyncTexture(TerrainData::HolesTextureName);
    EXPECT_TRUE(std::isnan(HitBelow(16.5f, 16.5f)));
    EXPECT_TRUE(std::isnan(HitBelow(17.5f, 16.5f)));
    EXPECT_NEAR(HitBelow(16.5f, 17.5f), 5.0f, 1e-3f);  // the transposed cell is solid
    EXPECT_NEAR(HitBelow(18.5f, 16.5f), 5.0f, 1e-3f);

    data->SetHoles(16, 16, Array2D<bool>(1, 1, true));  // filled at once
    EXPECT_NEAR(HitBelow(16.5f, 16.5f), 5.0f, 1e-3f);
    EXPECT_TRUE(std::isnan(HitBelow(17.5f, 16.5f)));
}

TEST_F(TerrainColliderTest, HeightsReachTheColliderAsTheyTakeEffect) {
    data->SetHeights(4, 8, Array2D<float>(2, 2, 0.8f));
    EXPECT_NEAR(HitBelow(4.0f, 8.0f), 8.0f, 1e-3f);

    data->SetHeightsDelayLOD(20, 3, Array2D<float>(1, 1, 0.1f));
    EXPECT_NEAR(HitBelow(20.0f, 3.0f), 5.0f, 1e-3f);
    data->SyncHeightmap();
    EXPECT_NEAR(HitBelow(20.0f, 3.0f), 1.0f, 1e-3f);

    // Samples are now 2 units apart, so local (40, 40) is sample (20, 20), untouched by the edits
    // above: 0.5 * 20 = 10.
    data->SetSize({64, 20, 64});
    EXPECT_NEAR(HitBelow(40.0f, 40.0f), 10.0f, 1e-3f);
}

TEST_F(TerrainColliderTest, SampleHeightStandsOnTheColliderSurface) {
    Array2D<float> bumps(33, 33);
    for (int z = 0; z < 33; ++z) {
        for (int x = 0; x < 33; ++x)
            bumps[z][x] = 0.5f + 0.4f * std::sin(static_cast<float>(x * 7 + z * 3));
    }
    data->SetHeights(0, 0, bumps);
    Terrain* terrain = go->GetComponent<Terrain>();
    // Fractional places fall inside cells, where both sides must interpolate the uneven samples
    // alike to agree.
    for (float x : {3.25f, 10.8f, 21.5f}) {
        for (float z : {1.75f, 12.1f, 30.9f})
            EXPECT_NEAR(terrain->SampleHeight({100 + x, 0, -50 + z}), HitBelow(x, z), 1e-3f)
                << x << "," << z;
    }
}

}  // namespace
