/*
 * Turns a chunk's per-voxel hole counts into holes in the terrain, and saves and loads the whole
 * hole map as bytes. Cut and UnCut fold the counts into a grid cached per chunk, where true means
 * the ground is present. Cuts are queued until ApplyInternal, while restored ground is written to
 * the terrain data at once; both leave the texture sync to ApplyInternal. Apply only raises a flag
 * that the next Update acts on. Refresh must have run before any cutting, since it sets the
 * terrain data and the sizes used throughout.
 */
#include "digging/TerrainCutter.h"

#include <cassert>

#include <fmt/format.h>

#include "digging/BurrowixSystem.h"
#include "engine/base/Debug.h"
#include "engine/io/File.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/terrain/Terrain.h"

using Burrowix::Vector2i;
using Burrowix::Vector3i;
using engine::Array2D;
using engine::Debug;

ROLVEX_REFLECT(TerrainCutter, engine::Behaviour, mustApply, mustPersist);
ROLVEX_REFLECT(TerrainCutter20193, TerrainCutter, burrowix);
ROLVEX_REFLECT(TerrainColliderHoleComponent, engine::Behaviour);

// ---- TerrainCutter ----

TerrainCutter* TerrainCutter::Create(engine::Terrain* /*terrain*/, BurrowixSystem& burrowix) {
    return TerrainCutter20193::CreateInstance(burrowix);
}

// A null cutter gives false, as dynamic_cast of null is null.
bool TerrainCutter::IsGoodVersion(const TerrainCutter* cutter) {
    return dynamic_cast<const TerrainCutter20193*>(cutter) != nullptr;
}

// Several calls before one Update lead to a single apply, with the last call's persist value.
void TerrainCutter::Apply(bool persist) {
    mustApply = true;
    mustPersist = persist;
}

void TerrainCutter::Update() {
    if (!mustApply) return;
    ApplyInternal(mustPersist);
    mustApply = false;
    mustPersist = false;
}

// ---- TerrainCutter20193 ----

TerrainCutter20193* TerrainCutter20193::CreateInstance(BurrowixSystem& burrowix) {
    auto* cutter = burrowix.gameObject()->AddComponent<TerrainCutter20193>();
    // Must be set before Refresh, which reads the terrain and the sizes through it.
    cutter->burrowix = &burrowix;
    cutter->Refresh();
    return cutter;
}

engine::TerrainData* TerrainCutter20193::Data() const {
    return terrainData.get();
}

void TerrainCutter20193::Refresh() {
    BurrowixSystem& system = *burrowix;
    terrainData = system.Terrain->terrainData();
    holesResolution = Data()->holesResolution();
    sizeOfMesh = system.SizeOfMesh();
    voxResolution = system.ResolutionMult();
    sizeOfMeshHoles = sizeOfMesh / voxResolution;
    // Cached grids were read from the former terrain state and sized by the former resolution, so
    // each chunk has to be seeded again from the terrain.
    holesPerChunk.clear();
    const int perEdge = holesResolution / sizeOfMesh;
    holesPerChunk.reserve(static_cast<size_t>(perEdge) * perEdge);
}

std::shared_ptr<Array2D<bool>> TerrainCutter20193::GetCreateHoles(const Vector2i& chunkPosition,
                                                                  const Vector3i& voxelPosition) {
    // A chunk's first use copies the terrain's present holes, so earlier holes survive the next
    // write of the whole grid. Voxel positions are divided down to hole cells: with voxResolution
    // 2, voxel 32 is hole 16.
    auto& grid = holesPerChunk[chunkPosition];
    if (!grid)
        grid = std::make_shared<Array2D<bool>>(Data()->GetHoles(voxelPosition.x / voxResolution,
                                                                voxelPosition.z / voxResolution,
                                                                sizeOfMeshHoles, sizeOfMeshHoles));
    return grid;
}

bool TerrainCutter20193::Counted(std::span<const int32_t> chunkHoles, int i, int j) const {
    for (int k = 0; k < voxResolution; ++k)
        for (int l = 0; l < voxResolution; ++l) {
            // Row i and column j of the hole grid cover a square block of voxResolution voxels a
            // side. With sizeOfMesh 16 and voxResolution 2, cell (1, 3) looks at entries 38, 39,
            // 54 and 55.
            const size_t index =
                static_cast<size_t>(i * voxResolution + k) * sizeOfMesh + j * voxResolution + l;
            if (chunkHoles[index] != 0) return true;
        }
    return false;
}

// Changes the cached grid in place and returns that same grid, not a copy. One nonzero count in a
// cell's block is enough to cut or restore the whole cell; cells without any keep their value in
// both modes.
std::shared_ptr<Array2D<bool>> TerrainCutter20193::Fold(std::span<const int32_t> chunkHoles,
                                                        const Vector3i& voxelPosition,
                                                        const Vector3i& chunkPosition,
                                                        bool restore) {
    assert(chunkHoles.size() == static_cast<size_t>(sizeOfMesh) * sizeOfMesh);
    auto grid = GetCreateHoles({chunkPosition.x, chunkPosition.z}, voxelPosition);
    Array2D<bool>& cells = *grid;
    for (int i = 0; i < sizeOfMeshHoles; ++i)
        for (int j = 0; j < sizeOfMeshHoles; ++j) {
            const bool counted = Counted(chunkHoles, i, j);
            cells(i, j) = restore ? cells(i, j) || counted : cells(i, j) && !counted;
        }
    return grid;
}

void TerrainCutter20193::Cut(std::span<const int32_t> chunkHoles, const Vector3i& voxelPosition,
                             const Vector3i& chunkPosition) {
    auto grid = Fold(chunkHoles, voxelPosition, chunkPosition, false);
    // The queue shares the cached grid, so further cuts of this chunk before the flush show up in
    // this entry too. The shared pointer also keeps the grid alive if Refresh clears the cache
    // meanwhile.
    delayedHolesToApply.push_back(
        {voxelPosition.x / voxResolution, voxelPosition.z / voxResolution, std::move(grid)});
    needsSync = true;
}

void TerrainCutter20193::UnCut(std::span<const int32_t> chunkHoles, const Vector3i& voxelPosition,
                               const Vector3i& chunkPosition) {
    const auto grid = Fold(chunkHoles, voxelPosition, chunkPosition, true);
    // Written at once rather than queued. A cut of this chunk still in the queue holds the same
    // grid, unless Refresh came between, so flushing it later doesn't undo the restore.
    Data()->SetHolesDelayLOD(voxelPosition.x / voxResolution, voxelPosition.z / voxResolution,
                             *grid);
    needsSync = true;
}

// Drains the queue in the order of the cuts, then syncs the holes texture once for all writes
// since the last sync, including those UnCut made directly. Without new cuts or restores it
// returns at once.
void TerrainCutter20193::ApplyInternal(bool /*persist*/) {
    if (!needsSync) return;
    needsSync = false;
    engine::TerrainData* data = Data();
    while (!delayedHolesToApply.empty()) {
        const DelayedHoles holes = std::move(delayedHolesToApply.front());
        delayedHolesToApply.pop_front();
        data->SetHolesDelayLOD(holes.XBase, holes.YBase, *holes.Holes);
    }
    data->SyncTexture(engine::TerrainData::HolesTextureName);
}

// One byte per cell, column after column: with 512 rows, the cell at x = 2, z = 5 lands at byte
// 2·512 + 5 = 1029. DecodeHoleMap reads the same order, so the two must change together.
std::vector<uint8_t> TerrainCutter20193::EncodeHoleMap(const Array2D<bool>& holes) {
    const int n = holes.columns();
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * holes.rows());
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < holes.rows(); ++z)
            bytes[static_cast<size_t>(x) * holes.rows() + z] = holes(z, x) ? 1 : 0;
    return bytes;
}

std::optional<Array2D<bool>> TerrainCutter20193::DecodeHoleMap(std::span<const uint8_t> bytes,
                                                               int n) {
    // The sign is tested first because n is converted to an unsigned type: -1 times itself wraps
    // round to 1 and would match a one-byte file.
    if (n < 0 || bytes.size() != static_cast<size_t>(n) * n) return std::nullopt;
    Array2D<bool> holes(n, n);
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z)
            holes(z, x) = bytes[static_cast<size_t>(x) * n + z] != 0;
    return holes;
}

bool TerrainCutter20193::SaveTo(const std::string& path) {
    engine::TerrainData* data = Data();
    if (!data) return false;
    // Cuts still waiting for the frame step belong in the file.
    if (needsSync) ApplyInternal(false);
    const int n = data->holesResolution();
    std::string error;
    if (!engine::File::WriteAllBytes(path, EncodeHoleMap(data->GetHoles(0, 0, n, n)), &error)) {
        Debug::LogError("Could not save the terrain's hole map: " + error);
        return false;
    }
    return true;
}

bool TerrainCutter20193::LoadFrom(const std::string& path) {
    // A file that doesn't exist counts as success and leaves the terrain's holes as they are.
    if (!engine::File::Exists(path)) return true;
    // Empties the grid cache, so the next cut of a chunk starts from the loaded holes instead of
    // writing back a grid from before the load.
    Refresh();
    const int n = Data()->holesResolution();
    std::string error;
    const auto bytes = engine::File::ReadAllBytes(path, &error);
    if (!bytes) {
        Debug::LogError("Could not read the terrain's hole map: " + error);
        return false;
    }
    auto holes = DecodeHoleMap(*bytes, n);
    if (!holes) {
        Debug::LogError(
            fmt::format("Hole map file '{}' has {} bytes instead of {}; the terrain's "
                        "holes stay as they were",
                        path, bytes->size(), static_cast<size_t>(n) * n));
        return false;
    }
    Data()->SetHoles(0, 0, *holes);
    return true;
}
