/*
 * Manages the chunks of one terrain: sets up its scales and helpers, loads chunks from the scene
 * and from voxel files, converts between world and chunk positions, and writes changes back.
 * PreInit must run first to find the terrain and master, then Init works out the scales and calls
 * Reload, which prepares the cutter and height feeder and fills the chunk map. That map is the
 * shared state: loading, lookups, bounds and navigation all go through it. Changed voxel stores
 * collect in chunksToPersist until PersistAtRuntime writes them with the hole map. File paths are
 * built from guid and persistenceSubPath, and an empty path means the folder was refused.
 */
#include "digging/BurrowixSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "digging/BurrowixMaster.h"
#include "digging/Chunk.h"
#include "digging/TerrainCutter.h"
#include "digging/VoxelChunk.h"
#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

using Burrowix::LoadType;
using Burrowix::Vector2i;
using Burrowix::Vector3i;
using engine::Debug;
using engine::Path;
using engine::Vector3;

ROLVEX_REFLECT(Vector3i, void, x, y, z);
ROLVEX_REFLECT_ENUM(Burrowix::TerrainMaterialType, Standard, RenderPipelineA, RenderPipelineB,
                    RenderPipelineC, TerrainShaderA, TerrainShaderB);
ROLVEX_REFLECT(BurrowixSystem, engine::Behaviour, master, guid, version, basePathData, cutter,
               heightmapScale, holeMapScale, Terrain, Materials, materialType, terrainTextures,
               chunksInStreamingAssets, persistenceSubPath, ShowDebug);

// ---- sizes ----

int BurrowixSystem::SizeOfMesh() const {
    // Like the other forwarders below, this reads master without a check, so it may be called only
    // once PreInit has found one.
    return master->SizeOfMesh();
}
int BurrowixSystem::SizeVox() const {
    return master->SizeVox();
}
int BurrowixSystem::ResolutionMult() const {
    return master->ResolutionMult();
}
int BurrowixSystem::Layer() const {
    return master->Layer();
}
bool BurrowixSystem::CreateLODs() const {
    return master->CreateLODs();
}
int BurrowixSystem::ColliderLodIndex() const {
    return master->ColliderLodIndex();
}
float BurrowixSystem::ScreenRelativeTransitionHeightLod0() const {
    return master->ScreenRelativeTransitionHeightLod0();
}
float BurrowixSystem::ScreenRelativeTransitionHeightLod1() const {
    return master->ScreenRelativeTransitionHeightLod1();
}
bool BurrowixSystem::EnableOcclusionCulling() const {
    return master->EnableOcclusionCulling();
}

int BurrowixSystem::TerrainChunkWidth() const {
    // Integer division drops the heightmap's extra edge sample, and the 1 turns a count into a
    // highest index. A resolution of 513 with multiplier 1 and 16 voxels per chunk gives 513 / 16
    // = 32, so chunks run from 0 to 31.
    return Terrain->terrainData()->heightmapResolution() * ResolutionMult() / SizeOfMesh() - 1;
}

Vector3 BurrowixSystem::CutMargin() const {
    // At least 2 world units, or a little over two hole cells when those are larger: cells of 0.5
    // give 1.05 and so 2, cells of 2 give 4.2.
    return {std::max(2.0f, 2.1f * holeMapScale.x), std::max(2.0f, 2.1f * holeMapScale.y),
            std::max(2.0f, 2.1f * holeMapScale.z)};
}

bool BurrowixSystem::IsInitialized() const {
    // The height feeder is made only in Reload, so this stays false until Init has got through its
    // checks.
    return Terrain && Terrain->terrainData() && master && cutter && heightFeeder;
}

// ---- set-up ----

void BurrowixSystem::PreInit(bool enablePersistence) {
    disablePersistence = !enablePersistence;
    engine::Transform* parent = transform()->parent();
    engine::Terrain* terrain =
        parent ? parent->gameObject()->GetComponent<engine::Terrain>() : nullptr;
    // Stored even when null, so that a failed PreInit makes Init return instead of working on an
    // earlier terrain.
    Terrain = terrain;
    if (!terrain) {
        Debug::LogError("BurrowixSystem component can only be added as a child of a terrain.");
        return;
    }
    master = engine::FindObjectOfType<BurrowixMaster>();
    if (!master) Debug::LogError("A BurrowixMaster is required in the scene.");
}

void BurrowixSystem::Init(const LoadType& loadType) {
    // Silent, because PreInit has already logged a missing terrain or master.
    if (!Terrain || !Terrain->terrainData() || !master) return;
    const engine::TerrainData& data = *Terrain->terrainData();
    const auto mult = static_cast<float>(ResolutionMult());
    // Each heightmap sample is split into ResolutionMult voxels: samples 2 units apart with a
    // multiplier of 2 give voxels 1 unit wide. The y taken from the terrain data is a height
    // scale, not a voxel size, so the next line replaces it.
    heightmapScale = data.heightmapScale() / mult;
    heightmapScale.y = 1.0f / mult;
    const auto holes = static_cast<float>(data.holesResolution());
    // A terrain 1000 units wide with 500 hole cells gives cells of 2 units. Both scales must be
    // set before Reload, since placing chunks and computing bounds depend on them.
    holeMapScale = {data.size().x / holes, 1.0f, data.size().z / holes};
    Reload(loadType);
}

void BurrowixSystem::Reload(const LoadType& loadType) {
    // The coordinate conversions below add only the terrain's position, so any rotation or scale
    // on the terrain, or any offset on this child, would put chunks in the wrong place. That is
    // why they are all reset on every reload.
    gameObject()->SetLayer(master->layer);
    Terrain->transform()->SetRotation(engine::Quaternion::identity);
    Terrain->transform()->SetLocalScale(Vector3::one);
    transform()->SetLocalPosition(Vector3::zero);
    transform()->SetLocalRotation(engine::Quaternion::identity);
    transform()->SetLocalScale(Vector3::one);

    if (cutter && !TerrainCutter::IsGoodVersion(cutter.get())) {
        engine::Object::DestroyImmediate(cutter.get());
        // Clearing the reference lets the two fallbacks below run: first a cutter already on this
        // object, then a new one.
        cutter = nullptr;
    }
    if (!cutter) cutter = GetComponent<TerrainCutter>();
    if (!cutter) cutter = TerrainCutter20193::CreateInstance(*this);
    cutter->Refresh();
    // The terrain's own holes, before any dug ones come in from the persisted map: a
    // new game goes back to them.
    if (!ownHoles_) {
        // Taken on the first reload only. By a later one the terrain may already carry dug holes,
        // which would then pass for its own.
        const engine::TerrainData& data = *Terrain->terrainData();
        const int n = data.holesResolution();
        ownHoles_ = data.GetHoles(0, 0, n, n);
    }
    const std::string holeMap = GetTransparencyMapRuntimePath();
    // No file is the normal case before the first save; the terrain then keeps the holes it has.
    if (!holeMap.empty() && engine::File::Exists(holeMap)) cutter->LoadFrom(holeMap);
    cutter->Apply(true);

    // Starts from an empty map with 100 buckets reserved, so chunks from an earlier load do not
    // block the file loads, which skip any position already present.
    chunks = ChunkMap(100);
    heightFeeder =
        std::make_unique<Burrowix::TerrainHeightFeeder>(*Terrain->terrainData(), ResolutionMult());
    // Stores still waiting to be written are forgotten here, so changes worth keeping must be
    // persisted before a reload.
    chunksToPersist.clear();
    builtChunks.clear();
    sceneChunks_.clear();

    // Runs backwards because destroying a child shifts the ones after it down; going forwards
    // would skip some.
    for (int i = transform()->childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = transform()->GetChild(i)->gameObject();
        Chunk* chunk = child->GetComponent<Chunk>();
        if (!chunk) continue;
        if (chunk->burrowix.get() != this)
            Debug::LogError(
                "Chunk is badly defined. Missing/wrong cutter and/or burrowix reference.");
        // When meshes are to be rebuilt, the scene's chunk objects are dropped and left out of the
        // map, so LoadChunks can create them afresh from their voxel files.
        if (loadType.rebuildMeshes) {
            engine::Object::DestroyImmediate(child);
        } else {
            chunks[chunk->chunkPosition] = chunk;
            sceneChunks_.push_back(chunk->chunkPosition);
        }
    }
    LoadChunks(loadType);
    // Creating chunks only ever widens the bounds, so they are worked out again from the final set
    // to lose what an earlier load left behind.
    ComputeBounds();
}

// ---- chunk loading ----

void BurrowixSystem::LoadChunks(const LoadType& loadType) {
    if (loadType.loadVoxels) {
        // Loading may add chunks; walk a copy.
        std::vector<engine::Ref<Chunk>> existing;
        for (const auto& [position, chunk] : chunks)
            existing.push_back(chunk);
        // The copy holds references, so a chunk that has gone in the meantime is skipped.
        for (const auto& chunk : existing)
            if (chunk) LoadChunk(loadType.rebuildMeshes, loadType.syncVoxelsWithTerrain, *chunk);
    }
    // Persistent files first: a chunk found there is registered, so the packaged copy
    // of the same chunk is skipped.
    const std::string persistent = PersistentRuntimePathData();
    if (!persistent.empty()) LoadChunksFromDir(loadType, persistent);
    LoadChunksFromStreamingAssetsDir(loadType);
}

void BurrowixSystem::LoadChunksFromDir(const LoadType& loadType, const std::string& folder) {
    // A missing folder just means nothing has been saved yet, so it is not reported.
    if (!engine::Directory::Exists(folder)) return;
    // The pattern must stay in step with VoxelFileExtension, which names the files when they are
    // written. Files with the two legacy extensions are not picked up.
    for (const std::string& file : engine::Directory::GetFiles(folder, "*.vox3")) {
        // Only the position is taken from the file name; the path itself is not passed on. A name
        // that does not parse costs that one file, not the whole load.
        const auto position = Chunk::GetPositionFromName(Path::GetFileName(file));
        if (!position) {
            Debug::LogWarning("Skipping voxel file with an unexpected name: " + file);
            continue;
        }
        LoadChunkFromFile(loadType, *position);
    }
}

void BurrowixSystem::LoadChunksFromStreamingAssetsDir(const LoadType& loadType) {
    if (chunksInStreamingAssets.empty()) return;
    Debug::Log(fmt::format("Burrowix will now load {} chunks from StreamingAssets folder",
                           chunksInStreamingAssets.size()));
    for (const Vector3i& position : chunksInStreamingAssets)
        LoadChunkFromFile(loadType, position);
}

void BurrowixSystem::LoadChunkFromFile(const LoadType& loadType, const Vector3i& p) {
    // The first source to register a position wins, and files for positions outside this terrain
    // are ignored.
    if (chunks.contains(p) || !IsChunkBelongingToMe(p)) return;
    Chunk* chunk = nullptr;
    // Past the check above the position is free, so the chunk is newly made and gets its voxels
    // and meshes whatever loadType says.
    const bool existed = GetOrCreateChunk(p, chunk);
    if (loadType.loadVoxels || !existed)
        LoadChunk(!existed || loadType.rebuildMeshes, loadType.syncVoxelsWithTerrain, *chunk);
}

void BurrowixSystem::LoadChunk(bool rebuildMeshes, bool syncVoxelsWithTerrain, Chunk& chunk) {
    // LoadVoxels stands on the left so that it runs even when a rebuild is already certain; the
    // other way round, the short circuit would build meshes from voxels that were never loaded.
    if (chunk.LoadVoxels(syncVoxelsWithTerrain) || rebuildMeshes) chunk.RebuildMeshes();
}

bool BurrowixSystem::GetOrCreateChunk(const Vector3i& position, Chunk*& chunk) {
    // An entry whose chunk is null counts as missing, and the assignment below replaces it.
    if (GetChunk(position, chunk)) return true;
    chunk = Chunk::CreateChunk(position, *this, Terrain.get(), Materials, master->layer);
    // Registered before it has any voxels or meshes: filling a new chunk is up to the caller,
    // which is why the return value tells new from old.
    chunks[position] = chunk;
    ExpandBoundsByChunk(*chunk);
    return false;
}

bool BurrowixSystem::GetChunk(const Vector3i& position, Chunk*& chunk) const {
    const auto it = chunks.find(position);
    chunk = it == chunks.end() ? nullptr : it->second.get();
    return chunk != nullptr;
}

std::vector<float> BurrowixSystem::GrabAlphamaps(const Vector2i& from, const Vector2i& to,
                                                 int& alphamapCount) const {
    const engine::TerrainData& data = *Terrain->terrainData();
    // Set before the early return, so the caller gets the layer count even when the window is
    // empty.
    alphamapCount = data.alphamapLayers();
    const int width = to.x - from.x, height = to.y - from.y;
    if (width <= 0 || height <= 0 || alphamapCount == 0) return {};
    const engine::Array3D<float> maps = data.GetAlphamaps(from.x, from.y, width, height);
    // Starts at zero so that, if the engine returns a smaller window than asked for, the cells it
    // left out have weight 0 and the index layout still holds.
    std::vector<float> out(static_cast<size_t>(width) * height * alphamapCount, 0.0f);
    // The engine's array runs by row (z) first, the output by x first. With height 4 and 3 layers,
    // x 1, z 2, layer 1 lands at (1 * 4 + 2) * 3 + 1 = 19.
    for (int z = 0; z < std::min(height, maps.rows()); ++z)
        for (int x = 0; x < std::min(width, maps.columns()); ++x)
            for (int k = 0; k < std::min(alphamapCount, maps.layers()); ++k)
                out[(static_cast<size_t>(x) * height + z) * alphamapCount + k] = maps(z, x, k);
    return out;
}

void BurrowixSystem::EnsureChunkExists(const Vector3i& p) {
    // The last column and row belong to the terrain like the others.
    if (!IsChunkBelongingToMe(p)) return;
    Chunk* chunk = nullptr;
    // A chunk that already exists is left untouched, so calling this repeatedly is harmless to dug
    // voxels.
    if (!GetOrCreateChunk(p, chunk)) chunk->CreateWithoutOperation();
}

// ---- coordinates and neighbours ----

bool BurrowixSystem::IsChunkBelongingToMe(const Vector3i& p) const {
    // Height is not limited: y may be any value, since chunks can lie at any depth or height
    // within the terrain's footprint.
    return p.x >= 0 && p.x <= TerrainChunkWidth() && p.z >= 0 && p.z <= TerrainChunkHeight();
}

// Only the side on which the position leaves the terrain matters, not how far: x -1 and x -5 both
// lead to the left neighbour. The position is not converted, so it still counts from this
// terrain's origin.
BurrowixSystem* BurrowixSystem::GetNeighborAt(const Vector3i& p) {
    const engine::Terrain* t = Terrain.get();
    if (!t) return nullptr;
    // These accept null and pass it on, so a step past the edge of the terrain grid ends in null
    // instead of a crash.
    auto bottom = [](const engine::Terrain* x) { return x ? x->bottomNeighbor() : nullptr; };
    auto top = [](const engine::Terrain* x) { return x ? x->topNeighbor() : nullptr; };
    auto side = [](const engine::Terrain* x, bool leftSide) {
        return x ? (leftSide ? x->leftNeighbor() : x->rightNeighbor()) : nullptr;
    };
    const bool zBelow = p.z<0, zAbove = p.z> TerrainChunkHeight();
    if (p.x >= 0 && p.x <= TerrainChunkWidth()) {
        if (zBelow) return GetBurrowixSystemOf(bottom(t));
        if (!zAbove) return this;
        return GetBurrowixSystemOf(top(t));
    }
    const bool leftSide = p.x < 0;
    const engine::Terrain* s = side(t, leftSide);
    if (!zBelow && !zAbove) return GetBurrowixSystemOf(s);
    // A corner: through the side neighbour, else through the one below or above.
    const engine::Terrain* vertical = zBelow ? bottom(t) : top(t);
    const engine::Terrain* corner = nullptr;
    // The route through the terrain below or above is tried only when there is no side neighbour
    // at all.
    if (s)
        corner = zBelow ? bottom(s) : top(s);
    else if (vertical)
        corner = side(vertical, leftSide);
    return GetBurrowixSystemOf(corner);
}

BurrowixSystem* BurrowixSystem::GetBurrowixSystemOf(const engine::Terrain* terrain) {
    if (!terrain) return nullptr;
    const engine::Transform* t = terrain->transform();
    // Looks at direct children only, matching PreInit, which accepts a system only directly under
    // its terrain. The first one found is used.
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* system = t->GetChild(i)->gameObject()->GetComponent<BurrowixSystem>())
            return system;
    return nullptr;
}

Vector3i BurrowixSystem::ToChunkPosition(const Vector3& worldPosition) const {
    const Vector3 p = worldPosition - Terrain->GetPosition();
    // Height is not divided, because a chunk is SizeOfMesh world units tall whatever the
    // horizontal scale. With 16 voxels per chunk and a scale of 2, an offset of (70, 20, 0)
    // becomes voxel (35, 20, 0) and chunk (2, 1, 0).
    const Vector3i voxel(p.x / heightmapScale.x, p.y, p.z / heightmapScale.z);
    return voxel / SizeOfMesh();
}

Vector3 BurrowixSystem::ToWorldPosition(const Vector3i& c) const {
    const auto n = static_cast<float>(SizeOfMesh());
    // Reverses ToChunkPosition up to rounding: with the same numbers chunk (2, 1, 0) starts at
    // offset (64, 16, 0).
    return Vector3{static_cast<float>(c.x) * n * heightmapScale.x, static_cast<float>(c.y) * n,
                   static_cast<float>(c.z) * n * heightmapScale.z} +
           Terrain->GetPosition();
}

engine::Bounds BurrowixSystem::GetChunkBounds() const {
    const auto n = static_cast<float>(SizeOfMesh());
    const Vector3 size{n * heightmapScale.x, n, n * heightmapScale.z};
    // The centre is half the size, so the box starts at the chunk's own origin instead of being
    // centred on it.
    return engine::Bounds(size * 0.5f, size);
}

void BurrowixSystem::ExpandBoundsByChunk(const Chunk& chunk) {
    ExpandBounds(chunk.worldPosition, chunk.worldPosition + GetChunkBounds().size());
}

void BurrowixSystem::ComputeBounds() {
    bool first = true;
    for (const auto& [position, ref] : chunks) {
        const Chunk* chunk = ref.get();
        if (!chunk) continue;
        // The first chunk replaces the old bounds instead of widening them; otherwise a previous
        // or default box would remain part of the result.
        if (first) {
            bounds.SetMinMax(chunk->worldPosition, chunk->worldPosition + GetChunkBounds().size());
            first = false;
        } else {
            ExpandBoundsByChunk(*chunk);
        }
    }
}

void BurrowixSystem::AddNavMeshSources(std::vector<engine::NavMeshBuildSource>& sources) {
    for (const auto& [position, ref] : chunks) {
        Chunk* chunk = ref.get();
        if (!chunk) continue;
        engine::NavMeshBuildSource source = chunk->NavMeshBuildSource();
        // A chunk without a navigation mesh gives a source with no mesh, which is left out.
        if (source.sourceMesh) sources.push_back(std::move(source));
    }
}

void BurrowixSystem::ExpandBounds(const Vector3& min, const Vector3& max) {
    // Takes the union on each axis, so the box can only grow; shrinking it takes ComputeBounds.
    const Vector3 a = bounds.min(), b = bounds.max();
    bounds.SetMinMax({std::min(a.x, min.x), std::min(a.y, min.y), std::min(a.z, min.z)},
                     {std::max(b.x, max.x), std::max(b.y, max.y), std::max(b.z, max.z)});
}

// ---- folders and files ----

std::string BurrowixSystem::PersistentRuntimePathData() const {
    // The folder is deleted whole on a new game, so its name parts must stay below the
    // digging folder.
    const bool guidOk = guid.empty() || Path::IsSafeRelative(guid);
    // Both parts may be empty, which simply leaves out that folder level.
    const bool subOk = persistenceSubPath.empty() || Path::IsSafeRelative(persistenceSubPath);
    if (!guidOk || !subOk) {
        // Nearly every path lookup comes through here, so the error is logged once per system and
        // not for each chunk.
        if (!pathWarned_) {
            pathWarned_ = true;
            Debug::LogError(fmt::format(
                "Burrowix data folder refused: guid '{}' and persistenceSubPath '{}' must be "
                "plain relative folder names",
                guid, persistenceSubPath));
        }
        return {};
    }
    std::string folder =
        Path::Combine(engine::Application::persistentDataPath(), BurrowixMaster::ParentFolder);
    folder = Path::Combine(folder, persistenceSubPath);
    return Path::Combine(folder, guid);
}

std::string BurrowixSystem::StreamingAssetsPathData() const {
    // Refused without a message of its own. The packaged path has no persistenceSubPath level, so
    // all sub-paths share the same packaged chunks.
    if (!guid.empty() && !Path::IsSafeRelative(guid)) return {};
    return Path::Combine(Path::Combine(engine::Application::dataPath(), PackagedDataFolder),
                         Path::Combine(BurrowixMaster::ParentFolder, guid));
}

std::string BurrowixSystem::GetPathVoxelFile(const Vector3i& chunkPosition,
                                             bool forPersistence) const {
    const std::string name = Chunk::GetName(chunkPosition) + "." + std::string(VoxelFileExtension);
    const std::string persistent = PersistentRuntimePathData();
    const std::string persistentFile = persistent.empty() ? "" : Path::Combine(persistent, name);
    // Writing always targets the persistent folder, whether or not the file exists. Reading
    // prefers a saved file there and otherwise falls back to the packaged one, so an untouched
    // chunk still finds its shipped voxels.
    if (forPersistence || (!persistentFile.empty() && engine::File::Exists(persistentFile)))
        return persistentFile;
    const std::string packaged = StreamingAssetsPathData();
    return packaged.empty() ? "" : Path::Combine(packaged, name);
}

std::string BurrowixSystem::GetPathVoxelMetadataFile(const Vector3i& chunkPosition,
                                                     bool forPersistence) const {
    // Derived from the chosen voxel path instead of looking for the metadata file itself, so the
    // two always come from the same folder.
    const std::string voxels = GetPathVoxelFile(chunkPosition, forPersistence);
    return voxels.empty() ? "" : Path::ChangeExtension(voxels, VoxelMetadataFileExtension);
}

std::string BurrowixSystem::GetTransparencyMapRuntimePath() const {
    const std::string persistent = PersistentRuntimePathData();
    return persistent.empty() ? "" : Path::Combine(persistent, TransparencyMapFileName);
}

// ---- persistence ----

void BurrowixSystem::EnsureChunkWillBePersisted(VoxelChunk& voxelChunk) {
    if (disablePersistence) return;
    // A linear search keeps each store in the list once while preserving the joining order, which
    // a set would lose.
    for (const auto& ref : chunksToPersist)
        if (ref.get() == &voxelChunk) return;
    chunksToPersist.emplace_back(&voxelChunk);
}

bool BurrowixSystem::PersistAtRuntime() {
    const std::string folder = PersistentRuntimePathData();
    std::string error;
    // A refused folder name fails here too, with an empty error text, since its reason was logged
    // when the path was built.
    if (folder.empty() || !engine::Directory::CreateDirectory(folder, &error)) {
        Debug::LogError("Could not create the Burrowix data folder: " + error);
        return false;
    }
    // Stores that have gone are skipped. On a failure the whole list is kept, so the next try also
    // writes again those that had succeeded.
    for (const auto& ref : chunksToPersist)
        if (VoxelChunk* store = ref.get(); store && !store->Persist()) return false;
    // Cleared before the hole map is saved: by now every store is on disk, so a failure there need
    // not repeat them.
    chunksToPersist.clear();
    return cutter && cutter->SaveTo(GetTransparencyMapRuntimePath());
}

void BurrowixSystem::DeleteDataPersistedAtRuntime() {
    const std::string folder = PersistentRuntimePathData();
    if (!folder.empty() && engine::Directory::Exists(folder)) {
        std::string error;
        // A failed delete is only logged, and the terrain in play is still restored below.
        if (!engine::Directory::Delete(folder, true, &error))
            Debug::LogError("Could not delete the Burrowix data folder: " + error);
    }
    // With only the files gone, the old game's holes and chunks would stay in play
    // and the next save would write them back.
    if (IsInitialized()) RestoreUndugTerrain();
}
