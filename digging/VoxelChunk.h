#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "digging/ChunkTriggerBounds.h"
#include "digging/MarchingCubesJob.h"
#include "digging/Vector3i.h"
#include "digging/Voxel.h"
#include "engine/jobs/NativeArray.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

class BurrowixSystem;
class Chunk;
namespace engine {
struct Bounds;
class Mesh;
class TerrainData;
}  // namespace engine

/// The voxels of one chunk, with the terrain heights, vertical normals and alphamap
/// window of its columns. Generated from the terrain on first use, or read from the
/// chunk's voxel and metadata files (persistent folder first, packaged data second),
/// and written back by Persist. Lives on a hidden child of its chunk.
///
/// Voxel file: SizeVox³ voxels of 8 bytes (float value, uint32 properties, both
/// little-endian), x slowest and z fastest, no header. Metadata file: 25 bytes: the
/// virgin flag, then the bounds' minimum and maximum as six little-endian floats.
class VoxelChunk : public engine::Behaviour {
public:
    /// Bytes of a metadata file.
    static constexpr size_t MetadataFileSize = 25;

    engine::Ref<BurrowixSystem> burrowix;
    int sizeVox = 0;
    int sizeOfMesh = 0;
    Burrowix::Vector3i chunkPosition;
    /// Global voxel of local (0, 0, 0); y is the chunk's altitude.
    Burrowix::Vector3i voxelPosition;
    /// The chunk's origin relative to the terrain.
    engine::Vector3 worldPosition;
    ChunkTriggerBounds bounds;
    /// sizeVox³ voxels (index x·sizeVox² + y·sizeVox + z), empty before loading.
    std::vector<Burrowix::Voxel> voxelArray;
    /// sizeVox² terrain heights in world units, index x·sizeVox + z.
    std::vector<float> heightArray;
    std::vector<float> verticalNormalArray;
    /// Alphamap weights of the window, see BurrowixSystem::GrabAlphamaps.
    std::vector<float> alphamapArray;
    /// Window width, window height, layer count.
    Burrowix::Vector3i alphamapArraySize;
    Burrowix::Vector2i alphamapArrayOrigin;
    /// Copy of the voxels taken at the start of a smooth or sharpen.
    std::optional<std::vector<Burrowix::Voxel>> voxelArrayBeforeSmooth;

    const ChunkTriggerBounds& TriggerBounds() const { return bounds; }
    bool IsLoaded() const { return !voxelArray.empty(); }
    const Burrowix::Vector3i& ChunkPosition() const { return chunkPosition; }

    /// Makes the store on a new hidden child of the chunk and loads it.
    static VoxelChunk* Create(BurrowixSystem& burrowix, Chunk& chunk);
    /// Heights and alphamaps, then the voxels from the chunk's files or, failing
    /// that, from the terrain (the store then joins the persist set).
    void Load();
    static void FeedHeights(const BurrowixSystem& burrowix, const Burrowix::Vector3i& voxelPosition,
                            std::vector<float>& heights, std::vector<float>& normals);
    static void GenerateVoxels(const BurrowixSystem& burrowix, std::span<const float> heights,
                               int altitude, std::vector<Burrowix::Voxel>& voxels);
    /// Re-derives unaltered and OnSurface voxels from the current heights.
    void RefreshVoxels();
    void FeedAlphamaps();
    /// Decodes a voxel file into `voxels`. False, with `voxels` untouched, when the
    /// byte count is not 8·sizeVox³ or a value is not finite.
    static bool ReadVoxelFile(int sizeVox, std::span<const uint8_t> bytes,
                              std::vector<Burrowix::Voxel>& voxels);
    /// The bytes of a voxel file for these voxels.
    static std::vector<uint8_t> EncodeVoxelFile(std::span<const Burrowix::Voxel> voxels);
    static std::vector<uint8_t> EncodeMetadataFile(const ChunkTriggerBounds& bounds);
    /// Reads a metadata file's virgin flag, minimum and maximum; false unless it has
    /// exactly MetadataFileSize bytes.
    static bool ReadMetadataFile(std::span<const uint8_t> bytes, bool& virgin,
                                 engine::Vector3& minimum, engine::Vector3& maximum);
    /// Writes the voxel and metadata files into the persistent folder, each atomically.
    /// False (logged) when there are no voxels or a write failed.
    bool Persist();
    /// Any voxel not Unaltered (OnSurface counts).
    bool HasAlteredVoxels() const;
    void PrepareKernelOperation() { voxelArrayBeforeSmooth.reset(); }

    // ---- brushes ----
    /// Applies one brush operation to every voxel of the chunk and hands the columns
    /// it reached to the hole cutter (cut, or restored for Reset); the store then joins
    /// the persist set. position is relative to the chunk's origin. Smooth and
    /// BETA_Sharpen go to DoKernelOperation. cutDetails has no effect.
    void DoOperation(Burrowix::BrushType brush, Burrowix::ActionType action, float intensity,
                     const engine::Vector3& position, float radius, float coneHeight,
                     bool upsideDown, int textureIndex, bool cutDetails, bool isTargetIntensity);
    /// Smooth or BETA_Sharpen within the sphere (position relative to the chunk's
    /// origin): each voxel already altered, or beside altered ones, moves towards its
    /// neighbourhood, read across chunk and terrain borders as it was before the
    /// operation. Opens the terrain's holes like a dig; the store joins the persist set.
    void DoKernelOperation(Burrowix::ActionType action, float intensity,
                           const engine::Vector3& position, float radius);
    /// A copy of the voxels of the chunk at chunkPosition (of the neighbouring
    /// terrain's system where the position lies beyond this terrain), as it was before
    /// the current kernel operation; one zeroed voxel for a chunk that does not exist.
    static engine::NativeArray<Burrowix::Voxel> LoadVoxels(BurrowixSystem& burrowix,
                                                           const Burrowix::Vector3i& chunkPosition);

    // ---- meshing ----
    /// The visible mesh of the dug cells at a stride of `lod` voxels (1, 2 or 4);
    /// null when they have no surface.
    std::unique_ptr<engine::Mesh> BuildVisualMesh(int lod);
    /// Runs the marching-cubes job over the chunk and waits for it. alteredOnly skips
    /// cells whose corners are all unaltered; colliderMesh keeps positions, normals and
    /// triangles only. Null when no triangle is left. A surface too large for the
    /// output is cut short and logged.
    std::unique_ptr<engine::Mesh> BuildMesh(int lod, float isovalue, bool alteredOnly,
                                            bool colliderMesh);
    /// The visible mesh from the job output; triangleCount counts indices.
    std::unique_ptr<engine::Mesh> ToMesh(const Burrowix::MarchingCubesJob::Out& o, int vertexCount,
                                         int triangleCount);
    /// The collision mesh from the job output (vertices, normals, triangles).
    static std::unique_ptr<engine::Mesh> ToMeshSimple(const Burrowix::MarchingCubesJob::Out& o,
                                                      int vertexCount, int triangleCount);
    /// Fills `mesh` by count through the staging arrays; where the ground is unaltered
    /// the normals are the terrain's, so the mesh shades like the terrain beside it.
    void AddVertexData(engine::Mesh& mesh, const Burrowix::MarchingCubesJob::Out& o,
                       int vertexCount, int triangleCount, const engine::TerrainData* terrainData);
    engine::Bounds GetBounds() const;
    /// Undo exists only while editing scenes.
    void RecordUndoIfNeeded() {}
};
