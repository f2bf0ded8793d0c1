/*
 * Ties one block of terrain voxels to the meshes that show it and collide for it. An edit runs in
 * two steps: Modify changes the voxels and prepares one mesh per level of detail, and ApplyModify
 * later hands them to the LOD group, so several chunks can change together. RebuildMeshes and
 * CreateWithoutOperation build and hand over in one go. Each of these paths records in
 * hasVisualMesh whether level 0 shows anything, which decides if neighbouring chunks are needed.
 * Voxels are loaded on demand through LazyLoad.
 */
#include "digging/Chunk.h"

#include <charconv>

#include <fmt/format.h>

#include "digging/BurrowixSystem.h"
#include "digging/ChunkLODGroup.h"
#include "digging/VoxelChunk.h"
#include "engine/base/Debug.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/terrain/Terrain.h"

using Burrowix::Vector3i;

ROLVEX_REFLECT(Chunk, engine::Behaviour, burrowix, chunkLodGroup, voxelChunk, chunkPosition,
               voxelPosition, worldPosition, sizeInWorld, hasVisualMesh);

BurrowixSystem* Chunk::GetBurrowix() const {
    return burrowix.get();
}
VoxelChunk* Chunk::GetVoxelChunk() const {
    return voxelChunk.get();
}
bool Chunk::IsLoaded() const {
    return voxelChunk && voxelChunk->IsLoaded();
}

std::string Chunk::GetName(const Vector3i& p) {
    return fmt::format("Chunk_{}_{}_{}", p.x, p.y, p.z);
}

// Reads back what GetName writes, with or without the file suffix: "Chunk_1_-2_3.vox3" gives (1,
// -2, 3).
std::optional<Vector3i> Chunk::GetPositionFromName(std::string_view name) {
    constexpr std::string_view prefix = "Chunk_", suffix = ".vox3";
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    if (name.ends_with(suffix)) name.remove_suffix(suffix.size());
    Vector3i p;
    for (int axis = 0; axis < 3; ++axis) {
        const size_t cut = name.find('_');
        const std::string_view part = name.substr(0, cut);
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), p[axis]);
        // The number must fill its whole part, so "1x", an empty part and a value too large for
        // the coordinate are all refused.
        if (ec != std::errc{} || end != part.data() + part.size() || part.empty())
            return std::nullopt;
        name = cut == std::string_view::npos ? std::string_view{} : name.substr(cut + 1);
        // The first two numbers must be followed by a separator, otherwise a coordinate is
        // missing.
        if (axis < 2 && cut == std::string_view::npos) return std::nullopt;
    }
    return p;
}

// The chunk's lowest voxel corner: with a mesh size of 16, chunk (2, -1, 0) starts at voxel (32,
// -16, 0).
Vector3i Chunk::GetVoxelPosition(const BurrowixSystem& system, const Vector3i& chunkPosition) {
    return chunkPosition * system.SizeOfMesh();
}

Chunk* Chunk::CreateChunk(const Vector3i& chunkPosition, BurrowixSystem& system,
                          engine::Terrain* terrain,
                          const std::vector<engine::Ref<engine::Material>>& materials, int layer) {
    const Vector3i voxelPosition = GetVoxelPosition(system, chunkPosition);
    const engine::Vector3& scale = system.heightmapScale;
    // Relative to the terrain system's transform, since it is used as the local position below.
    // Only x and z are scaled.
    const engine::Vector3 worldPosition{static_cast<float>(voxelPosition.x) * scale.x,
                                        static_cast<float>(voxelPosition.y),
                                        static_cast<float>(voxelPosition.z) * scale.z};

    engine::GameObject* go = engine::GameObject::Create(GetName(chunkPosition));
    go->SetLayer(layer);
    go->transform()->SetParent(system.transform(), false);
    // A thousandth of a unit above the terrain surface it covers.
    go->transform()->SetLocalPosition(worldPosition + engine::Vector3{0, 0.001f, 0});
    go->transform()->SetLocalRotation(engine::Quaternion::identity);
    go->transform()->SetLocalScale(engine::Vector3::one);

    Chunk* chunk = go->AddComponent<Chunk>();
    // The position fields are filled before the voxel store and LOD group are created, because
    // both receive this chunk.
    chunk->burrowix = &system;
    chunk->chunkPosition = chunkPosition;
    chunk->voxelPosition = voxelPosition;
    chunk->worldPosition = worldPosition;
    chunk->sizeInWorld = scale * static_cast<float>(system.SizeOfMesh());
    chunk->voxelChunk = VoxelChunk::Create(system, *chunk);
    chunk->chunkLodGroup =
        ChunkLODGroup::Create(chunkPosition, *chunk, system, terrain, materials, layer);
    return chunk;
}

// Makes sure that voxelChunk is set and its voxels are requested before use. A lost reference is
// first looked up among the children, inactive ones included, and a new store is created only if
// none is found.
void Chunk::LazyLoad() {
    if (IsLoaded()) return;
    if (!voxelChunk) {
        voxelChunk = gameObject()->GetComponentInChildren<VoxelChunk>(true);
        if (!voxelChunk) {
            engine::Debug::LogError(
                "VoxelChunk component is missing from Chunk children. Chunk " +
                gameObject()->name() +
                " is in incoherent state. Creating a new VoxelChunk to fix this...");
            voxelChunk = VoxelChunk::Create(*burrowix, *this);
        }
    }
    LoadVoxels(false);
}

// Returns true only if a new store had to be created. Voxels are matched to the terrain only on
// request; LazyLoad does not ask for it.
bool Chunk::LoadVoxels(bool syncVoxelsWithTerrain) {
    bool created = false;
    if (!voxelChunk) voxelChunk = gameObject()->GetComponentInChildren<VoxelChunk>(true);
    if (!voxelChunk) {
        // Create loads the new store itself.
        voxelChunk = VoxelChunk::Create(*burrowix, *this);
        created = true;
    } else {
        voxelChunk->Load();
    }
    if (syncVoxelsWithTerrain) voxelChunk->RefreshVoxels();
    return created;
}

int Chunk::LODCount() const {
    return chunkLodGroup ? chunkLodGroup->LODCount() : 0;
}

bool Chunk::IsColliderLevel(int i) const {
    // A chunk with a single level uses it for collision whatever the configured index: with index
    // 2 and one level, level 0 still gets the collider.
    return i == burrowix->ColliderLodIndex() || LODCount() == 1;
}

// Edits the voxels and queues the resulting meshes; the displayed ones stay until ApplyModify. It
// must be followed by ApplyModify before the next call, because the queues are appended to, not
// replaced.
void Chunk::Modify(Burrowix::BrushType brush, Burrowix::ActionType action, float intensity,
                   const engine::Vector3& operationTerrainPosition, float radius, float coneHeight,
                   bool upsideDown, int textureIndex, bool cutDetails, bool isTargetIntensity) {
    LazyLoad();
    // The voxel store works in chunk-local coordinates, hence the subtraction.
    voxelChunk->DoOperation(brush, action, intensity, operationTerrainPosition - worldPosition,
                            radius, coneHeight, upsideDown, textureIndex, cutDetails,
                            isTargetIntensity);
    for (int i = 0; i < LODCount(); ++i) {
        std::shared_ptr<engine::Mesh> mesh =
            voxelChunk->BuildVisualMesh(ChunkLODGroup::IndexToLod(i));
        nextVisualMeshes.push_back(mesh);
        // The null entries keep both queues in step, so that index i means the same level in each.
        // The collider level shares its visual mesh.
        nextCollisionMeshes.push_back(IsColliderLevel(i) ? mesh : nullptr);
    }
}

void Chunk::ApplyModify() {
    const auto levels = static_cast<size_t>(LODCount());
    // Each queue must hold exactly one entry per level. Two edits of a two-level chunk without a
    // swap would leave 4 entries against 2. Clearing them lets the next edit start from empty
    // queues.
    if (nextVisualMeshes.size() != levels || nextCollisionMeshes.size() != levels) {
        engine::Debug::LogError(fmt::format(
            "Chunk {} has {} prepared meshes for {} levels of detail; nothing was swapped in",
            gameObject()->name(), nextVisualMeshes.size(), levels));
        nextVisualMeshes.clear();
        nextCollisionMeshes.clear();
        return;
    }
    for (size_t i = 0; i < levels; ++i) {
        const bool shown = chunkLodGroup->PostBuild(
            static_cast<int>(i), std::move(nextVisualMeshes[i]), std::move(nextCollisionMeshes[i]));
        if (i == 0) hasVisualMesh = shown;
    }
    nextVisualMeshes.clear();
    nextCollisionMeshes.clear();
}

// Rebuilds and shows the meshes from the present voxels, without an edit and without loading; a
// chunk with no voxel store is left as it is.
void Chunk::RebuildMeshes() {
    if (!voxelChunk) return;
    for (int i = 0; i < LODCount(); ++i) {
        std::shared_ptr<engine::Mesh> mesh =
            voxelChunk->BuildVisualMesh(ChunkLODGroup::IndexToLod(i));
        const bool shown = chunkLodGroup->PostBuild(i, mesh, IsColliderLevel(i) ? mesh : nullptr);
        if (i == 0) hasVisualMesh = shown;
    }
}

// Gives the chunk its collision mesh but passes no visual mesh for any level, so visual meshes are
// not built for levels without a collider.
void Chunk::CreateWithoutOperation() {
    LazyLoad();
    for (int i = 0; i < LODCount(); ++i) {
        std::shared_ptr<engine::Mesh> collision;
        if (IsColliderLevel(i))
            collision = voxelChunk->BuildVisualMesh(ChunkLODGroup::IndexToLod(i));
        const bool shown = chunkLodGroup->PostBuild(i, nullptr, std::move(collision));
        if (i == 0) hasVisualMesh = shown;
    }
}

// Tells whether the dug region comes close enough to the side, edge or corner in direction d. Each
// nonzero axis of d has to pass, so a diagonal neighbour needs closeness on all its axes.
bool Chunk::NeedsNeighbour(const Vector3i& d) const {
    if (!hasVisualMesh || !voxelChunk || voxelChunk->TriggerBounds().IsVirgin()) return false;
    const ChunkTriggerBounds& b = voxelChunk->TriggerBounds();
    for (int axis = 0; axis < 3; ++axis) {
        // The margin is 4 units, inclusive: with a size of 16, a minimum of 4 or less reaches the
        // lower neighbour and a maximum of 12 or more the upper one.
        if (d[axis] < 0 && b.Min()[axis] > 4) return false;
        if (d[axis] > 0 && b.Max()[axis] < sizeInWorld[axis] - 4) return false;
    }
    return true;
}

void Chunk::EnsureNeededNeighboursExist() {
    for (const Vector3i& d : Vector3i::allDirections)
        if (NeedsNeighbour(d)) burrowix->EnsureChunkExists(chunkPosition + d);
}

// Describes the chunk for navigation building. Without a navigation mesh, sourceMesh is left unset
// while the other fields are still filled in.
engine::NavMeshBuildSource Chunk::NavMeshBuildSource() {
    engine::NavMeshBuildSource source;
    source.shape = engine::NavMeshBuildSourceShape::Mesh;
    source.area = burrowix->DefaultNavMeshArea();
    source.transform = transform()->localToWorldMatrix();
    if (const engine::Mesh* mesh = chunkLodGroup ? chunkLodGroup->GetMeshForNavigation() : nullptr)
        source.sourceMesh =
            engine::NavMeshBuildSource::MakeMesh(mesh->vertices(), mesh->triangles());
    source.component = this;
    source.size = burrowix->GetChunkBounds().size();
    return source;
}

void Chunk::PrepareKernelOperation() {
    // Guarantees a voxel store for the call below, even if the chunk was never edited.
    LazyLoad();
    voxelChunk->PrepareKernelOperation();
}
