/*
 * Changes the terrain under a building part once the part is placed, by flattening heights (and
 * painting a splat layer) or by clearing details, and puts it back when the part detaches. Awake
 * hooks the root building's two events; placing measures a patch, stores records of it and calls
 * Apply, which writes from those records. Static lists shared between conditions hold a pristine
 * copy per terrain data, whole grids for RevertModifications, and the standing conditions. Copies
 * must be taken before Apply writes, and a restore must write the pristine patch before the
 * standing conditions apply theirs again.
 */
#include "building/TerrainModificationCondition.h"

#include <algorithm>
#include <string>

#include "building/BaseBuilding.h"
#include "engine/base/Debug.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

using namespace engine;

ROLVEX_REFLECT_ENUM(TerrainModificationType, ClearDetails, FlattenHeight);
ROLVEX_REFLECT(TerrainModificationCondition, BaseCondition, assignTextureOnFlattenArea,
               flattenAreaTextureIndex, flattenAreaTextureStrength, revertOnDestroy,
               modificationType, xScale, zScale, offset);

namespace {

constexpr float kTerrainSearch = 100;

// Keyed by the terrain's data rather than the terrain object: the data is the asset
// that holds the heights, and it outlives a reload of its scene.
template <class V>
using ByData = std::vector<std::pair<Ref<TerrainData>, V>>;

template <class V>
V* Find(ByData<V>& list, const TerrainData* data) {
    // Entries whose terrain data is gone are dropped on every lookup, so a search can shift the
    // list: a pointer returned earlier must not be kept across another call.
    std::erase_if(list, [](const auto& entry) { return !entry.first; });
    for (auto& [key, value] : list) {
        if (key.get() == data) return &value;
    }
    return nullptr;
}

// The reference points into the vector, so it holds only until the next lookup or insertion on the
// same list. A new entry starts with an empty value.
template <class V>
V& FindOrAdd(ByData<V>& list, TerrainData* data) {
    if (V* found = Find(list, data)) return *found;
    list.emplace_back(data, V{});
    return list.back().second;
}

ByData<std::shared_ptr<TerrainData>>& globalDefaultData() {
    static ByData<std::shared_ptr<TerrainData>> list;
    return list;
}

ByData<TerrainModificationCondition::RestoreData>& restoreData() {
    static ByData<TerrainModificationCondition::RestoreData> list;
    return list;
}

// The conditions whose parts stand with their patches applied, in the order they were
// placed, so that a later part's level wins where patches overlap.
std::vector<Ref<TerrainModificationCondition>>& standing() {
    static std::vector<Ref<TerrainModificationCondition>> list;
    return list;
}

// These lists are static and would otherwise carry one run's terrain copies into the next.
// Clearing `restored` lets RevertModifications run again.
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("TerrainModificationCondition", [] {
    globalDefaultData().clear();
    restoreData().clear();
    standing().clear();
    TerrainModificationCondition::restored = false;
});

// A window of `size` samples from `first` along a grid of `resolution` samples, cut to
// the grid: the first sample stays on it and the size never reaches past its end.
void ClipToGrid(int& first, int& size, int resolution) {
    // The start is clamped first because the room left for the size depends on it. With 513
    // samples, a start of 513 and a size of 3 become 512 and 1.
    first = std::clamp(first, 0, std::max(resolution - 1, 0));
    size = std::clamp(size, 0, resolution - first);
}

}  // namespace

Vector3 TerrainModificationCondition::position() const {
    const Transform* root = rootBuilding ? rootBuilding->transform() : transform();
    return root->position() + offset;
}

void TerrainModificationCondition::Awake() {
    BaseCondition::Awake();
    // Without a root building neither handler is hooked.
    if (rootBuilding) {
        rootBuilding->OnPlacedEvent.Add(this,
                                        &TerrainModificationCondition::HandleTerrainModifications);
        rootBuilding->OnDeattachEvent.Add(
            this, &TerrainModificationCondition::RestoreTerrainModifications);
    }
    // Apply writes this value straight into the splat weights, so it is brought into 0..1 before
    // any placing.
    flattenAreaTextureStrength = Math::Clamp01(flattenAreaTextureStrength);
}

// Unhooks the handlers so the building can't call into a destroyed condition. The terrain is not
// put back here: revertOnDestroy is read when the part detaches.
void TerrainModificationCondition::OnDestroy() {
    if (rootBuilding) {
        rootBuilding->OnPlacedEvent.RemoveAllOf(this);
        rootBuilding->OnDeattachEvent.RemoveAllOf(this);
    }
}

// ---- whole-terrain copies -------------------------------------------------------------

const TerrainData* TerrainModificationCondition::DefaultData(const TerrainData* data) {
    auto* found = Find(globalDefaultData(), data);
    return found ? found->get() : nullptr;
}

const TerrainModificationCondition::RestoreData* TerrainModificationCondition::RestoreDataOf(
    const TerrainData* data) {
    return Find(restoreData(), data);
}

void TerrainModificationCondition::AddModificationData(TerrainData* data,
                                                       const Array2D<int>& details,
                                                       int layersIndex) {
    RestoreData& r = FindOrAdd(restoreData(), data);
    // Does nothing when the layer already has a grid, so the first copy, taken before that layer
    // was first cleared, is the one kept.
    r.details.try_emplace(layersIndex, details);
}

void TerrainModificationCondition::AddModificationData(TerrainData* data,
                                                       const Array2D<float>& heights,
                                                       const Array3D<float>& maps) {
    RestoreData& r = FindOrAdd(restoreData(), data);
    // The first call fixes both heights and splat maps for this terrain. A later call would hand
    // in a terrain that other parts have already flattened.
    if (r.hasHeights()) return;
    r.heights = heights;
    r.maps = maps;
}

void TerrainModificationCondition::RevertModifications() {
    // Set before the work and cleared by the reset hook alone, so a second call in the same run
    // changes nothing, even if more was recorded in between.
    if (restored) return;
    restored = true;
    for (auto& [data, r] : restoreData()) {
        if (!data) continue;
        if (r.hasHeights()) data->SetHeights(0, 0, r.heights);
        if (!r.maps.empty()) data->SetAlphamaps(0, 0, r.maps);
        for (const auto& [layer, grid] : r.details)
            data->SetDetailLayer(0, 0, layer, grid);
    }
}

// ---- placing and detaching ------------------------------------------------------------

void TerrainModificationCondition::HandleTerrainModifications() {
    // The ray starts at the part's position with `offset` added, so the offset moves both the
    // search for a terrain and the patch itself.
    const Vector3 from = position();
    Terrain* found = nullptr;
    for (const RaycastHit& hit : Physics::RaycastAll(from, Vector3::down, kTerrainSearch)) {
        // Hits without a Terrain component, such as other parts below, leave `found` null and the
        // search goes on.
        if (hit.collider && (found = hit.collider->GetComponent<Terrain>())) break;
    }
    TerrainData* data = found ? found->terrainData() : nullptr;
    if (!data) return;
    terrain = found;
    terrainData = data;
    // Taken once per terrain data, before this part writes anything. A later part must not replace
    // it, because by then the terrain holds earlier parts' changes and a restore would bring those
    // back.
    if (!Find(globalDefaultData(), data)) globalDefaultData().emplace_back(data, data->Copy());

    const Transform* root = rootBuilding ? rootBuilding->transform() : transform();
    // The size comes from the root's world scale, not from its mesh: a part at scale 1 has a half
    // size of 0.5 whatever it looks like.
    HalfScale = root->lossyScale() / 2;
    const Vector3& size = data->size();
    // Integer division: a detail grid of 2048 adds 3 samples to each side length, while one of
    // 1024 or less adds none.
    const int extra =
        isDetails() && data->detailResolution() > 1024 ? data->detailResolution() / 600 : 0;
    // The rounded-up ratio is itself the number of samples: the patch grows with the
    // part's scale and the scale factors, not with the grid's resolution.
    int w = Math::CeilToInt(HalfScale.x * static_cast<float>(xScale) / size.x) + extra;
    int h = Math::CeilToInt(HalfScale.z * static_cast<float>(zScale) / size.z) + extra;

    // Subtracting on all three axes gives the low x/z corner and, in y, the part's foot. That y
    // becomes the flattening level: position 10, scale 4 and a terrain based at 0 with height 100
    // give a foot at 8 and a level of 0.08.
    terrainPoint = position() - HalfScale;
    const Vector3 local = terrainPoint - found->GetPosition();
    normalizedPos =
        Vector3(Math::InverseLerp(0, size.x, local.x), Math::InverseLerp(0, size.y, local.y),
                Math::InverseLerp(0, size.z, local.z));

    const int res = isHeight() ? data->heightmapResolution() : data->detailResolution();
    // Truncated to a sample index: 0.5 on a 513 grid gives 256. A value of 1 gives 513, one past
    // the end, which the clip below brings back to 512.
    xBase = static_cast<int>(normalizedPos.x * static_cast<float>(res));
    zBase = static_cast<int>(normalizedPos.z * static_cast<float>(res));
    // A part at the terrain's edge changes only the samples that exist.
    ClipToGrid(xBase, w, res);
    ClipToGrid(zBase, h, res);

    const bool painting = isHeight() && assignTextureOnFlattenArea && data->alphamapLayers() > 0;
    int xA = 0, yA = 0, aw = 0, ah = 0;
    if (painting) {
        const int alphaW = data->alphamapWidth(), alphaH = data->alphamapHeight();
        xA = static_cast<int>(normalizedPos.x * static_cast<float>(alphaW));
        yA = static_cast<int>(normalizedPos.z * static_cast<float>(alphaH));
        // The height patch's span in splat texels: heightmap steps times texels per
        // step (the heightmap spans res - 1 steps across the terrain).
        const float steps = static_cast<float>(std::max(data->heightmapResolution() - 1, 1));
        // Uses the clipped w and h, so paint covers only what is flattened. Two height samples on
        // a 513 heightmap with 1024 texels across give 2 * 1024 / 512 = 4 texels.
        aw = Math::CeilToInt(static_cast<float>(w * alphaW) / steps);
        ah = Math::CeilToInt(static_cast<float>(h * alphaH) / steps);
        ClipToGrid(xA, aw, alphaW);
        ClipToGrid(yA, ah, alphaH);
    }
    // Only warns. `painting` stays true and the splat patch is still recorded; Apply repeats the
    // range test and skips the paint, while the heights are flattened all the same.
    if (painting &&
        (flattenAreaTextureIndex < 0 || flattenAreaTextureIndex >= data->alphamapLayers())) {
        Debug::LogWarning(gameObject()->name() + ": splat layer " +
                          std::to_string(flattenAreaTextureIndex) + " is not on the terrain (" +
                          std::to_string(data->alphamapLayers()) + " layers); nothing is painted");
    }

    // A record of the height-grid patch under the part, on the terrain found.
    auto patchRecord = [&] {
        TerrainModificationData record;
        record.xIndex_Height = xBase;
        record.yIndex_Height = zBase;
        record.xScale_Height = w;
        record.zScale_Height = h;
        record.terrain = found;
        return record;
    };
    if (isHeight()) {
        // The whole-terrain copy is read here, ahead of Apply, so it still shows the terrain
        // without this part's change.
        AddModificationData(
            data, data->GetHeights(0, 0, res, res),
            painting ? data->GetAlphamaps(0, 0, data->alphamapWidth(), data->alphamapHeight())
                     : Array3D<float>{});
        TerrainModificationData record = patchRecord();
        record.xIndex_Alpha = xA;
        record.yIndex_Alpha = yA;
        record.xScale_Alpha = aw;
        record.zScale_Alpha = ah;
        // May already contain an earlier part's flattening. Apply uses this grid just for its
        // dimensions, and restoring reads the pristine copy instead.
        record.heights = data->GetHeights(xBase, zBase, w, h);
        if (painting) record.maps = data->GetAlphamaps(xA, yA, aw, ah);
        record.originalMaps = record.maps;
        savedDetailData.push_back(std::move(record));
    } else {
        // The member itself is the counter, so it ends at the layer count. Each layer gets its own
        // record over the same patch.
        for (detailIndex = 0; detailIndex < data->detailLayerCount(); ++detailIndex) {
            AddModificationData(data, data->GetDetailLayer(0, 0, res, res, detailIndex),
                                detailIndex);
            TerrainModificationData record = patchRecord();
            record.layer = detailIndex;
            record.details = data->GetDetailLayer(xBase, zBase, w, h, detailIndex);
            savedDetailData.push_back(std::move(record));
        }
    }

    auto& list = standing();
    // Listed once even if placed again, in which case it keeps its earlier place in the order.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
    Apply();
}

// Works from the stored records and normalizedPos without measuring again, so another condition's
// restore can call it to lay the same patch down once more.
void TerrainModificationCondition::Apply() {
    for (const TerrainModificationData& r : savedDetailData) {
        Terrain* t = r.terrain.get();
        TerrainData* data = t ? t->terrainData() : nullptr;
        if (!data) continue;
        if (isHeight()) {
            Array2D<float> level = r.heights;
            level.Fill(normalizedPos.y);
            data->SetHeightsDelayLOD(r.xIndex_Height, r.yIndex_Height, level);
            t->ApplyDelayedHeightmapModification();
            if (r.hasMaps() && flattenAreaTextureIndex >= 0 &&
                flattenAreaTextureIndex < r.maps.layers()) {
                // Starts at zero for every layer, then sets the chosen one: with three layers,
                // index 1 and strength 1, each texel becomes 0, 1, 0. Rows run along z and columns
                // along x.
                Array3D<float> paint(r.maps.rows(), r.maps.columns(), r.maps.layers(), 0.0f);
                for (int z = 0; z < paint.rows(); ++z) {
                    for (int x = 0; x < paint.columns(); ++x)
                        paint(z, x, flattenAreaTextureIndex) = flattenAreaTextureStrength;
                }
                data->SetAlphamaps(r.xIndex_Alpha, r.yIndex_Alpha, paint);
            }
        } else {
            Array2D<int> cleared = r.details;
            cleared.Fill(0);
            data->SetDetailLayer(r.xIndex_Height, r.yIndex_Height, r.layer, cleared);
        }
    }
}

void TerrainModificationCondition::RestoreTerrainModifications() {
    // No terrain means the placing found none, so there is nothing to undo. With revertOnDestroy
    // off the condition also stays in the standing list, and its patch is laid again when a
    // neighbour is restored.
    if (!terrain || !revertOnDestroy) return;
    auto& list = standing();
    // Leaving the list first keeps the last loop from applying this part's patch again. Dropping
    // dead entries here is also what lets that loop use each one without a null test.
    std::erase_if(list, [this](const auto& c) { return !c || c.get() == this; });

    // Every patch goes back to the terrain as it was before any part changed it (heights,
    // splat weights and details alike), not to what this part happened to find: a part
    // placed later over an earlier one found that one's flattening.
    std::vector<TerrainData*> touched;
    for (const TerrainModificationData& r : savedDetailData) {
        Terrain* t = r.terrain.get();
        TerrainData* data = t ? t->terrainData() : nullptr;
        const TerrainData* pristine = data ? DefaultData(data) : nullptr;
        if (!pristine) continue;
        // One terrain can be added several times, once per detail layer; the search below only
        // asks whether it is present.
        touched.push_back(data);
        // A layer number marks a details record, which has no heights or splat maps to put back.
        if (r.layer >= 0) {
            data->SetDetailLayer(
                r.xIndex_Height, r.yIndex_Height, r.layer,
                pristine->GetDetailLayer(r.xIndex_Height, r.yIndex_Height, r.xScale_Height,
                                         r.zScale_Height, r.layer));
            continue;
        }
        data->SetHeightsDelayLOD(r.xIndex_Height, r.yIndex_Height,
                                 pristine->GetHeights(r.xIndex_Height, r.yIndex_Height,
                                                      r.xScale_Height, r.zScale_Height));
        t->ApplyDelayedHeightmapModification();
        if (r.hasMaps()) {
            data->SetAlphamaps(r.xIndex_Alpha, r.yIndex_Alpha,
                               pristine->GetAlphamaps(r.xIndex_Alpha, r.yIndex_Alpha,
                                                      r.xScale_Alpha, r.zScale_Alpha));
        }
    }

    // The parts still standing on those terrains lay their patches down again, in the
    // order they were placed.
    for (const auto& c : list) {
        // Matches by terrain, not by overlap, so every standing part there writes again. If A at
        // level 0.08 lies under B at 0.10 and B detaches, the shared samples return to the
        // original height and then to A's 0.08.
        const bool shares = std::any_of(touched.begin(), touched.end(),
                                        [&c](TerrainData* d) { return c->terrainData.get() == d; });
        if (shares) c->Apply();
    }
}
