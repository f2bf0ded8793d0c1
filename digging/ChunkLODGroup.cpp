/*
 * Builds the child object that carries a chunk's levels of detail and routes rebuilt meshes to
 * them. Create fills the list of levels in index order, and later calls find a level purely by its
 * place in that list. With levels of detail on, the engine's LOD group receives the renderers and
 * their switch heights; with them off, a single level stands alone.
 */
#include "digging/ChunkLODGroup.h"

#include <cassert>

#include <fmt/format.h>

#include "digging/BurrowixSystem.h"
#include "digging/Chunk.h"
#include "digging/ChunkObject.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

ROLVEX_REFLECT(ChunkLODGroup, engine::Behaviour, lodGroup, chunks);

std::string ChunkLODGroup::GetName(const Burrowix::Vector3i& p) {
    return fmt::format("ChunkLODGroup_{}_{}_{}", p.x, p.y, p.z);
}

ChunkLODGroup* ChunkLODGroup::Create(const Burrowix::Vector3i& chunkPosition, Chunk& chunk,
                                     BurrowixSystem& system, engine::Terrain* terrain,
                                     const std::vector<engine::Ref<engine::Material>>& materials,
                                     int layer) {
    engine::GameObject* go = engine::GameObject::Create(GetName(chunkPosition));
    go->SetLayer(layer);
    // The identity local pose puts the group exactly at the chunk's origin, so the meshes need no
    // offset of their own.
    go->transform()->SetParent(chunk.transform(), false);
    go->transform()->SetLocalPosition(engine::Vector3::zero);
    go->transform()->SetLocalRotation(engine::Quaternion::identity);
    go->transform()->SetLocalScale(engine::Vector3::one);
    ChunkLODGroup* group = go->AddComponent<ChunkLODGroup>();

    // The single level collides whatever ColliderLodIndex says, and lodGroup stays null, which
    // PostBuild checks for.
    if (!system.CreateLODs()) {
        group->chunks.emplace_back(ChunkObject::Create(IndexToLod(0), chunkPosition, *group, true,
                                                       system, terrain, materials, layer));
        return group;
    }

    engine::LODGroup* lods = go->AddComponent<engine::LODGroup>();
    group->lodGroup = lods;
    const float heights[LodLevels] = {system.ScreenRelativeTransitionHeightLod0(),
                                      system.ScreenRelativeTransitionHeightLod1(),
                                      // The coarsest level is never culled.
                                      0.0f};
    std::vector<engine::LOD> levels;
    // Levels get strides 1, 2 and 4. A collider index outside 0 to 2 equals no i, so no level then
    // gets a collider.
    for (int i = 0; i < LodLevels; ++i) {
        ChunkObject* object =
            ChunkObject::Create(IndexToLod(i), chunkPosition, *group,
                                i == system.ColliderLodIndex(), system, terrain, materials, layer);
        group->chunks.emplace_back(object);
        engine::LOD level;
        level.screenRelativeTransitionHeight = heights[i];
        level.renderers.emplace_back(object->meshRenderer.get());
        levels.push_back(std::move(level));
    }
    lods->SetLODs(levels);
    return group;
}

bool ChunkLODGroup::PostBuild(int lodIndex, std::shared_ptr<engine::Mesh> visualMesh,
                              std::shared_ptr<engine::Mesh> collisionMesh) {
    assert(lodIndex >= 0 && lodIndex < LODCount());
    ChunkObject* object = chunks[static_cast<size_t>(lodIndex)].get();
    const bool shown = object && object->PostBuild(std::move(visualMesh), std::move(collisionMesh));
    // The bounds are recalculated after the swap, because the new mesh may reach further or less
    // far than the old one.
    if (LODCount() >= 2 && lodGroup) lodGroup->RecalculateBounds();
    return shown;
}

// Level 0 answers even when another level is the one that collides. The level keeps ownership, so
// the pointer should not be held across its next PostBuild.
engine::Mesh* ChunkLODGroup::GetMeshForNavigation() const {
    const ChunkObject* first = chunks.empty() ? nullptr : chunks.front().get();
    return first ? first->GetMesh() : nullptr;
}
