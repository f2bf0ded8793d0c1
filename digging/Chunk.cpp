#include "digging/Chunk.h"

#include <charconv>

#include <fmt/format.h>

#include "digging/BurrowixSystem.h"
#include "digging/VoxelChunk.h"
#include "engine/base/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

using Burrowix::Vector3i;

ROLVEX_REFLECT(Chunk, engine::Behaviour, burrowix, voxelChunk, chunkPosition, voxelPosition,
               worldPosition, sizeInWorld, hasVisualMesh);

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
        if (ec != std::errc{} || end != part.data() + part.size() || part.empty())
            return std::nullopt;
        name = cut == std::string_view::npos ? std::string_view{} : name.substr(cut + 1);
        if (axis < 2 && cut == std::string_view::npos) return std::nullopt;
    }
    return p;
}

Vector3i Chunk::GetVoxelPosition(const BurrowixSystem& system, const Vector3i& chunkPosition) {
    return chunkPosition * system.SizeOfMesh();
}

Chunk* Chunk::CreateChunk(const Vector3i& chunkPosition, BurrowixSystem& system, int layer) {
    const Vector3i voxelPosition = GetVoxelPosition(system, chunkPosition);
    const engine::Vector3& scale = system.heightmapScale;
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
    chunk->burrowix = &system;
    chunk->chunkPosition = chunkPosition;
    chunk->voxelPosition = voxelPosition;
    chunk->worldPosition = worldPosition;
    chunk->sizeInWorld = scale * static_cast<float>(system.SizeOfMesh());
    chunk->voxelChunk = VoxelChunk::Create(system, *chunk);
    return chunk;
}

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

void Chunk::RebuildMeshes() {
    hasVisualMesh = false;
}

void Chunk::PrepareKernelOperation() {
    LazyLoad();
    voxelChunk->PrepareKernelOperation();
}
