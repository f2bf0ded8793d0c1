#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "digging/BurrowixPhysics.h"
#include "digging/TerrainCutter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

using engine::BoxCollider;
using engine::GameObject;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector3;

namespace {

constexpr auto kTriggers = QueryTriggerInteraction::Collide;
const Vector3 kDown{0, -1, 0};

/// Flat terrains 20 × 20 units across with their tops at the given heights, trigger
/// boxes that stand for holes, and plates (thin boxes) standing in for chunk meshes.
class BurrowixPhysicsTest : public ::testing::Test {
protected:
    GameObject* Ground(float y) {
        auto data = std::make_shared<engine::TerrainData>();
        data->SetHeightmapResolution(17);
        data->SetSize({20, 10, 20});
        GameObject* go = engine::Terrain::CreateTerrainGameObject(data);
        go->transform()->SetPosition({-10, y, -10});
        return go;
    }
    static BoxCollider* Box(const char* name, const Vector3& at, const Vector3& size) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    static BoxCollider* Hole(const Vector3& at) {
        BoxCollider* box = Box("Hole", at, {1, 1, 1});
        box->SetIsTrigger(true);
        box->gameObject()->AddComponent<TerrainColliderHoleComponent>();
        return box;
    }
    static BoxCollider* Plate(const char* name, float top) {
        return Box(name, {0, top - 0.005f, 0}, {4, 0.01f, 4});
    }
    static std::string Name(const RaycastHit& hit) {
        return hit.collider ? hit.collider->gameObject()->name() : "";
    }
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> names;
        for (const RaycastHit& hit : hits)
            names.push_back(Name(hit));
        return names;
    }
};

TEST_F(BurrowixPhysicsTest, WithoutHolesTheNearestHitsComeInDistanceOrder) {
    Ground(0);
    Plate("Low", -3);
    Plate("High", 3);
    RaycastHit hit;
    ASSERT_TRUE(BurrowixPhysics::Raycast(Vector3{0.3f, 20, 0.3f}, kDown, hit));
    EXPECT_EQ(Name(hit), "High");
    EXPECT_NEAR(hit.distance, 17, 1e-3f);
    EXPECT_EQ(Names(BurrowixPhysics::RaycastAll(Vector3{0.3f, 20, 0.3f}, kDown)),
              (std::vector<std::string>{"High", "Terrain", "Low"}));
    std::array<RaycastHit, 2> two;
    EXPECT_EQ(BurrowixPhysics::RaycastNonAlloc(Vector3{0.3f, 20, 0.3f}, kDown, two), 2);
    EXPECT_EQ(Name(two[1]), "Terrain");
    EXPECT_EQ(
        BurrowixPhysics::RaycastNonAlloc(Vector3{0.3f, 20, 0.3f}, kDown, std::span<RaycastHit>()),
        0);
    EXPECT_FALSE(BurrowixPhysics::Raycast(Vector3{0.3f, 20, 0.3f}, kDown, 10.0f));
}

TEST_F(BurrowixPhysicsTest, HoleTriggersArePassedAndTheTerrainInsideThemToo) {
    Ground(0);
    Hole({0, 8, 0});  // in the air: skipped like any hole trigger
    RaycastHit hit;
    ASSERT_TRUE(BurrowixPhysics::Raycast(Vector3{0.3f, 20, 0.3f}, kDown, hit, 100, -5, kTriggers));
    EXPECT_EQ(Name(hit), "Terrain");

    // A hole on the ground with the dug surface 0.05 below: the surface is what the
    // ray sees, and a cast for all hits continues behind the terrain and meets it
    // again, measured from there.
    Hole({0, 0, 0});
    Plate("Dug", -0.05f);
    ASSERT_TRUE(BurrowixPhysics::Raycast(Vector3{0.3f, 20, 0.3f}, kDown, hit, 100, -5, kTriggers));
    EXPECT_EQ(Name(hit), "Dug");
    EXPECT_NEAR(hit.distance, 20.05f, 1e-3f);
    const std::vector<RaycastHit> all =
        BurrowixPhysics::RaycastAll(Vector3{0.3f, 20, 0.3f}, kDown, 100, -5, kTriggers);
    ASSERT_EQ(Names(all), (std::vector<std::string>{"Dug", "Dug"}));
    EXPECT_NEAR(all[1].distance, 0.04f, 1e-3f);
}

TEST_F(BurrowixPhysicsTest, AHoleWithNothingBehindEndsTheCast) {
    Ground(0);
    Hole({0, 0, 0});
    Plate("Deep", -5);  // beyond the reach left behind the hole
    RaycastHit hit;
    EXPECT_FALSE(BurrowixPhysics::Raycast(Vector3{0.3f, 2, 0.3f}, kDown, hit, 4, -5, kTriggers));
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.distance, 0);
    EXPECT_TRUE(
        BurrowixPhysics::RaycastAll(Vector3{0.3f, 2, 0.3f}, kDown, 4, -5, kTriggers).empty());
}

TEST_F(BurrowixPhysicsTest, PassesThroughHolesAreBounded) {
    // Holes stacked deeper than a cast goes through: the floor under them is only
    // found while the stack is shallow enough.
    for (const int layers : {3, BurrowixPhysics::MaxHolePasses + 4}) {
        SCOPED_TRACE(layers);
        engine::Runtime::Get().Reset();
        for (int i = 0; i < layers; ++i) {
            Ground(-static_cast<float>(i));
            Hole({0, -static_cast<float>(i), 0});
        }
        Plate("Floor", -static_cast<float>(layers) - 1);
        RaycastHit hit;
        const bool found =
            BurrowixPhysics::Raycast(Vector3{0.3f, 5, 0.3f}, kDown, hit, 100, -5, kTriggers);
        EXPECT_EQ(found, layers <= BurrowixPhysics::MaxHolePasses);
    }
}

}  // namespace
