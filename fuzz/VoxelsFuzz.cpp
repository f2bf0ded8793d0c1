// The digging files: the input, repeated, as a chunk's voxel file (8 bytes a voxel,
// any bit pattern), meshed at the stride and for the view or the collider as its
// first byte says; and the input read as a metadata file and as a hole map. A mesh
// must index only its own vertices.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "digging/BurrowixMaster.h"
#include "digging/BurrowixSystem.h"
#include "digging/Chunk.h"
#include "digging/HeightFeeder.h"
#include "digging/TerrainCutter.h"
#include "digging/VoxelChunk.h"
#include "engine/data/Application.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/terrain/Terrain.h"
#include "fuzz/FuzzInput.h"

namespace {

VoxelChunk* chunk = nullptr;

/// A gentle 65² terrain with its digging system, started without persistence: the
/// chunk at the origin is the one every input fills.
VoxelChunk* MakeChunk() {
    engine::Application::SetPersistentDataPath(rolvex_fuzz::Scratch() + "/persistent");
    engine::Application::SetDataPath(rolvex_fuzz::Scratch() + "/app");
    engine::GameObject::Create("Burrowix Master")->AddComponent<BurrowixMaster>();
    auto data = std::make_shared<engine::TerrainData>();
    constexpr int resolution = 65;
    data->SetHeightmapResolution(resolution);
    data->SetSize({64.0f, 100.0f, 64.0f});
    engine::Array2D<float> heights(resolution, resolution);
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x)
            heights(z, x) = (10.0f + x * 0.01f + z * 0.02f) / 100.0f;
    data->SetHeights(0, 0, heights);
    engine::GameObject* terrain = engine::Terrain::CreateTerrainGameObject(data);
    engine::GameObject* go = engine::GameObject::Create("Burrowix");
    go->transform()->SetParent(terrain->transform(), false);
    auto* system = go->AddComponent<BurrowixSystem>();
    system->guid = "fuzz";
    system->PreInit(false);
    system->Init(Burrowix::LoadType::Minimal_and_LoadVoxels);
    Chunk* c = nullptr;
    system->GetOrCreateChunk({0, 0, 0}, c);
    return c ? c->GetVoxelChunk() : nullptr;
}

void CheckMesh(const engine::Mesh* mesh) {
    if (!mesh) return;
    const size_t vertices = mesh->vertices().size();
    for (const int32_t index : mesh->triangles())
        if (index < 0 || static_cast<size_t>(index) >= vertices) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rolvex_fuzz::Quiet();
    chunk = MakeChunk();
    if (!chunk || chunk->voxelArray.empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    bool virgin = false;
    engine::Vector3 minimum, maximum;
    VoxelChunk::ReadMetadataFile(bytes, virgin, minimum, maximum);
    const int n = static_cast<int>(std::sqrt(static_cast<double>(size)));
    TerrainCutter20193::DecodeHoleMap(bytes, n);

    // The input, repeated, as the chunk's voxel file.
    if (size < sizeof(Burrowix::Voxel)) return 0;
    std::vector<uint8_t> file(chunk->voxelArray.size() * sizeof(Burrowix::Voxel));
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = data[i % size];
    if (!VoxelChunk::ReadVoxelFile(chunk->sizeVox, file, chunk->voxelArray)) return 0;
    // The first byte picks the stride, the mesh kind and whether unaltered cells count.
    const int lod = 1 << (data[0] % 3);
    const bool alteredOnly = data[0] & 4;
    const bool collider = data[0] & 8;
    CheckMesh(chunk->BuildMesh(lod, 0.0f, alteredOnly, collider).get());
    return 0;
}
