#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "digging/DiggingTypes.h"
#include "digging/HeightFeeder.h"
#include "digging/Vector3i.h"
#include "engine/jobs/Stopwatch.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"
#include "engine/terrain/Array2D.h"

class BurrowixMaster;
class Chunk;
class TerrainCutter;
class VoxelChunk;
namespace engine {
class Material;
class Terrain;
class Texture;
}  // namespace engine

/// Where one brush operation reaches on one terrain, in chunk positions.
struct ModificationArea {
    /// False: the operation misses this terrain, and the other fields are zero.
    bool NeedsModification = false;
    /// Lowest and highest chunk positions, both inclusive.
    Burrowix::Vector3i Min;
    Burrowix::Vector3i Max;
    /// The operation's position minus the terrain's, in world units.
    engine::Vector3 OperationTerrainPosition;
};

/// The settings of one brush operation as every chunk it reaches receives them.
struct BrushStroke {
    Burrowix::BrushType brush = Burrowix::BrushType::Sphere;
    Burrowix::ActionType action = Burrowix::ActionType::Dig;
    /// 0..1; negative only for Paint.
    float intensity = 0;
    /// World units.
    float radius = 0;
    float coneHeight = 8;
    bool upsideDown = false;
    int textureIndex = 0;
    bool cutDetails = true;
    bool isTargetIntensity = false;
};

/// The digging system of one terrain, on a child of it: its chunks, the height feeder,
/// the hole cutter, the voxel stores waiting to be written and the scales between
/// heightmap samples, voxels and hole cells. Its data lives in
/// <persistent data>/BurrowixData[/<persistenceSubPath>]/<guid> and, read-only, in
/// <packaged data>/BurrowixData/<guid>.
class BurrowixSystem : public engine::Behaviour {
public:
    using ChunkMap = std::unordered_map<Burrowix::Vector3i, engine::Ref<Chunk>,
                                        Burrowix::Vector3iComparer, Burrowix::Vector3iComparer>;

    static constexpr int32_t BurrowixVersion = 10022;
    static constexpr std::string_view VoxelFileExtension = "vox3";
    static constexpr std::string_view VoxelFileExtensionLegacyV1 = "vox";
    static constexpr std::string_view VoxelFileExtensionLegacyV2 = "vox2";
    static constexpr std::string_view VoxelMetadataFileExtension = "vom";
    static constexpr std::string_view VersionFileExtension = "ver";
    static constexpr int UndoStackSize = 15;
    static constexpr std::string_view TransparencyMapFileName = "TransparencyMap.asset";
    /// Folder of the packaged read-only data, under the application's data folder.
    static constexpr std::string_view PackagedDataFolder = "StreamingAssets";

    // ---- set in the scene ----
    engine::Ref<BurrowixMaster> master;
    /// Names this terrain's data folders; a plain folder name (or empty).
    std::string guid;
    int64_t version = 1;
    std::string basePathData;
    engine::Ref<TerrainCutter> cutter;
    /// World units per voxel along x and z; y is 1 / resolutionMult.
    engine::Vector3 heightmapScale{1, 1, 1};
    /// World units per hole cell along x and z; y is 1.
    engine::Vector3 holeMapScale{1, 1, 1};
    engine::Ref<engine::Terrain> Terrain;
    std::vector<engine::Ref<engine::Material>> Materials;
    Burrowix::TerrainMaterialType materialType = Burrowix::TerrainMaterialType::Standard;
    std::vector<engine::Ref<engine::Texture>> terrainTextures;
    /// Chunks whose voxel files ship in the packaged data.
    std::vector<Burrowix::Vector3i> chunksInStreamingAssets;
    /// An extra folder level under the persistent digging folder; a plain relative path.
    std::string persistenceSubPath;
    bool ShowDebug = false;

    // ---- built at run time ----
    ChunkMap chunks;
    std::unique_ptr<Burrowix::IHeightFeeder> heightFeeder;
    /// Stores changed or generated since the last persist, each once, in joining order.
    std::vector<engine::Ref<VoxelChunk>> chunksToPersist;
    /// Chunks changed by the operation in progress.
    ChunkMap builtChunks;
    bool disablePersistence = false;
    /// Covers every chunk, relative to the terrain's origin.
    engine::Bounds bounds;
    bool needRecordUndo = false;
    bool kernelActionNeedsApply = false;
    /// Times the chunk work of an operation spread over frames.
    engine::Stopwatch stopwatch;
    int DefaultNavMeshArea() const { return 0; }

    Burrowix::TerrainMaterialType MaterialType() const { return materialType; }

    // ---- sizes ----
    int SizeOfMesh() const;
    int SizeVox() const;
    int ResolutionMult() const;
    int Layer() const;
    // Chunk object settings, forwarded from the scene's master.
    bool CreateLODs() const;
    /// The level whose mesh also collides; no level collides when it is outside 0..2.
    int ColliderLodIndex() const;
    float ScreenRelativeTransitionHeightLod0() const;
    float ScreenRelativeTransitionHeightLod1() const;
    bool EnableOcclusionCulling() const;
    /// The highest chunk x (and z) of this terrain.
    int TerrainChunkWidth() const;
    int TerrainChunkHeight() const { return TerrainChunkWidth(); }
    engine::Vector3 CutMargin() const;
    int64_t PreviousVersion() const { return version - 1; }
    bool IsInitialized() const;

    // ---- set-up ----
    /// Finds the terrain (the parent) and the scene's BurrowixMaster; logs and stops
    /// when either is missing.
    void PreInit(bool enablePersistence);
    void Init(const Burrowix::LoadType& loadType);
    void Reload(const Burrowix::LoadType& loadType);

    // ---- chunk loading ----
    void LoadChunks(const Burrowix::LoadType& loadType);
    void LoadChunksFromDir(const Burrowix::LoadType& loadType, const std::string& folder);
    void LoadChunksFromStreamingAssetsDir(const Burrowix::LoadType& loadType);
    void LoadChunkFromFile(const Burrowix::LoadType& loadType,
                           const Burrowix::Vector3i& chunkPosition);
    static void LoadChunk(bool rebuildMeshes, bool syncVoxelsWithTerrain, Chunk& chunk);
    /// True when the chunk already existed.
    bool GetOrCreateChunk(const Burrowix::Vector3i& position, Chunk*& chunk);
    bool GetChunk(const Burrowix::Vector3i& position, Chunk*& chunk) const;
    /// Makes the chunk, with its collider only, when it belongs to this terrain and
    /// does not exist yet.
    void EnsureChunkExists(const Burrowix::Vector3i& chunkPosition);

    /// Weights of the alphamap window from..to (exclusive), index
    /// ((x - from.x)·height + (z - from.y))·layers + k.
    std::vector<float> GrabAlphamaps(const Burrowix::Vector2i& from, const Burrowix::Vector2i& to,
                                     int& alphamapCount) const;

    // ---- coordinates and neighbours ----
    bool IsChunkBelongingToMe(const Burrowix::Vector3i& chunkPosition) const;
    /// The system of the terrain that owns the chunk position (this one, a neighbour
    /// terrain's, or null).
    BurrowixSystem* GetNeighborAt(const Burrowix::Vector3i& chunkPosition);
    static BurrowixSystem* GetBurrowixSystemOf(const engine::Terrain* terrain);
    /// Truncates toward zero at each step (voxel, then chunk).
    Burrowix::Vector3i ToChunkPosition(const engine::Vector3& worldPosition) const;
    /// World position of the chunk's origin.
    engine::Vector3 ToWorldPosition(const Burrowix::Vector3i& chunkPosition) const;
    /// One chunk's box in its own space.
    engine::Bounds GetChunkBounds() const;
    void ComputeBounds();
    /// Appends the navigation source of every chunk that has a navigation mesh.
    void AddNavMeshSources(std::vector<engine::NavMeshBuildSource>& sources);
    void ExpandBounds(const engine::Vector3& min, const engine::Vector3& max);

    // ---- folders and files ----
    /// Empty when guid or persistenceSubPath is not a plain relative path (logged).
    std::string PersistentRuntimePathData() const;
    std::string StreamingAssetsPathData() const;
    std::string GetPathVoxelFile(const Burrowix::Vector3i& chunkPosition,
                                 bool forPersistence) const;
    std::string GetPathVoxelMetadataFile(const Burrowix::Vector3i& chunkPosition,
                                         bool forPersistence) const;
    std::string GetTransparencyMapRuntimePath() const;

    // ---- brush operations ----
    /// Runs one whole operation on this terrain: true when it reached the terrain.
    /// operationWorldPosition is in world units.
    bool Modify(const BrushStroke& stroke, const engine::Vector3& operationWorldPosition);
    ModificationArea GetAreaToModify(Burrowix::ActionType action, float intensity,
                                     const engine::Vector3& operationWorldPosition,
                                     float radius) const;
    /// Lowest and highest terrain height over the voxel columns minVox..maxVox (x and
    /// z, inclusive); (+max, -max) when the ranges are empty.
    std::pair<float, float> GetMinMaxHeightWithin(const Burrowix::Vector3i& minVox,
                                                  const Burrowix::Vector3i& maxVox) const;
    /// The chunk work of an operation over `area`, as a routine. With runAsync it
    /// gives up the frame after any chunk that took the stopwatch past 4 ms; without,
    /// it does every chunk in its first step. The meshes show at ApplyModify.
    engine::Coroutine Modify(BrushStroke stroke, bool runAsync, ModificationArea area);
    /// The chunk work with runAsync set.
    engine::Coroutine ModifyAsync(BrushStroke stroke, ModificationArea area);
    /// Shows the meshes the operation prepared and has the cutter apply its holes on
    /// its next frame step.
    void ApplyModify();
    /// Scales the terrain's trees within `radius` of `center` (world) to nothing.
    void RemoveTreesInSphere(const engine::Vector3& center, float radius);

    // ---- persistence ----
    /// Remembers a changed store for the next persist (unless persistence is off).
    void EnsureChunkWillBePersisted(VoxelChunk& voxelChunk);
    /// Writes every remembered store, then the hole map. Stops at the first store that
    /// fails to write (kept for the next try) and returns false then.
    bool PersistAtRuntime();
    /// Deletes the persistent folder with everything in it, and takes the terrain
    /// back to how it was before any digging: its own hole map, the packaged and
    /// scene chunks only, and nothing waiting to be persisted.
    void DeleteDataPersistedAtRuntime();

private:
    /// Where the chunk work of one operation has got to.
    struct ChunkLoop {
        Burrowix::Vector3i min, max;
        int x = 0, y = 0, z = 0;
    };
    ChunkLoop BeginChunkLoop(const ModificationArea& area);
    /// Modifies chunks from where the loop stands; false when it gave up the frame.
    bool ModifyChunks(const BrushStroke& stroke, bool runAsync,
                      const engine::Vector3& operationTerrainPosition, ChunkLoop& loop);
    /// Back to the terrain's own holes and chunks (see DeleteDataPersistedAtRuntime).
    void RestoreUndugTerrain();

    void ExpandBoundsByChunk(const Chunk& chunk);
    mutable bool pathWarned_ = false;
    /// The terrain's hole map before this system loaded its persisted one.
    std::optional<engine::Array2D<bool>> ownHoles_;
    /// Chunks that came with the scene rather than from files or digging.
    std::vector<Burrowix::Vector3i> sceneChunks_;
};
