/*
 * Exercises building and refreshing navigation data, both from hand-made mesh sources and through
 * a surface component that gathers terrains and colliders. Results are judged by sampling points
 * on the live mesh, so a test passes only if the data really reached the queries. Asynchronous
 * updates go through two stages: WaitForBuild ends the background work, and a later Runtime step
 * swaps the result in. The order of those two calls matters throughout, as the old surface must
 * keep answering until the step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/tests/NavigationTestUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/ObjectFile.h"

#include <nlohmann/json.hpp>
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

using namespace engine;
using namespace navtest;

namespace {

// The 0.2 m reach is kept small so that a hole or a missing ground is not bridged by the nearest
// walkable edge.
bool OnMesh(const Vector3& p) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(p, hit, 0.2f, NavMesh::AllAreas);
}

class NavMeshBuildTest : public ::testing::Test {};

// Separates the finished build from the visible result by checking the same two points before and
// after one step.
TEST_F(NavMeshBuildTest, AsyncUpdateIsSeenOnlyAfterTheSwapOnTheMainThread) {
    auto data = AddBuilt({Ground(0, 0, 10, 10)});
    ASSERT_TRUE(data);
    std::vector<NavMeshBuildSource> sources{Ground(20, 0, 30, 10)};
    auto op = NavMeshBuilder::UpdateNavMeshDataAsync(data, {}, sources, Bounds());
    sources.clear();  // the build took its own copy

    // This ends the background part only. With no step taken yet, progress rests at 0.9, the
    // operation is not done and the ground at x 0..10 still answers.
    op->WaitForBuild();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(OnMesh({5, 0, 5}));
    EXPECT_FALSE(OnMesh({25, 0, 5}));

    // The step performs the swap. An update replaces the whole content rather than adding to it,
    // so (5, 0, 5) stops answering as (25, 0, 5) starts.
    Runtime::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->succeeded());
    EXPECT_FALSE(OnMesh({5, 0, 5}));
    EXPECT_TRUE(OnMesh({25, 0, 5}));
}

// Order of request decides which result stays, not the order in which builds finish.
TEST_F(NavMeshBuildTest, AnOlderUpdateNeverReplacesANewerOne) {
    auto data = AddBuilt({Ground(0, 0, 10, 10)});
    ASSERT_TRUE(data);
    auto slow = NavMeshBuilder::UpdateNavMeshDataAsync(data, {}, {Ground(20, 0, 30, 10)}, Bounds());
    // The blocking update is requested after the asynchronous one, so it is the newer. When the
    // older result comes up at the step it is dropped: done but not succeeded, and x 20..30 never
    // becomes walkable.
    ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(*data, {}, {Ground(40, 0, 50, 10)}, Bounds()));
    slow->WaitForBuild();
    Runtime::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(slow->isDone());
    EXPECT_FALSE(slow->succeeded());
    EXPECT_TRUE(OnMesh({45, 0, 5}));
    EXPECT_FALSE(OnMesh({25, 0, 5}));

    // Two overlapping asynchronous updates land in the order they were asked for.
    auto first =
        NavMeshBuilder::UpdateNavMeshDataAsync(data, {}, {Ground(20, 0, 30, 10)}, Bounds());
    auto second =
        NavMeshBuilder::UpdateNavMeshDataAsync(data, {}, {Ground(60, 0, 70, 10)}, Bounds());
    // Both builds are waited for before a single step, so both results are ready in the same
    // frame. The ground at x 60..70 must win because it was asked for last.
    first->WaitForBuild();
    second->WaitForBuild();
    Runtime::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(first->succeeded());
    EXPECT_TRUE(second->succeeded());
    EXPECT_TRUE(OnMesh({65, 0, 5}));
}

TEST_F(NavMeshBuildTest, CancelledUpdatesLeaveTheDataAlone) {
    auto data = AddBuilt({Ground(0, 0, 10, 10)});
    ASSERT_TRUE(data);
    auto op = NavMeshBuilder::UpdateNavMeshDataAsync(data, {}, {Ground(20, 0, 30, 10)}, Bounds());
    // Cancelling comes before any step, so the result has had no chance to be swapped in. The
    // operation still has to reach done, or a coroutine waiting on it would hang.
    NavMeshBuilder::Cancel(*data);
    Runtime::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->succeeded());
    // Waiting on a cancelled operation must return, and one more step must not bring its result in
    // late.
    op->WaitForBuild();
    Runtime::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(OnMesh({5, 0, 5}));
}

// A routine that refreshes one surface the way the digging refresh does.
class Refresher : public Behaviour {
public:
    // Must be set before Refresh starts, which uses it without a null check.
    NavMeshSurface* surface = nullptr;
    bool finished = false;
    bool sawNewHole = false;

    // Suspends until the update is done, then takes the surface's data out and adds it again
    // before sampling. The flag finished is set last, so a caller that sees it true can rely on
    // sawNewHole.
    Coroutine Refresh() {
        auto op = surface->UpdateNavMesh(surface->navMeshData);
        co_await WaitForOperation(op);
        surface->RemoveData();
        surface->AddData();
        sawNewHole = !OnMesh({16, 0, 16});
        finished = true;
    }
};

// 33 height samples per side make 32 cells over 32 m, so each cell is 1 m wide and a cell index
// equals its position in metres.
std::shared_ptr<TerrainData> FlatTerrain() {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(33);
    data->SetSize({32, 10, 32});
    return data;
}

TEST_F(NavMeshBuildTest, SurfaceBuildsFromTerrainAndHonoursItsHoles) {
    GameObject* terrainObject = GameObject::Create("Terrain");
    Terrain* terrain = terrainObject->AddComponent<Terrain>();
    terrain->SetTerrainData(FlatTerrain());
    GameObject* surfaceObject = GameObject::Create("Surface");
    auto* surface = surfaceObject->AddComponent<NavMeshSurface>();

    std::vector<NavMeshBuildSource> sources = surface->CollectSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].shape, NavMeshBuildSourceShape::Terrain);
    // The bounds reach 0.05 m past the terrain: its 0..32 m extent becomes -0.05 on the low side
    // and 32.05 on the high side.
    Bounds b = surface->CalculateWorldBounds(sources);
    EXPECT_NEAR(b.min().x, -0.05f, 1e-4f);
    EXPECT_NEAR(b.max().z, 32.05f, 1e-4f);

    surface->BuildNavMesh();
    ASSERT_TRUE(surface->navMeshData);
    EXPECT_EQ(surface->navMeshData->name(), "Surface");
    EXPECT_TRUE(OnMesh({16, 0, 16}));

    // Dig a 4 x 4 cell hole in the middle and refresh asynchronously.
    terrain->terrainData()->SetHolesDelayLOD(14, 14, Array2D<bool>(4, 4, false));
    terrain->terrainData()->SyncTexture(TerrainData::HolesTextureName);
    // The routine runs on the surface's own object, and its surface pointer is filled in before
    // the coroutine starts.
    auto* refresher = surfaceObject->AddComponent<Refresher>();
    refresher->surface = surface;
    refresher->StartCoroutine(refresher->Refresh());
    EXPECT_TRUE(OnMesh({16, 0, 16}));  // the old surface until the swap
    // Frames here take no real time; give the worker some.
    for (int i = 0; i < 5000 && !refresher->finished; ++i) {
        // Each pass advances the coroutine by one frame and then sleeps at least 1 ms. The cap of
        // 5000 passes makes a refresh that never ends fail at the assertion below instead of
        // hanging the run.
        Runtime::Get().Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(refresher->finished);
    EXPECT_TRUE(refresher->sawNewHole);
    // A point far from the hole must still answer, which rules out a refresh that simply lost the
    // whole mesh.
    EXPECT_TRUE(OnMesh({4, 0, 4}));

    // Disabling the surface withdraws its data from queries, and enabling it brings the data back
    // without a call to build.
    surface->SetEnabled(false);
    EXPECT_FALSE(OnMesh({4, 0, 4}));
    surface->SetEnabled(true);
    EXPECT_TRUE(OnMesh({4, 0, 4}));
}

// Narrows the same two terrains by layer, then by volume, then by parentage, resetting the mask in
// between so that each filter is seen alone.
TEST_F(NavMeshBuildTest, SurfaceCollectionFollowsLayersVolumeAndChildren) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Terrain>()->SetTerrainData(FlatTerrain());
    GameObject* b = GameObject::Create("B");
    b->transform()->SetPosition({100, 0, 0});
    b->SetLayer(4);
    b->AddComponent<Terrain>()->SetTerrainData(FlatTerrain());
    GameObject* surfaceObject = GameObject::Create("Surface");
    auto* surface = surfaceObject->AddComponent<NavMeshSurface>();

    EXPECT_EQ(surface->CollectSources().size(), 2u);
    surface->layerMask = 1 << 4;
    EXPECT_EQ(surface->CollectSources().size(), 1u);
    surface->layerMask = ~0;
    surface->collectObjects = CollectObjects::Volume;
    // The volume covers x 108..112 and z 8..12. That is inside B, which spans x 100..132, and well
    // clear of A at x 0..32.
    surface->center = {110, 0, 10};
    surface->size = {4, 4, 4};
    auto inVolume = surface->CollectSources();
    ASSERT_EQ(inVolume.size(), 1u);
    EXPECT_EQ(inVolume[0].component.get()->gameObject(), b);
    surface->collectObjects = CollectObjects::Children;
    // Neither terrain is below the surface object yet, so nothing is collected until A is parented
    // to it.
    EXPECT_TRUE(surface->CollectSources().empty());
    a->transform()->SetParent(surfaceObject->transform());
    EXPECT_EQ(surface->CollectSources().size(), 1u);
}

TEST_F(NavMeshBuildTest, SurfaceBuildsFromColliders) {
    GameObject* floor = GameObject::Create("Floor");
    // A box 1 m high centred at y -0.5 has its top at y 0, the height at which the paths and
    // samples below are taken.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 0});
    wall->AddComponent<BoxCollider>()->SetSize({1, 2, 8});
    GameObject* trigger = GameObject::Create("Trigger");
    trigger->transform()->SetPosition({5, 0, 5});
    auto* zone = trigger->AddComponent<SphereCollider>();
    // The sphere sits on the floor around (5, 0, 5). If triggers were collected, it would disturb
    // the point sampled at the end.
    zone->SetRadius(2);
    zone->SetIsTrigger(true);
    GameObject* walker = GameObject::Create("Walker");
    walker->AddComponent<BoxCollider>();
    walker->AddComponent<NavMeshAgent>();

    GameObject* surfaceObject = GameObject::Create("Surface");
    auto* surface = surfaceObject->AddComponent<NavMeshSurface>();
    surface->useGeometry = NavMeshCollectGeometry::PhysicsColliders;
    EXPECT_EQ(surface->CollectSources().size(), 2u);  // no trigger, no agent's own collider
    surface->BuildNavMesh();

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // The wall spans z -4..4 and blocks the straight line along z 0, so the path needs at least
    // one corner between its two ends.
    EXPECT_GE(path.corners.size(), 3u);
    EXPECT_TRUE(OnMesh({5, 0, 5}));
}

TEST_F(NavMeshBuildTest, TerrainCollidersAreCollectedWithTheirHoles) {
    auto data = FlatTerrain();
    // False marks a hole. Cells 14 to 17 on both axes cover 14..18 m, so the sampled point (16, 0,
    // 16) is in the middle, 2 m from each side.
    data->SetHoles(14, 14, Array2D<bool>(4, 4, false));
    Terrain::CreateTerrainGameObject(data);
    GameObject* other = GameObject::Create("Bare");  // a collider without a terrain
    other->transform()->SetPosition({50, 0, 0});
    auto* grid = other->AddComponent<TerrainCollider>();
    grid->SetSize({8, 1, 8});
    // Two by two heights give a single flat cell stretched over 8 x 8 m. With the object at x 50
    // it covers x 50..58 and z 0..8, and (54, 0, 4) is its centre.
    grid->SetHeights(2, 2, {0, 0, 0, 0});

    auto* surface = GameObject::Create("Surface")->AddComponent<NavMeshSurface>();
    surface->useGeometry = NavMeshCollectGeometry::PhysicsColliders;
    auto sources = surface->CollectSources();
    ASSERT_EQ(sources.size(), 2u);
    surface->BuildNavMesh();
    EXPECT_TRUE(OnMesh({4, 0, 4}));
    EXPECT_FALSE(OnMesh({16, 0, 16}));
    EXPECT_TRUE(OnMesh({54, 0, 4}));
}

}  // namespace

TEST_F(NavMeshBuildTest, ASurfaceSetToBuildOnLoadBuildsOnceTheWholeSceneIsRead) {
    // The surface comes before the floor it walks on: the build waits for the whole file.
    const auto records = nlohmann::json::parse(R"([
        {"id": 1, "name": "Surface", "components": [{"type": "NavMeshSurface",
            "fields": {"buildOnLoad": true, "useGeometry": "PhysicsColliders"}}]},
        {"id": 2, "name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]}
    ])");
    // No build is called here; reading the records alone must leave a walkable floor.
    ObjectFile::ReadLive(records, nullptr, "test scene");
    EXPECT_TRUE(OnMesh({3, 0, 3}));
    auto* surface = Runtime::Get().FindObjectOfType<NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    // Keeps the data pointer so that a rebuild into a new object on re-enabling would show up as a
    // difference.
    const auto built = surface->navMeshData;
    surface->SetEnabled(false);
    surface->SetEnabled(true);
    EXPECT_EQ(surface->navMeshData, built) << "built once, not at every enable";
}
