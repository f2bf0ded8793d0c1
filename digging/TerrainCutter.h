#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "digging/Vector3i.h"
#include "engine/scene/Behaviour.h"
#include "engine/terrain/Array2D.h"

class BurrowixSystem;
namespace engine {
class Terrain;
class TerrainData;
}  // namespace engine

/// Edits a terrain's hole map where digging opens the ground. Requests to apply are
/// gathered and carried out once, on the cutter's next frame step.
class TerrainCutter : public engine::Behaviour {
public:
    bool mustApply = false;
    bool mustPersist = false;

    /// The cutter the game uses, added to the system's object.
    static TerrainCutter* Create(engine::Terrain* terrain, BurrowixSystem& burrowix);
    /// True for a cutter of the kind the game uses.
    static bool IsGoodVersion(const TerrainCutter* cutter);

    /// Asks for an apply on the next frame step.
    void Apply(bool persist);

    virtual void Refresh() = 0;
    virtual void ApplyInternal(bool persist) = 0;
    /// Reads a hole-map file; a missing file changes nothing. False when the file
    /// could not be used (logged).
    virtual bool LoadFrom(const std::string& path) = 0;
    /// Writes the hole map to a file atomically. False when nothing was written.
    virtual bool SaveTo(const std::string& path) = 0;
    virtual void Clear() {}
    virtual void OnEnterPlayMode() {}
    virtual void OnExitPlayMode() {}

protected:
    void Update() override;
};

/// A grid of hole cells waiting to be written to the terrain: [z][x], true = surface.
struct DelayedHoles {
    /// Hole-map column and row of the grid's first cell.
    int32_t XBase = 0;
    int32_t YBase = 0;
    /// The cached grid of the chunk column (shared, not a copy).
    std::shared_ptr<engine::Array2D<bool>> Holes;
};

/// The hole cutter: one cached grid per chunk column, folded from the hole counts of
/// each chunk's brush job. Hole-map file: n × n bytes for a hole map of n cells per
/// edge, byte x·n + z for cell (column x, row z), 1 = surface, 0 = hole.
class TerrainCutter20193 : public TerrainCutter {
public:
    /// Buffer size of the hole-map file.
    static constexpr int32_t LargeFileBufferSize = 32768;

    engine::Ref<BurrowixSystem> burrowix;
    engine::Ref<engine::TerrainData> terrainData;
    bool needsSync = false;
    int32_t holesResolution = 0;
    /// Voxel cells per chunk edge.
    int32_t sizeOfMesh = 0;
    /// Voxel cells per hole cell along x and z.
    int32_t voxResolution = 1;
    /// Hole cells per chunk edge.
    int32_t sizeOfMeshHoles = 0;
    std::unordered_map<Burrowix::Vector2i, std::shared_ptr<engine::Array2D<bool>>,
                       Burrowix::Vector2iComparer, Burrowix::Vector2iComparer>
        holesPerChunk;
    std::deque<DelayedHoles> delayedHolesToApply;

    static TerrainCutter20193* CreateInstance(BurrowixSystem& burrowix);

    /// The cached grid of a chunk column, read from the terrain the first time.
    std::shared_ptr<engine::Array2D<bool>> GetCreateHoles(const Burrowix::Vector2i& chunkPosition,
                                                          const Burrowix::Vector3i& voxelPosition);
    /// chunkHoles: sizeOfMesh² counts, index z·sizeOfMesh + x; a non-zero count makes
    /// its hole cell a hole. Written at the next apply.
    void Cut(std::span<const int32_t> chunkHoles, const Burrowix::Vector3i& voxelPosition,
             const Burrowix::Vector3i& chunkPosition);
    /// A non-zero count brings its cell's surface back; written to the terrain at once.
    void UnCut(std::span<const int32_t> chunkHoles, const Burrowix::Vector3i& voxelPosition,
               const Burrowix::Vector3i& chunkPosition);

    void Refresh() override;
    void ApplyInternal(bool persist) override;
    bool LoadFrom(const std::string& path) override;
    /// Queued grids are written to the terrain first, so the file holds every cut made.
    bool SaveTo(const std::string& path) override;

    /// The bytes of a hole-map file for a hole map ([z][x], true = surface).
    static std::vector<uint8_t> EncodeHoleMap(const engine::Array2D<bool>& holes);
    /// The hole map in a file of n × n bytes; nothing for any other length.
    static std::optional<engine::Array2D<bool>> DecodeHoleMap(std::span<const uint8_t> bytes,
                                                              int n);

private:
    engine::TerrainData* Data() const;
    /// Whether any of the counts under hole cell (row i, column j) is non-zero.
    bool Counted(std::span<const int32_t> chunkHoles, int i, int j) const;
    /// Folds the counts into the column's cached grid: counted cells become holes, or
    /// with `restore` surface again.
    std::shared_ptr<engine::Array2D<bool>> Fold(std::span<const int32_t> chunkHoles,
                                                const Burrowix::Vector3i& voxelPosition,
                                                const Burrowix::Vector3i& chunkPosition,
                                                bool restore);
};

/// Marks a trigger collider that stands for a hole; hole-aware rays pass it.
class TerrainColliderHoleComponent : public engine::Behaviour {};
