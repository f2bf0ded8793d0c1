/*
 * Plays the digging runtime as a game would: single, queued and multi-frame strokes, tree removal,
 * saving, starting anew, and terrains added during play. Terrains are made first and
 * StartRuntime() comes last, since the runtime sets up the systems it finds when its component
 * starts. A stroke changes voxels and meshes, while the terrain's holes and the queued or
 * spread-out work move on with Frame(). Restart() drops the objects but keeps the folders, which
 * is how a saved game is loaded again; pointers taken before it must be fetched anew.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "digging/BurrowixMasterRuntime.h"
#include "digging/BurrowixNavMeshRuntime.h"
#include "digging/BurrowixPhysics.h"
#include "digging/Chunk.h"
#include "digging/ChunkLODGroup.h"
#include "digging/ChunkObject.h"
#include "digging/TerrainCutter.h"
#include "digging/VoxelChunk.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace Burrowix;
using digging_test::DiggingFixture;
using engine::File;
using engine::Runtime;
using engine::Vector3;

namespace {

/// The fixture's terrain (128 × 128 world units, one voxel per unit, chunk columns
/// 0..3) set up by the scene's digging runtime.
class DiggingRuntimeTest : public DiggingFixture {
protected:
    // Make the terrains before this call: their systems are set up as the component is added, so
    // tests do not call the fixture's Start().
    BurrowixMasterRuntime* StartRuntime() {
        runtime = engine::GameObject::Create("Digging")->AddComponent<BurrowixMasterRuntime>();
        return runtime;
    }
    /// A dig as the game's tools make it.
    void Dig(const Vector3& at, bool removeTrees = true) {
        // The opacity is 0.5 and the radius 2, the same as in the queued and multi-frame strokes,
        // so each reaches the same voxels around its point.
        runtime->Modify(at, BrushType::Sphere, ActionType::Dig, 1, 0.5f, 2, true, removeTrees);
    }
    /// The voxel under terrain-relative voxel (x, y, z).
    Voxel VoxelAt(int x, int y, int z) {
        // Takes coordinates of zero or more, since the integer division would misplace negative
        // ones. Each chunk stores 34 voxels per edge with z running fastest. Voxel (48, 12, 80)
        // lies in chunk (1, 0, 2) at local (16, 12, 16), which is index (16 * 34 + 12) * 34 + 16 =
        // 18920.
        Chunk* chunk = nullptr;
        const Vector3i p{x / 32, y / 32, z / 32};
        if (!system->GetChunk(p, chunk)) return Voxel();
        const VoxelChunk& store = *chunk->GetVoxelChunk();
        const int lx = x - p.x * 32, ly = y - p.y * 32, lz = z - p.z * 32;
        return store.voxelArray[static_cast<size_t>((lx * 34 + ly) * 34 + lz)];
    }
    // Takes terrain-relative world units and stores them as fractions of the 128 by 100 by 128
    // terrain. It replaces the trees of the terrain made last, so call it before making another
    // one.
    void Plant(std::vector<Vector3> at) {
        data->SetTreePrototypes({engine::TreePrototype{"Trees/Oak", 0}});
        std::vector<engine::TreeInstance> trees;
        for (const Vector3& p : at) {
            engine::TreeInstance tree;
            tree.position = {p.x / 128.0f, p.y / 100.0f, p.z / 128.0f};
            trees.push_back(tree);
        }
        data->SetTreeInstances(trees, false);
    }
    std::vector<std::string> Files() {
        // The folder does not exist until something is persisted, so its absence counts as no
        // files.
        if (!engine::Directory::Exists(PersistentFolder())) return {};
        return engine::Directory::GetFiles(PersistentFolder(), "*");
    }
    // One game step of a sixtieth of a second. Coroutines, queued strokes and pending hole changes
    // advance here.
    static void Frame() { Runtime::Get().Step(1.0f / 60); }
    /// The ground at terrain column (x, z) of a terrain at the origin.
    Vector3 Ground(int x, int z) const {
        return {static_cast<float>(x), HeightAt(x, z), static_cast<float>(z)};
    }
    /// Whether the stroke at Ground(x, z) opened the voxel under it to the air.
    bool Dug(int x, int z) {
        // The height is rounded to the nearest voxel: column (48, 80) stands at 12.08, so voxel 12
        // is read. A value above zero is open air.
        return VoxelAt(x, static_cast<int>(std::lround(HeightAt(x, z))), z).Value > 0;
    }

    BurrowixMasterRuntime* runtime = nullptr;
};

TEST_F(DiggingRuntimeTest, TheAreaOfABrushInChunks) {
    MakeTerrain();
    // The offset differs in x and z, so an area worked out from world coordinates without
    // subtracting the terrain's position would land in the wrong chunks.
    terrainObject->transform()->SetPosition({-40, 0, 100});
    StartRuntime();
    struct Case {
        const char* name;
        ActionType action;
        float intensity;
        Vector3 at;  // terrain-relative
        float radius;
        bool needed;
        Vector3i min, max;
    };
    // Margin 2.1 and radius 2 reach 5 voxels around the point; the vertical range also
    // reaches one voxel past the terrain heights (10 to 13.8 here) under the brush.
    const Case cases[] = {
        {"dig in a chunk's middle",
         ActionType::Dig,
         0.5f,
         {48, 10, 80},
         2,
         true,
         {1, 0, 2},
         {1, 0, 2}},
        {"a dig never takes a negative opacity",
         ActionType::Dig,
         -0.5f,
         {48, 10, 80},
         2,
         false,
         {},
         {}},
        {"paint may", ActionType::Paint, -0.5f, {48, 10, 80}, 2, true, {1, 0, 2}, {1, 0, 2}},
        {"across chunk borders",
         ActionType::Dig,
         0.5f,
         {31, 10, 64},
         2,
         true,
         {0, 0, 1},
         {1, 0, 2}},
        // Voxel -1 is chunk -1, and -32 is chunk -2.
        {"off the near edge", ActionType::Dig, 0.5f, {-4, 10, 3}, 2, true, {-1, 0, -1}, {0, 0, 0}},
        {"a wide brush off the near edge",
         ActionType::Dig,
         0.5f,
         {-9, 10, 40},
         20,
         true,
         {-2, -1, 0},
         {0, 1, 1}},
        {"wholly off the near edge", ActionType::Dig, 0.5f, {-40, 10, 3}, 2, false, {}, {}},
        {"beyond the far edge", ActionType::Dig, 0.5f, {140, 10, 3}, 2, false, {}, {}},
        {"high above still reaches the ground",
         ActionType::Dig,
         0.5f,
         {48, 90, 80},
         2,
         true,
         {1, 0, 2},
         {1, 2, 2}},
    };
    // Across the borders, x 31 reaches from 26 to 36, chunks 0 and 1, and z 64 from 59 to 69,
    // chunks 1 and 2. The wide brush reaches 23 voxels, so x -9 goes down to -32, chunk -2.
    // Negative voxels are placed differently here than in ToChunkPosition(), where voxel -2 still
    // counts as chunk 0.
    for (const Case& c : cases) {
        const ModificationArea area =
            system->GetAreaToModify(c.action, c.intensity, c.at + Vector3{-40, 0, 100}, c.radius);
        EXPECT_EQ(area.NeedsModification, c.needed) << c.name;
        // Min and Max carry no expectation when nothing needs changing.
        if (!c.needed) continue;
        EXPECT_EQ(area.Min, c.min) << c.name;
        EXPECT_EQ(area.Max, c.max) << c.name;
        // The world position passed in comes back relative to the terrain.
        EXPECT_EQ(area.OperationTerrainPosition, c.at) << c.name;
    }
}

TEST_F(DiggingRuntimeTest, RefusedStrokesChangeNothing) {
    MakeTerrain();
    StartRuntime();
    engine::LogCapture log;
    runtime->Modify({48, 11, 80}, BrushType::HalfSphere, ActionType::Smooth, 0, 0.5f, 2);
    EXPECT_TRUE(log.Contains("Smooth action only supports Sphere brush"));
    runtime->Modify({48, 11, 80}, BrushType::Sphere, ActionType::Dig, 0, -0.5f, 2);
    EXPECT_TRUE(log.Contains("Opacity can only be negative when action type is 'Paint'"));
    // This point is far outside the 128-unit terrain, so no chunk may be made for it.
    runtime->Modify({400, 11, 80}, BrushType::Sphere, ActionType::Dig, 0, 0.5f, 2);
    // NaN compares false with any number, so a plain range test could let it through; it has to be
    // refused explicitly.
    runtime->Modify({Vector3{48, std::nanf(""), 80}}, BrushType::Sphere, ActionType::Dig, 0, 0.5f,
                    2);
    EXPECT_TRUE(log.Contains("finite position and size"));
    EXPECT_TRUE(system->chunks.empty());
    EXPECT_TRUE(system->chunksToPersist.empty());

    // The messages of the refused strokes would otherwise be counted against the valid one.
    log.Clear();
    runtime->Modify({48, 11, 80}, BrushType::Sphere, ActionType::Smooth, 0, 0.5f, 2);
    EXPECT_EQ(log.ErrorCount() + log.WarningCount(), 0);
    EXPECT_FALSE(system->chunks.empty());
}

TEST_F(DiggingRuntimeTest, OnlyTheTerrainsADigReachesAreDugAndLoseTheirTrees) {
    // Two terrains side by side, the second 200 units east; neither at the origin, so
    // trees (placed on their terrain) and digs (in the world) must meet in the world.
    MakeTerrain(129, 128, "terrain-a");
    // The first terrain spans x -300 to -172 and the second -100 to 28, so the dig at x -252
    // touches just the first.
    terrainObject->transform()->SetPosition({-300, 0, 40});
    BurrowixSystem* first = system;
    auto firstData = data;
    Plant({{48, 10, 80}, {49.5f, 10, 80}, {50, 10, 80}, {60, 10, 80}});
    MakeTerrain(129, 128, "terrain-b");
    terrainObject->transform()->SetPosition({-100, 0, 40});
    BurrowixSystem* second = system;
    // This tree has the same terrain-relative place as the first terrain's dug tree. It would
    // vanish if trees and digs were compared without their terrains' positions.
    Plant({{48, 10, 80}});
    StartRuntime();
    ASSERT_EQ(runtime->burrowixSystems.size(), 2u);

    const Vector3 at{-300 + 48, 10, 40 + 80};
    Dig(at);
    EXPECT_FALSE(first->chunks.empty());
    EXPECT_TRUE(second->chunks.empty());
    // Within the radius of 2 the trees go; one exactly 2 away stays.
    const float scales[] = {0, 0, 1, 1};
    // The trees stand 0, 1.5, 2 and 12 units from the dig at the same height. A removed tree is
    // scaled to zero and stays in the list, so the indices of the others do not shift.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(firstData->GetTreeInstance(i).widthScale, scales[i]) << i;
    EXPECT_EQ(firstData->GetTreeInstance(0).heightScale, 0);
    EXPECT_EQ(firstData->GetTreeInstance(0).prototypeIndex, 0);
    EXPECT_EQ(data->GetTreeInstance(0).widthScale, 1);

    // Without tree removal the dug ground keeps its trees.
    firstData->SetTreeInstances({firstData->GetTreeInstance(3)}, false);
    Dig(at + Vector3{12, 0, 0}, false);
    EXPECT_EQ(firstData->GetTreeInstance(0).widthScale, 1);
}

TEST_F(DiggingRuntimeTest, QueuedStrokesStartOneAtATimeInTheFrameStep) {
    MakeTerrain();
    StartRuntime();
    // A queue without room could never accept a stroke, so sizes below 1 become 1.
    runtime->SetBufferSize(0);
    EXPECT_EQ(runtime->BufferSize(), 1);
    runtime->SetBufferSize(-3);
    EXPECT_EQ(runtime->BufferSize(), 1);

    const Vector3 at = Ground(48, 80);
    EXPECT_TRUE(runtime->ModifyAsyncBuffured(at, BrushType::Sphere, ActionType::Dig, 1, 0.5f, 2));
    // The single place is taken until a frame step starts the first stroke, and a full queue
    // refuses instead of waiting.
    EXPECT_FALSE(runtime->ModifyAsyncBuffured(at, BrushType::Sphere, ActionType::Dig, 1, 0.5f, 2));
    EXPECT_TRUE(system->chunks.empty()) << "nothing happens before the frame step";
    // Both conditions are needed: a stroke leaves the queue when it starts, so an empty queue
    // alone does not mean that it has finished. The limit keeps a stuck stroke from hanging the
    // test.
    for (int i = 0; i < 100 && (!runtime->buffer.empty() || runtime->IsRunningAsync()); ++i)
        Frame();
    EXPECT_FALSE(runtime->IsRunningAsync());
    EXPECT_TRUE(runtime->buffer.empty());
    EXPECT_TRUE(Dug(48, 80)) << "the stroke was carried out";
    EXPECT_TRUE(system->builtChunks.empty()) << "and its meshes swapped in";
    // Once the stroke has left, its place can be used again.
    EXPECT_TRUE(runtime->ModifyAsyncBuffured(at, BrushType::Sphere, ActionType::Dig, 1, 0.5f, 2));
}

TEST_F(DiggingRuntimeTest, AStrokeOverFramesBlocksOthersUntilItEndsOrIsStopped) {
    MakeTerrain();
    StartRuntime();
    engine::LogCapture log;
    const Vector3 at = Ground(31, 31);  // four chunk columns
    engine::CoroutineHandle routine = runtime->StartCoroutine(
        runtime->ModifyAsync(at, BrushType::Sphere, ActionType::Dig, 1, 0.5f, 2));
    // The coroutine may already be done when StartCoroutine() returns, so the blocking checks run
    // only while it is still under way.
    if (!routine.finished()) {
        EXPECT_TRUE(runtime->IsRunningAsync());
        runtime->Modify(at, BrushType::Sphere, ActionType::Dig, 1, 0.5f, 2);
        EXPECT_TRUE(
            log.Contains("Cannot Modify as asynchronous modification is already in progress"));
        runtime->PersistAll();
        EXPECT_TRUE(
            log.Contains("Cannot Persist as asynchronous modification is already in progress"));
        // The refused save must not even have created the folder.
        EXPECT_FALSE(engine::Directory::Exists(PersistentFolder()));
    }
    for (int i = 0; i < 200 && !routine.finished(); ++i)
        Frame();
    EXPECT_TRUE(routine.finished());
    EXPECT_FALSE(runtime->IsRunningAsync());
    EXPECT_TRUE(Dug(31, 31));

    // A stroke stopped half way no longer blocks the next, and what it did shows.
    engine::CoroutineHandle second = runtime->StartCoroutine(runtime->ModifyAsync(
        at + Vector3{40, 0, 40}, BrushType::Sphere, ActionType::Dig, 1, 0.5f, 2));
    // No frame is stepped between the stop and the checks, so stopping itself must release the
    // running state and swap in the meshes built so far.
    runtime->StopCoroutine(second);
    EXPECT_FALSE(runtime->IsRunningAsync());
    EXPECT_TRUE(system->builtChunks.empty());
    // The refusal logged in the first half would otherwise make the last check fail.
    log.Clear();
    runtime->Modify(at, BrushType::Sphere, ActionType::Dig, 1, 0.5f, 2);
    EXPECT_FALSE(log.Contains("Cannot Modify"));
}

TEST_F(DiggingRuntimeTest, PersistWritesChangedChunksAndTheHoleMap) {
    struct Case {
        bool persistence;
        bool dig;
        size_t files;  // two per chunk, and the hole map
    };
    // The hole map is written in each case, even without a dig or with persistence off. The dig at
    // (48, 80) reaches x 43 to 53 and z 75 to 85, all in chunk (1, 0, 2), so the last case has two
    // chunk files and the map.
    for (const Case& c : {Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 3}}) {
        SCOPED_TRACE(testing::Message() << c.persistence << c.dig);
        Restart();
        // Restart() keeps the folders, so files from the previous case would be counted too.
        std::filesystem::remove_all(PersistentPath());
        MakeTerrain();
        engine::GameObject* go = engine::GameObject::Create("Digging");
        // The component starts up when its object becomes active. Adding it to an inactive object
        // leaves time to set EnablePersistence before that.
        go->SetActive(false);
        runtime = go->AddComponent<BurrowixMasterRuntime>();
        runtime->EnablePersistence = c.persistence;
        go->SetActive(true);
        if (c.dig) Dig(Ground(48, 80));
        runtime->PersistAll();
        EXPECT_EQ(Files().size(), c.files);
        EXPECT_TRUE(File::Exists(PersistentFolder() + "/TransparencyMap.asset"));
        EXPECT_TRUE(system->chunksToPersist.empty());
    }
}

TEST_F(DiggingRuntimeTest, ANewGameTakesTheTerrainBackToItsOwnHolesAndChunks) {
    MakeTerrain();
    StartRuntime();
    {
        // With nothing persisted there is nothing to do, and nothing to say.
        engine::LogCapture log;
        // Called twice so that a repeated delete is shown to be as silent as the first.
        runtime->DeleteAllPersistedData();
        runtime->DeleteAllPersistedData();
        EXPECT_TRUE(log.entries().empty());
    }
    const int n = data->holesResolution();
    // A copy taken before the first dig, to compare the whole hole map with later and not just the
    // two dug points.
    const engine::Array2D<bool> undug = data->GetHoles(0, 0, n, n);
    Dig(Ground(48, 80));
    // Holes reach the terrain data in the frame step, so the check below needs it.
    Frame();
    ASSERT_TRUE(data->IsHole(48, 80));
    runtime->PersistAll();
    Dig(Ground(20, 20));  // dug after the save: waits to be persisted
    Frame();

    runtime->DeleteAllPersistedData();
    EXPECT_FALSE(engine::Directory::Exists(PersistentFolder()));
    EXPECT_TRUE(system->chunks.empty());
    EXPECT_TRUE(system->chunksToPersist.empty());
    // Files and chunks are gone as soon as the delete returns, but the holes close in this step.
    Frame();
    EXPECT_FALSE(data->IsHole(48, 80));
    EXPECT_FALSE(data->IsHole(20, 20));
    EXPECT_TRUE(data->GetHoles(0, 0, n, n) == undug);

    // The next save holds the new game only, and a restart shows no old hole.
    Dig(Ground(100, 100));  // chunks (2..3, 0, 2..3)
    runtime->PersistAll();
    // Column 100 reaches from 95 to 105, which crosses from chunk 2 into chunk 3 on both axes.
    // Four chunks with two files each and the hole map make 9; files left from the old game would
    // raise the count.
    EXPECT_EQ(Files().size(), 9u);
    Restart();
    MakeTerrain();
    StartRuntime();
    // The loaded hole map needs a frame as well before the terrain shows it.
    Frame();
    EXPECT_TRUE(data->IsHole(100, 100));
    EXPECT_FALSE(data->IsHole(48, 80));
    EXPECT_EQ(system->chunks.size(), 4u);
    Chunk* old = nullptr;
    EXPECT_FALSE(system->GetChunk({1, 0, 2}, old));
    EXPECT_FALSE(system->GetChunk({0, 0, 0}, old));
}

TEST_F(DiggingRuntimeTest, AfterASmoothEveryStrokePreparesItsChunksForTheNext) {
    MakeTerrain();
    StartRuntime();
    Dig(Ground(48, 80));
    // A dig leaves the flag down. The smooth below raises it, and it stays up after that stroke
    // has ended.
    EXPECT_FALSE(system->kernelActionNeedsApply);
    runtime->Modify(Ground(48, 80), BrushType::Sphere, ActionType::Smooth, 0, 0.5f, 2);
    EXPECT_TRUE(system->kernelActionNeedsApply);
    Chunk* chunk = nullptr;
    ASSERT_TRUE(system->GetChunk({1, 0, 2}, chunk));
    EXPECT_FALSE(chunk->GetVoxelChunk()->voxelArrayBeforeSmooth);
    // The copy is already empty here, so one is planted by hand. Only then can the next dig show
    // that it clears what an earlier stroke left behind.
    chunk->GetVoxelChunk()->voxelArrayBeforeSmooth = chunk->GetVoxelChunk()->voxelArray;
    Dig(Ground(48, 80));
    EXPECT_FALSE(chunk->GetVoxelChunk()->voxelArrayBeforeSmooth);
}

TEST_F(DiggingRuntimeTest, ATerrainMadeWhilePlayingGetsItsOwnSystem) {
    MakeTerrain();
    StartRuntime();
    // 65 samples over 64 units, unlike the first terrain's 129 over 128, so the new system must
    // work with its own terrain's size.
    auto other = std::make_shared<engine::TerrainData>();
    other->SetHeightmapResolution(65);
    other->SetSize({64, 50, 64});
    engine::GameObject* second = engine::Terrain::CreateTerrainGameObject(other);
    // Works because a terrain with a system was there when the runtime started; the second half
    // has none and gets a message instead.
    runtime->SetupRuntimeTerrain(*second->GetComponent<engine::Terrain>());
    ASSERT_EQ(runtime->burrowixSystems.size(), 2u);
    BurrowixSystem* made =
        BurrowixSystem::GetBurrowixSystemOf(second->GetComponent<engine::Terrain>());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->gameObject()->name(), "Burrowix");
    EXPECT_TRUE(made->IsInitialized());

    Restart();
    engine::LogCapture log;
    // The terrain is created after StartRuntime() has run, so the runtime holds no system at that
    // moment.
    StartRuntime()->SetupRuntimeTerrain(
        *engine::Terrain::CreateTerrainGameObject(other)->GetComponent<engine::Terrain>());
    EXPECT_TRUE(log.Contains("SetupRuntimeTerrain needs at least one terrain"));
    EXPECT_TRUE(runtime->burrowixSystems.empty());
}

TEST_F(DiggingRuntimeTest, ADigCarvesMeshesHolesTreesRaysAndNavigationAndComesBackFromASave) {
    // A world like the game's: the terrain away from the origin, walked on through a
    // navigation surface on it, a tree where the dig lands and one beside it.
    const Vector3 origin{10, 0, 20};
    // Builds the same world for the first play and for the one after the restart. The terrain is
    // moved and its navigation mesh built before the runtime starts, so the first mesh knows
    // nothing of the dig. The call also points the fixture's system, data and runtime at the new
    // objects.
    auto scene = [&] {
        MakeTerrain();
        terrainObject->transform()->SetPosition(origin);
        auto* surface = terrainObject->AddComponent<engine::NavMeshSurface>();
        surface->collectObjects = engine::CollectObjects::Children;
        surface->overrideVoxelSize = true;
        surface->voxelSize = 0.5f;
        surface->BuildNavMesh();
        Plant({{48, 12, 80}, {56, 12, 80}});
        StartRuntime();
        return runtime->gameObject()->AddComponent<BurrowixNavMeshRuntime>();
    };
    BurrowixNavMeshRuntime* nav = scene();
    // Ground() is relative to the terrain, so the origin is added to get the world point.
    const Vector3 at = origin + Ground(48, 80);
    Dig(at);

    // The voxels under the point are carved and the touched chunk shows and collides
    // with its new surface at once.
    EXPECT_TRUE(Dug(48, 80));
    Chunk* chunk = nullptr;
    ASSERT_TRUE(system->GetChunk({1, 0, 2}, chunk));
    EXPECT_TRUE(chunk->HasVisualMesh());
    ChunkObject* level0 = chunk->chunkLodGroup->chunks[0].get();
    ASSERT_TRUE(level0->GetMesh());
    EXPECT_TRUE(level0->meshRenderer->enabled());
    EXPECT_TRUE(level0->meshCollider->enabled());
    EXPECT_EQ(level0->CollisionMesh(), level0->GetMesh());
    EXPECT_TRUE(system->builtChunks.empty());

    // The terrain's hole opens on the next frame.
    EXPECT_FALSE(data->IsHole(48, 80));
    Frame();
    EXPECT_TRUE(data->IsHole(48, 80));
    // The tree in the sphere is gone, the other one stands.
    EXPECT_EQ(data->GetTreeInstance(0).widthScale, 0);
    EXPECT_EQ(data->GetTreeInstance(1).widthScale, 1);

    // A ray through the hole meets the dug surface, below the ground that was.
    engine::RaycastHit hit;
    // The ray is shifted by 0.2 to fall inside the hole's cell and not along its edge. Hitting a
    // ChunkObject shows that it passed the terrain's own surface.
    ASSERT_TRUE(BurrowixPhysics::Raycast(at + Vector3{0.2f, 10, 0.2f}, {0, -1, 0}, hit, 20));
    EXPECT_TRUE(hit.collider->GetComponent<ChunkObject>());
    EXPECT_LT(hit.point.y, at.y - 0.3f);

    // The navigation mesh follows in the background, with the chunk among its sources.
    bool refreshed = false;
    // The sources are gathered during the call and can be looked at right away, while the callback
    // waits for the background work.
    nav->UpdateNavMeshAsync([&] { refreshed = true; });
    EXPECT_FALSE(refreshed);
    bool chunkSource = false;
    for (const auto& source : nav->navMeshBuildSources[0])
        chunkSource |= source.component.get() == chunk;
    EXPECT_TRUE(chunkSource);
    // Stepping frames advances game time only, so the sleep gives the background work real time.
    // The loop gives up after 3000 rounds, at least 6 seconds.
    for (int i = 0; i < 3000 && !refreshed; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(refreshed);

    // Saved and played again, the same surface and holes come back.
    runtime->PersistAll();
    // Voxels, vertex count and holes are copied by value, because Restart() destroys the chunk and
    // its mesh. From then on level0 must not be used, and chunk is fetched again.
    const std::vector<Voxel> voxels = chunk->GetVoxelChunk()->voxelArray;
    const int vertices = level0->GetMesh()->vertexCount();
    const int n = data->holesResolution();
    const engine::Array2D<bool> holes = data->GetHoles(0, 0, n, n);
    Restart();
    scene();
    ASSERT_TRUE(system->GetChunk({1, 0, 2}, chunk));
    // The voxels must match exactly, so saving and loading may not round them.
    EXPECT_TRUE(chunk->GetVoxelChunk()->voxelArray == voxels);
    ASSERT_TRUE(chunk->chunkLodGroup->chunks[0]->GetMesh());
    EXPECT_EQ(chunk->chunkLodGroup->chunks[0]->GetMesh()->vertexCount(), vertices);
    Frame();
    EXPECT_TRUE(data->GetHoles(0, 0, n, n) == holes);
    // The loaded chunk collides again without a new dig, and the restored hole lets the ray
    // through to it.
    ASSERT_TRUE(BurrowixPhysics::Raycast(at + Vector3{0.2f, 10, 0.2f}, {0, -1, 0}, hit, 20));
    EXPECT_TRUE(hit.collider->GetComponent<ChunkObject>());
}

}  // namespace
