/*
 * Connects terrain data to an object in the scene and keeps the TerrainCollider beside it in step
 * with that data. Setting the data subscribes to its changed event and copies everything to the
 * collider; later events copy a region of heights or holes, or everything again when the size or
 * resolution changes. Enabled terrains stand in one list shared by the file, whose first entry is
 * the active terrain. Height sampling reads the data directly, not the collider.
 */
#include "engine/terrain/Terrain.h"

#include <algorithm>

#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

// terrainData goes through its setter, so that loading a scene also subscribes to the data and
// fills the collider; the others are stored as plain fields.
static const auto terrainType =
    Reflect<Terrain>("Terrain")
        .Base<SwitchableComponent>()
        .Property("terrainData", &Terrain::terrainDataRef, &Terrain::SetTerrainDataRef)
        .Field("drawTreesAndFoliage", &Terrain::drawTreesAndFoliage)
        .Field("drawHeightmap", &Terrain::drawHeightmap)
        .Field("materialTemplate", &Terrain::materialTemplate)
        .Field("lightmapScaleOffset", &Terrain::lightmapScaleOffset)
        .Field("lightmapIndex", &Terrain::lightmapIndex)
        .Field("treeDistance", &Terrain::treeDistance)
        .Field("detailObjectDistance", &Terrain::detailObjectDistance)
        .Field("heightmapPixelError", &Terrain::heightmapPixelError)
        .Field("allowAutoConnect", &Terrain::allowAutoConnect)
        .Field("groupingID", &Terrain::groupingID);

namespace {

// Enabled terrains in enabling order; entries leave in OnDisable, which runs before
// any terrain is destroyed.
std::vector<Terrain*>& Registry() {
    // Created on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<Terrain*> terrains;
    return terrains;
}

}  // namespace

Terrain* Terrain::activeTerrain() {
    auto& all = Registry();
    return all.empty() ? nullptr : all.front();
}

std::vector<Terrain*> Terrain::activeTerrains() {
    return Registry();
}

void Terrain::OnEnable() {
    // A terrain that is disabled and enabled again goes to the back, so another one may become the
    // active terrain.
    Registry().push_back(this);
}

void Terrain::OnDisable() {
    std::erase(Registry(), this);
}

GameObject* Terrain::CreateTerrainGameObject(std::shared_ptr<TerrainData> data) {
    GameObject* go = GameObject::Create("Terrain");
    Terrain* terrain = go->AddComponent<Terrain>();
    // Added before the data is set, so that the SyncCollider call inside SetTerrainData finds it.
    go->AddComponent<TerrainCollider>();
    terrain->SetTerrainData(std::move(data));
    return go;
}

Terrain::~Terrain() {
    // The listener captures this, so it has to be removed before the object is gone. After
    // OnDestroy this finds no subscription and does nothing.
    Unlisten();
}

void Terrain::OnDestroy() {
    Unlisten();
}

void Terrain::OnCopied(const Component& source) {
    const auto& original = static_cast<const Terrain&>(source);
    // The copy shares ownership just when the original owns the data it currently shows. Either
    // overload also subscribes the copy, since the original's listener calls the original.
    if (original.ownedData_ && original.ownedData_.get() == original.terrainData())
        SetTerrainData(original.ownedData_);
    else
        SetTerrainData(original.terrainData());
}

void Terrain::SetTerrainData(std::shared_ptr<TerrainData> data) {
    // Taken before the move, which empties data. ownedData_ is set before the raw overload runs,
    // so that overload sees a match and keeps the ownership.
    TerrainData* raw = data.get();
    ownedData_ = std::move(data);
    SetTerrainData(raw);
}

void Terrain::SetTerrainData(TerrainData* data) {
    terrainData_ = data;
    if (ownedData_.get() != data) ownedData_.reset();
    Listen(data);
    SyncCollider();
}

void Terrain::Listen(TerrainData* data) {
    // Keeps the existing subscription when the data is set again; a second listener would handle
    // each change twice.
    if (listened_.get() == data) return;
    Unlisten();
    if (!data) return;
    listened_ = data;
    listener_ = data->changed.Add([this](const TerrainChange& c) { OnDataChanged(c); });
}

void Terrain::Unlisten() {
    if (TerrainData* d = listened_.get()) d->changed.Remove(listener_);
    listened_.Reset();
    listener_ = 0;
}

namespace {

// Turns the meaning round: the data stores true where there is surface, the collider takes true
// where there is a hole. The order of the cells stays row by row.
std::vector<bool> HoleFlags(const Array2D<bool>& surface) {
    std::vector<bool> flags(surface.size());
    const bool* cells = surface.data();
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = !cells[i];
    return flags;
}

}  // namespace

void Terrain::SyncCollider() {
    TerrainCollider* collider = GetComponent<TerrainCollider>();
    const TerrainData* d = terrainData_.get();
    if (!collider || !d) return;
    const int res = d->heightmapResolution();
    const float* h = d->heights().data();
    collider->SetSize(d->size());
    collider->SetHeights(res, res, std::vector<float>(h, h + d->heights().size()));
    collider->SetHoles(HoleFlags(d->holeMap()));
}

void Terrain::OnDataChanged(const TerrainChange& change) {
    TerrainCollider* collider = GetComponent<TerrainCollider>();
    const TerrainData* d = terrainData_.get();
    if (!collider || !d) return;
    const TerrainRegion& r = change.region;
    switch (change.kind) {
        case TerrainChangeKind::Heightmap: {
            // The data already holds the new values when the event arrives, so the region is read
            // back from it. Delayed edits arrive as one box around all of them.
            Array2D<float> window = d->GetHeights(r.x, r.y, r.width, r.height);
            collider->SetHeightsRegion(
                r.x, r.y, r.width, r.height,
                std::vector<float>(window.data(), window.data() + window.size()));
            break;
        }
        case TerrainChangeKind::Holes:
            collider->SetHolesRegion(r.x, r.y, r.width, r.height,
                                     HoleFlags(d->GetHoles(r.x, r.y, r.width, r.height)));
            break;
        // A new resolution replaces the height and hole grids and a new size rescales the whole
        // surface, so a region is not enough.
        case TerrainChangeKind::Resolution:
        case TerrainChangeKind::Size:
            SyncCollider();
            break;
        default:
            break;
    }
}

Vector3 Terrain::GetPosition() const {
    return transform()->position();
}

float Terrain::SampleHeight(const Vector3& worldPosition) const {
    const TerrainData* data = terrainData_.get();
    if (!data) return 0.0f;
    const TerrainData& d = *data;
    const Array2D<float>& h = d.heights();
    const int last = d.heightmapResolution() - 1;
    Vector3 local = worldPosition - GetPosition();
    Vector3 scale = d.heightmapScale();
    float fx = TerrainData::ClampToGrid(local.x / scale.x, last);
    float fz = TerrainData::ClampToGrid(local.z / scale.z, last);
    // The far edge belongs to the last cell. With 33 samples last is 32, so fx = 32 gives x = 31
    // and tx = 1, and x + 1 stays inside the grid.
    int x = std::min(static_cast<int>(fx), last - 1);
    int z = std::min(static_cast<int>(fz), last - 1);
    float tx = fx - static_cast<float>(x), tz = fz - static_cast<float>(z);
    // The same two triangles per cell as the collider (split from (x, z) to
    // (x + 1, z + 1)), so that what stands on the collider stands at this height.
    float h00 = h(z, x), h10 = h(z, x + 1), h01 = h(z + 1, x), h11 = h(z + 1, x + 1);
    // On the tx side of the diagonal the corners are h00, h10 and h11. With heights 0, 0.4 and 1
    // at tx = 0.5, tz = 0.25 the result is 0.5 * 0.4 + 0.25 * 0.6 = 0.35.
    float n = tx >= tz ? h00 + tx * (h10 - h00) + tz * (h11 - h10)
                       : h00 + tz * (h01 - h00) + tx * (h11 - h01);
    return n * d.size().y;
}

void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom) {
    // Sets this terrain's links alone; the neighbours' links back need their own calls.
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

void Terrain::ApplyDelayedHeightmapModification() {
    // The event sent by the sync comes back through OnDataChanged, which is how the collider gets
    // the heights.
    if (TerrainData* d = terrainData_.get()) d->SyncHeightmap();
}

}  // namespace engine
