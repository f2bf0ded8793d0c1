// Brush operations on one terrain: the area they reach, the chunk work at once or
// spread over frames, the swap of the new meshes, and the trees in the brush.

#include <algorithm>
#include <cmath>
#include <limits>

#include "digging/BurrowixSystem.h"
#include "digging/Chunk.h"
#include "digging/TerrainCutter.h"
#include "digging/TerrainUtils.h"
#include "digging/VoxelChunk.h"
#include "engine/base/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/terrain/Terrain.h"

using Burrowix::ActionType;
using Burrowix::Vector3i;
using engine::Debug;
using engine::Vector3;

namespace {

// A stretch of chunk work longer than this gives up the frame (whole milliseconds).
constexpr int64_t kFrameBudgetMs = 4;
// A last stretch this long gives up the frame once more before the routine ends.
constexpr int64_t kTailBudgetMs = 2;
// Voxel coordinates beyond this are far off any terrain (and off the int range).
constexpr float kFarVoxel = 1.0e7f;

/// Chunk coordinate of a voxel coordinate; one lower for negative ones, which keeps
/// the area generous on that side.
int ToChunkCoordinate(int voxel, int sizeOfMesh) {
    // With a mesh size of 16, voxel 20 gives 1, voxel -5 gives 0 - 1 = -1, and voxel -16 gives -2,
    // one lower than an exact floor would.
    return voxel / sizeOfMesh - (voxel < 0 ? 1 : 0);
}

}  // namespace

// Turns a brush into an inclusive box of chunk coordinates: the brush centre in voxels, widened by
// radius and cut margin, then stretched vertically over the terrain surface within that footprint.
// A refused stroke or one off the terrain gets a default area, which Modify recognises by
// NeedsModification.
ModificationArea BurrowixSystem::GetAreaToModify(ActionType action, float intensity,
                                                 const Vector3& operationWorldPosition,
                                                 float radius) const {
    if (action != ActionType::Paint && intensity < 0) {
        Debug::LogWarning("Opacity can only be negative when action type is 'Paint'");
        return {};
    }
    // This has to precede the casts below, because converting NaN or infinity to int is undefined.
    if (!std::isfinite(radius) || !std::isfinite(operationWorldPosition.x) ||
        !std::isfinite(operationWorldPosition.y) || !std::isfinite(operationWorldPosition.z)) {
        Debug::LogError("A brush operation needs a finite position and size; nothing was changed");
        return {};
    }
    const Vector3 t = operationWorldPosition - Terrain->GetPosition();
    const Vector3 m = CutMargin();
    // Only x and z are divided by the heightmap scale. A voxel is one unit high, so t.y already
    // counts voxels, just as in Chunk::CreateChunk.
    const float vx = t.x / heightmapScale.x, vz = t.z / heightmapScale.z;
    // Dividing by the smaller scale makes one reach wide enough for both axes: margin 1, radius 5
    // and scales 0.5 and 2 give 6 / 0.5 = 12 voxels.
    const float reach =
        (std::max(m.x, m.z) + radius) / std::min(heightmapScale.x, heightmapScale.z);
    // Keeps the casts below within int range, and also bounds the column scan in
    // GetMinMaxHeightWithin.
    if (std::fabs(vx) + reach > kFarVoxel || std::fabs(vz) + reach > kFarVoxel ||
        std::fabs(t.y) + radius + m.y > kFarVoxel)
        return {};
    // The casts drop fractions and the extra 1 in h and hy makes up for it: vx 10.7 with reach 2.5
    // gives 10 and 3, so voxels 7 to 13, which hold the true span 8.2 to 13.2.
    const Vector3i v(static_cast<int>(vx), static_cast<int>(t.y), static_cast<int>(vz));
    const int h = static_cast<int>(reach) + 1;
    const int hy = static_cast<int>(radius + m.y) + 1;
    const Vector3i minVox = v - Vector3i(h, hy, h);
    const Vector3i maxVox = v + Vector3i(h, hy, h);

    const auto [low, high] = GetMinMaxHeightWithin(minVox, maxVox);
    int minY = minVox.y, maxY = maxVox.y;
    // An empty scan comes back with low above high and must not touch the range. Otherwise the
    // surface is included even if the brush floats above it: minY 20 with a lowest height of 12.6
    // becomes 12 - 1 = 11.
    if (low <= high) {
        minY = std::min(minY, static_cast<int>(low) - 1);
        maxY = std::max(maxY, static_cast<int>(high) + 1);
    }
    const int n = SizeOfMesh();
    ModificationArea area;
    area.Min = {ToChunkCoordinate(minVox.x, n), ToChunkCoordinate(minY, n),
                ToChunkCoordinate(minVox.z, n)};
    area.Max = {ToChunkCoordinate(maxVox.x, n), ToChunkCoordinate(maxY, n),
                ToChunkCoordinate(maxVox.z, n)};
    // Only x and z can put the area off the terrain; there is no vertical limit. A coordinate
    // equal to the chunk width or height still counts as inside, matching the clamp in
    // BeginChunkLoop.
    if (area.Max.x < 0 || area.Max.z < 0 || area.Min.x > TerrainChunkWidth() ||
        area.Min.z > TerrainChunkHeight())
        return {};
    area.NeedsModification = true;
    // Kept relative to the terrain, because Chunk::Modify subtracts the chunk's own
    // terrain-relative position from it.
    area.OperationTerrainPosition = t;
    return area;
}

// Samples the height at each voxel column of the footprint, both ends included, and ignores the y
// components. The cost grows with the square of the brush width.
std::pair<float, float> BurrowixSystem::GetMinMaxHeightWithin(const Vector3i& minVox,
                                                              const Vector3i& maxVox) const {
    float low = std::numeric_limits<float>::max();
    float high = -std::numeric_limits<float>::max();
    for (int x = minVox.x; x <= maxVox.x; ++x)
        for (int z = minVox.z; z <= maxVox.z; ++z) {
            const float height = heightFeeder->GetHeight(x, z);
            low = std::min(low, height);
            high = std::max(high, height);
        }
    return {low, high};
}

// Does the whole stroke at once: with runAsync false, a single ModifyChunks call runs to the end,
// and the new meshes are swapped in before returning. False means that no chunk was touched.
bool BurrowixSystem::Modify(const BrushStroke& stroke, const Vector3& operationWorldPosition) {
    const ModificationArea area =
        GetAreaToModify(stroke.action, stroke.intensity, operationWorldPosition, stroke.radius);
    if (!area.NeedsModification) return false;
    ChunkLoop loop = BeginChunkLoop(area);
    ModifyChunks(stroke, false, area.OperationTerrainPosition, loop);
    ApplyModify();
    return true;
}

// Spreads the chunk work over frames but does not swap the meshes: the finished chunks stay in
// builtChunks until ApplyModify is called. The stroke and area are taken by value because they
// must outlive the suspensions.
engine::Coroutine BurrowixSystem::Modify(BrushStroke stroke, bool runAsync, ModificationArea area) {
    const engine::Ref<BurrowixSystem> self(this);
    ChunkLoop loop = BeginChunkLoop(area);
    while (!ModifyChunks(stroke, runAsync, area.OperationTerrainPosition, loop)) {
        co_await engine::NextFrame{};
        // The terrain may have gone while the frame passed.
        if (!self) co_return;
    }
    // ModifyChunks has stopped the stopwatch, so this reads the length of the last stretch alone.
    // No member is used after this wait, so self needs no further check.
    if (runAsync && stopwatch.ElapsedMilliseconds() >= kTailBudgetMs) co_await engine::NextFrame{};
}

engine::Coroutine BurrowixSystem::ModifyAsync(BrushStroke stroke, ModificationArea area) {
    return Modify(stroke, true, area);
}

// Prepares the cursor that ModifyChunks advances. Only x and z are clamped to the terrain, so an
// area starting at x = -1 begins at 0, while y may run below or above as far as the brush asks.
BurrowixSystem::ChunkLoop BurrowixSystem::BeginChunkLoop(const ModificationArea& area) {
    needRecordUndo = true;
    ChunkLoop loop;
    loop.min = area.Min;
    loop.max = area.Max;
    loop.min.x = std::max(loop.min.x, 0);
    loop.min.z = std::max(loop.min.z, 0);
    loop.max.x = std::min(loop.max.x, TerrainChunkWidth());
    loop.max.z = std::min(loop.max.z, TerrainChunkHeight());
    loop.x = loop.min.x;
    loop.z = loop.min.z;
    loop.y = loop.min.y;
    return loop;
}

// Works through the box column by column and can be left and re-entered: the position lives in
// loop, not in local variables. False means the time ran out and the caller should call again with
// the same loop; true means the box is done.
bool BurrowixSystem::ModifyChunks(const BrushStroke& s, bool runAsync,
                                  const Vector3& operationTerrainPosition, ChunkLoop& loop) {
    stopwatch.Restart();
    // The loops have no start clause, since that would reset the cursor on re-entry. The inner
    // coordinate is rewound only when the outer one advances.
    for (; loop.x <= loop.max.x; ++loop.x, loop.z = loop.min.z) {
        for (; loop.z <= loop.max.z; ++loop.z, loop.y = loop.min.y) {
            while (loop.y <= loop.max.y) {
                const Vector3i position(loop.x, loop.y, loop.z);
                // Advanced before the work, so that both the skip below and an early return resume
                // at the next chunk.
                ++loop.y;
                // A chunk is edited once between two ApplyModify calls; a second edit would append
                // a second set of prepared meshes, which Chunk::ApplyModify rejects. Strokes that
                // share chunks therefore need an ApplyModify between them.
                if (builtChunks.contains(position)) continue;
                Chunk* chunk = nullptr;
                GetOrCreateChunk(position, chunk);
                builtChunks[position] = chunk;
                chunk->Modify(s.brush, s.action, s.intensity, operationTerrainPosition, s.radius,
                              s.coneHeight, s.upsideDown, s.textureIndex, s.cutDetails,
                              s.isTargetIntensity);
                // Checked after a chunk is finished, so each call that finds work completes at
                // least one chunk and the routine cannot stall. At 4 ms it carries on, at 5 ms it
                // yields.
                if (runAsync && stopwatch.ElapsedMilliseconds() > kFrameBudgetMs) {
                    stopwatch.Stop();
                    return false;
                }
            }
        }
    }
    // Reached only once the whole box is done; ApplyModify reads the flag to prepare the chunks'
    // kernel data.
    if (s.action == ActionType::Smooth || s.action == ActionType::BETA_Sharpen)
        kernelActionNeedsApply = true;
    stopwatch.Stop();
    return true;
}

// Swaps in the meshes of the chunks collected since the last call, passing over chunks that no
// longer exist. Emptying builtChunks afterwards is what lets the next stroke edit the same chunks
// again.
void BurrowixSystem::ApplyModify() {
    for (const auto& [position, ref] : builtChunks) {
        Chunk* chunk = ref.get();
        if (!chunk) continue;
        chunk->ApplyModify();
        if (kernelActionNeedsApply) chunk->PrepareKernelOperation();
    }
    builtChunks.clear();
    if (cutter) cutter->Apply(true);
}

// Hides trees by scaling them to zero instead of removing them, so the instance count and indices
// stay stable during the loop. A tree exactly at the radius is kept.
void BurrowixSystem::RemoveTreesInSphere(const Vector3& center, float radius) {
    engine::TerrainData* data = Terrain ? Terrain->terrainData() : nullptr;
    if (!data) return;
    // Trees are placed in the terrain's frame; the sphere is in the world's.
    const Vector3 origin = Terrain->GetPosition();
    for (int i = 0; i < data->treeInstanceCount(); ++i) {
        engine::TreeInstance tree = data->GetTreeInstance(i);
        const Vector3 at = origin + Burrowix::TerrainUtils::UVToWorldPosition(*data, tree.position);
        if (Vector3::Distance(at, center) >= radius) continue;
        tree.widthScale = 0;
        tree.heightScale = 0;
        data->SetTreeInstance(i, tree);
    }
}

// Drops the chunks that are not listed in sceneChunks_, puts the saved holes back and reloads the
// remaining chunks.
void BurrowixSystem::RestoreUndugTerrain() {
    ChunkMap kept(100);
    std::vector<engine::GameObject*> gone;
    for (const auto& [position, ref] : chunks) {
        Chunk* chunk = ref.get();
        if (!chunk) continue;
        if (std::find(sceneChunks_.begin(), sceneChunks_.end(), position) != sceneChunks_.end())
            kept[position] = chunk;
        else
            gone.push_back(chunk->gameObject());
    }
    // Destruction waits until the walk is over, so nothing it sets off can disturb the map while
    // it is being iterated.
    for (engine::GameObject* go : gone)
        engine::Object::DestroyImmediate(go);
    chunks = std::move(kept);
    builtChunks.clear();

    engine::TerrainData& data = *Terrain->terrainData();
    // The saved holes are written back only if their row count still equals the terrain's hole
    // resolution.
    if (ownHoles_ && ownHoles_->rows() == data.holesResolution()) {
        data.SetHoles(0, 0, *ownHoles_);
    }
    // Holes still waiting to be applied belong to the digging being undone; left queued, they
    // could be cut again after the restore.
    if (auto* holes = dynamic_cast<TerrainCutter20193*>(cutter.get())) {
        holes->delayedHolesToApply.clear();
        holes->needsSync = false;
    }
    cutter->Refresh();

    // Scene chunks come back from their packaged files or the terrain.
    for (const auto& [position, ref] : chunks) {
        Chunk* chunk = ref.get();
        if (!chunk) continue;
        if (VoxelChunk* store = chunk->GetVoxelChunk()) {
            store->voxelArray.clear();
            store->PrepareKernelOperation();
        }
        LoadChunk(true, false, *chunk);
    }
    LoadChunksFromStreamingAssetsDir(Burrowix::LoadType::Minimal_and_LoadVoxels);
    // Cleared after the loading, so that anything queued up to this point is dropped as well.
    chunksToPersist.clear();
    bounds = engine::Bounds();
    ComputeBounds();
}
