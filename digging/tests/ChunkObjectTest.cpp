#include <gtest/gtest.h>

#include <optional>

#include "digging/Chunk.h"
#include "digging/ChunkLODGroup.h"
#include "digging/ChunkObject.h"
#include "digging/VoxelChunk.h"
#include "digging/tests/DiggingFixture.h"
#include "engine/base/LogCapture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {

using Burrowix::ActionType;
using Burrowix::BrushType;
using Burrowix::Vector3i;
using engine::Vector3;

constexpr int kChunkLayer = 8;

/// The fixture's terrain (chunk columns 0..3) with its chunk objects on a layer of
/// their own, so rays see the chunk colliders and not the terrain's.
class ChunkObjectTest : public digging_test::DiggingFixture {
protected:
    void SetUp() override {
        DiggingFixture::SetUp();
        master->layer = kChunkLayer;
    }
    void StartTerrain() {
        MakeTerrain();
        Start(false);
    }
    Chunk* GetChunk(const Vector3i& p) {
        Chunk* chunk = nullptr;
        system->GetOrCreateChunk(p, chunk);
        return chunk;
    }
    ChunkObject* Level(Chunk* chunk, int i) {
        return chunk->chunkLodGroup->chunks[static_cast<size_t>(i)].get();
    }
    /// A sphere dug at column (x, z) of the terrain, centred on the ground.
    static void Dig(Chunk* chunk, float x, float z, float radius, float y,
                    ActionType action = ActionType::Dig) {
        chunk->Modify(BrushType::Sphere, action, 0.5f, {x, y, z}, radius, 0, false, 1, false,
                      false);
    }
    /// Where a ray straight down at (x, z) meets a chunk collider; nothing when it misses.
    static std::optional<engine::RaycastHit> Down(float x, float z) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(Vector3{x, 60, z}, Vector3{0, -1, 0}, hit, 100,
                                      1 << kChunkLayer))
            return std::nullopt;
        return hit;
    }
};

struct LevelCase {
    bool createLODs;
    int colliderLodIndex;
    int levels;
    /// The level with the collider; -1 for none.
    int colliderLevel;
};

TEST_F(ChunkObjectTest, LevelsOfDetailAndTheColliderLevel) {
    const LevelCase cases[] = {
        {false, 0, 1, 0},  // one level, both shown and collided with
        {false, 2, 1, 0},  // the collider index means nothing with one level
        {true, 0, 3, 0},  {true, 1, 3, 1}, {true, 3, 3, -1},  // no such level: nothing collides
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.createLODs << " " << c.colliderLodIndex);
        Restart();
        master->layer = kChunkLayer;
        master->createLODs = c.createLODs;
        master->colliderLodIndex = c.colliderLodIndex;
        StartTerrain();
        Chunk* chunk = GetChunk({1, 0, 2});
        ChunkLODGroup* group = chunk->chunkLodGroup.get();
        ASSERT_TRUE(group);
        EXPECT_EQ(group->gameObject()->name(), "ChunkLODGroup_1_0_2");
        ASSERT_EQ(group->LODCount(), c.levels);
        ASSERT_EQ(group->lodGroup != nullptr, c.createLODs);
        if (c.createLODs) {
            const auto& lods = group->lodGroup->GetLODs();
            ASSERT_EQ(lods.size(), 3u);
            const float heights[] = {0.1f, 0.05f, 0.0f};
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(lods[i].screenRelativeTransitionHeight, heights[i]);
                ASSERT_EQ(lods[i].renderers.size(), 1u);
                EXPECT_EQ(lods[i].renderers[0].get(), Level(chunk, i)->meshRenderer.get());
            }
        }
        for (int i = 0; i < c.levels; ++i) {
            ChunkObject* object = Level(chunk, i);
            EXPECT_EQ(object->gameObject()->name(), "ChunkObject_1_0_2");
            EXPECT_EQ(object->gameObject()->layer(), kChunkLayer);
            EXPECT_FALSE(object->enabled());
            EXPECT_EQ(object->hasCollider, i == c.colliderLevel);
            EXPECT_EQ(object->meshCollider != nullptr, i == c.colliderLevel);
            // Nothing dug yet: nothing shown, nothing to collide with.
            EXPECT_FALSE(object->meshRenderer->enabled());
            if (object->meshCollider) {
                EXPECT_FALSE(object->meshCollider->enabled());
            }
        }

        Dig(chunk, 48.3f, 80.4f, 4, HeightAt(48, 80));
        chunk->ApplyModify();
        EXPECT_TRUE(chunk->HasVisualMesh());
        for (int i = 0; i < c.levels; ++i) {
            ChunkObject* object = Level(chunk, i);
            const auto stride = chunk->GetVoxelChunk()->BuildVisualMesh(1 << i);
            ASSERT_TRUE(stride);
            ASSERT_TRUE(object->GetMesh());
            EXPECT_EQ(object->GetMesh()->vertexCount(), stride->vertexCount()) << i;
            EXPECT_TRUE(object->meshRenderer->enabled());
            if (i != c.colliderLevel) continue;
            // The collider level collides with the mesh it shows.
            EXPECT_EQ(object->CollisionMesh(), object->GetMesh());
            EXPECT_TRUE(object->meshCollider->enabled());
            EXPECT_EQ(object->meshCollider->cookingOptions(),
                      engine::MeshColliderCookingOptions::EnableMeshCleaning);
        }
    }
}

TEST_F(ChunkObjectTest, TheColliderFollowsTheRebuiltMesh) {
    StartTerrain();
    Chunk* chunk = GetChunk({1, 0, 1});
    const float x = 48.3f, z = 48.6f, ground = HeightAt(48, 48);
    ASSERT_FALSE(Down(x, z));

    Dig(chunk, x, z, 4, ground);
    // Prepared, not shown: the operation's other chunks change in the same frame.
    EXPECT_FALSE(Down(x, z));
    EXPECT_FALSE(chunk->HasVisualMesh());
    chunk->ApplyModify();
    const auto pit = Down(x, z);
    ASSERT_TRUE(pit);
    EXPECT_EQ(pit->collider.get(), Level(chunk, 0)->meshCollider.get());
    // The pit's floor, below the ground and within the brush.
    EXPECT_LT(pit->point.y, ground - 0.5f);
    EXPECT_GT(pit->point.y, ground - 4);

    // A wider, deeper dig: the collider's floor goes down with the mesh.
    Dig(chunk, x, z, 7, ground);
    chunk->ApplyModify();
    const auto deeper = Down(x, z);
    ASSERT_TRUE(deeper);
    EXPECT_LT(deeper->point.y, pit->point.y - 1);
    EXPECT_EQ(Level(chunk, 0)->meshCollider->triangleCount() * 3,
              static_cast<int>(Level(chunk, 0)->GetMesh()->triangles().size()));

    // Reset gives the ground back to the terrain: no mesh, no collider.
    Dig(chunk, x, z, 12, ground, ActionType::Reset);
    chunk->ApplyModify();
    EXPECT_FALSE(chunk->HasVisualMesh());
    EXPECT_FALSE(Down(x, z));
    EXPECT_FALSE(Level(chunk, 0)->meshRenderer->enabled());
    EXPECT_FALSE(Level(chunk, 0)->meshCollider->enabled());
    EXPECT_FALSE(Level(chunk, 0)->GetMesh());
}

TEST_F(ChunkObjectTest, ALoadedChunkRebuildsItsMeshesAndCollider) {
    MakeTerrain();
    Start();
    Chunk* chunk = GetChunk({1, 0, 1});
    Dig(chunk, 48.3f, 48.6f, 4, HeightAt(48, 48));
    chunk->ApplyModify();
    const int vertices = Level(chunk, 0)->GetMesh()->vertexCount();
    ASSERT_TRUE(system->PersistAtRuntime());

    Restart();
    master->layer = kChunkLayer;
    MakeTerrain();
    Start();
    Chunk* loaded = nullptr;
    ASSERT_TRUE(system->GetChunk({1, 0, 1}, loaded));
    EXPECT_TRUE(loaded->HasVisualMesh());
    ASSERT_TRUE(Level(loaded, 0)->GetMesh());
    EXPECT_EQ(Level(loaded, 0)->GetMesh()->vertexCount(), vertices);
    const auto pit = Down(48.3f, 48.6f);
    ASSERT_TRUE(pit);
    EXPECT_EQ(pit->collider.get(), Level(loaded, 0)->meshCollider.get());
}

TEST_F(ChunkObjectTest, NavigationSourceIsLevelZerosMeshAtTheChunksPose) {
    master->colliderLodIndex = 1;
    StartTerrain();
    Chunk* chunk = GetChunk({1, 0, 2});
    engine::NavMeshBuildSource none = chunk->NavMeshBuildSource();
    EXPECT_FALSE(none.sourceMesh);

    Dig(chunk, 48.3f, 80.4f, 4, HeightAt(48, 80));
    chunk->ApplyModify();
    const engine::NavMeshBuildSource source = chunk->NavMeshBuildSource();
    EXPECT_EQ(source.shape, engine::NavMeshBuildSourceShape::Mesh);
    EXPECT_EQ(source.area, system->DefaultNavMeshArea());
    EXPECT_EQ(source.component.get(), chunk);
    EXPECT_EQ(source.size, system->GetChunkBounds().size());
    EXPECT_EQ(source.transform.GetPosition(), Vector3(32, 0.001f, 64));
    ASSERT_TRUE(source.sourceMesh);
    const engine::Mesh* lod0 = Level(chunk, 0)->GetMesh();
    EXPECT_EQ(source.sourceMesh->vertices, lod0->vertices());
    EXPECT_EQ(source.sourceMesh->triangles, lod0->triangles());
}

TEST_F(ChunkObjectTest, NeighboursAreMadeWhereTheSolidReachesASide) {
    StartTerrain();
    // Column 2's neighbour towards +x is the terrain's last column (3).
    Chunk* chunk = GetChunk({2, 0, 1});
    Dig(chunk, 64 + 29.5f, 48.6f, 3, HeightAt(93, 48));
    chunk->ApplyModify();
    ASSERT_TRUE(chunk->HasVisualMesh());
    // Until its bounds hold something the chunk asks for no neighbour.
    EXPECT_FALSE(chunk->NeedsNeighbour(Vector3i::right));
    chunk->GetVoxelChunk()->bounds.ExtendIfNeeded({26, 8, 14});
    chunk->GetVoxelChunk()->bounds.ExtendIfNeeded({30, 12, 18});

    EXPECT_TRUE(chunk->NeedsNeighbour(Vector3i::right));
    EXPECT_FALSE(chunk->NeedsNeighbour(Vector3i::left));
    EXPECT_FALSE(chunk->NeedsNeighbour(Vector3i::forward_right));  // z reaches neither side
    EXPECT_FALSE(chunk->NeedsNeighbour(Vector3i::up + Vector3i::right));

    chunk->EnsureNeededNeighboursExist();
    Chunk* made = nullptr;
    ASSERT_TRUE(system->GetChunk({3, 0, 1}, made));
    EXPECT_EQ(system->chunks.size(), 2u);
    // Made for its collider only: nothing of it shows.
    EXPECT_FALSE(made->HasVisualMesh());
    for (int i = 0; i < made->chunkLodGroup->LODCount(); ++i)
        EXPECT_FALSE(Level(made, i)->meshRenderer->enabled());

    // Past the terrain's far edge nothing is made.
    system->EnsureChunkExists({4, 0, 1});
    EXPECT_FALSE(system->GetChunk({4, 0, 1}, made));
}

TEST_F(ChunkObjectTest, AMissingVoxelStoreIsRepairedAndApplyNeedsPreparedMeshes) {
    StartTerrain();
    Chunk* chunk = GetChunk({1, 0, 1});
    engine::LogCapture log;
    chunk->ApplyModify();
    EXPECT_TRUE(log.Contains("prepared meshes"));
    EXPECT_FALSE(chunk->HasVisualMesh());

    engine::Object::DestroyImmediate(chunk->GetVoxelChunk()->gameObject());
    log.Clear();
    Dig(chunk, 48.3f, 48.6f, 4, HeightAt(48, 48));
    EXPECT_TRUE(
        log.Contains("VoxelChunk component is missing from Chunk children. Chunk "
                     "Chunk_1_0_1 is in incoherent state."));
    ASSERT_TRUE(chunk->GetVoxelChunk());
    chunk->ApplyModify();
    EXPECT_TRUE(chunk->HasVisualMesh());
    EXPECT_TRUE(Down(48.3f, 48.6f));
}

}  // namespace
