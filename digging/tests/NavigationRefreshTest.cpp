#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "digging/BurrowixMasterRuntime.h"
#include "digging/BurrowixNavMeshRuntime.h"
#include "digging/Chunk.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSurface.h"

using namespace Burrowix;
using engine::NavMeshSurface;
using engine::Vector3;

namespace {

/// The fixture's terrain away from the origin, two navigation surfaces that walk on
/// terrains, and the scene's digging and navigation runtimes.
class NavigationRefreshTest : public digging_test::DiggingFixture {
protected:
    void SetUp() override {
        DiggingFixture::SetUp();
        MakeTerrain();
        terrainObject->transform()->SetPosition({100, 0, 50});
        a = Surface("Surface A");
        b = Surface("Surface B");
        runtime = engine::GameObject::Create("Digging")->AddComponent<BurrowixMasterRuntime>();
        nav = runtime->gameObject()->AddComponent<BurrowixNavMeshRuntime>();
    }
    static NavMeshSurface* Surface(const char* name) {
        auto* surface = engine::GameObject::Create(name)->AddComponent<NavMeshSurface>();
        surface->overrideVoxelSize = true;
        surface->voxelSize = 1.0f;
        return surface;
    }
    static uint64_t Version(const NavMeshSurface* s) {
        return s->navMeshData ? s->navMeshData->version() : 0;
    }
    /// Frames (with time for the workers) until the condition holds; false on timeout.
    template <class F>
    static bool StepUntil(F done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            engine::Runtime::Get().Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    NavMeshSurface* a = nullptr;
    NavMeshSurface* b = nullptr;
    BurrowixMasterRuntime* runtime = nullptr;
    BurrowixNavMeshRuntime* nav = nullptr;
};

TEST_F(NavigationRefreshTest, SurfacesRefreshOneAfterTheOtherWithTheChunksInWorldPlace) {
    runtime->Modify({100 + 48, HeightAt(48, 80), 50 + 80}, BrushType::Sphere, ActionType::Dig, 1,
                    0.5f, 2);
    int calls = 0;
    nav->UpdateNavMeshAsync([&] { ++calls; });
    // The first refresh collects each surface's own sources first: the terrain.
    ASSERT_TRUE(nav->sourcesCollected());
    ASSERT_EQ(nav->initialNavMeshBuildSourcesPerSurface[0].size(), 1u);
    // Then the chunk meshes join every surface's list.
    const auto& sources = nav->navMeshBuildSources[0];
    ASSERT_EQ(sources.size(), 2u);
    const Chunk* chunk = dynamic_cast<const Chunk*>(sources[1].component.get());
    ASSERT_TRUE(chunk);
    // The box handed to the builder holds the chunk where it stands in the world.
    const engine::Bounds& box = nav->boundsPerSurface[0];
    const Vector3 chunkMiddle = Vector3{100 + 32 + 16, 16, 50 + 64 + 16};
    EXPECT_TRUE(box.Contains(chunkMiddle));
    EXPECT_GE(box.max().x, 100 + 64 - 0.01f);

    // The second surface starts only once the first has its new data.
    EXPECT_TRUE(a->navMeshData);
    EXPECT_FALSE(b->navMeshData);
    ASSERT_TRUE(StepUntil([&] { return Version(a) > 1; }));
    EXPECT_LE(Version(b), 1u) << "at most its empty start";
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_GT(Version(b), 1u);
    EXPECT_FALSE(nav->isUpdating());
    engine::NavMeshHit hit;
    EXPECT_TRUE(engine::NavMesh::SamplePosition({100 + 10, 12, 50 + 10}, hit, 3, -1));
}

TEST_F(NavigationRefreshTest, RefreshesAskedForMeanwhileMakeOneMore) {
    nav->UpdateNavMeshAsync([] {});
    ASSERT_TRUE(StepUntil([&] { return !nav->isUpdating(); }));
    const uint64_t before = Version(a);

    // Three digs in quick succession, each asking for a refresh.
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        runtime->Modify({100 + 20.0f + 30 * i, HeightAt(20, 20), 50 + 20}, BrushType::Sphere,
                        ActionType::Dig, 1, 0.5f, 2);
        nav->UpdateNavMeshAsync([&order, i] { order.push_back(i); });
    }
    EXPECT_TRUE(nav->isPending());
    ASSERT_TRUE(StepUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // Two builds of each surface: the running one and the one booked behind it.
    EXPECT_EQ(Version(a), before + 2);
    EXPECT_FALSE(nav->isUpdating());
    EXPECT_FALSE(nav->isPending());
    // The one booked behind saw every chunk the digs made.
    size_t chunkSources = 0, shown = 0;
    for (const auto& source : nav->navMeshBuildSources[0])
        chunkSources += dynamic_cast<const Chunk*>(source.component.get()) ? 1 : 0;
    for (const auto& [position, chunk] : system->chunks)
        shown += chunk->HasVisualMesh() ? 1 : 0;
    EXPECT_EQ(chunkSources, shown);
    EXPECT_GE(shown, 3u);
}

}  // namespace
