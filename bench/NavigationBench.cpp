// Navigation costs: one 64 x 64 voxel tile built from a fixed terrain through a
// surface against the same build done with bare Recast calls (the ratio is what our
// layer adds), and one frame of 200 agents walking on a 128 m square.
#include <benchmark/benchmark.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

using namespace engine;

namespace {

// One sample more than there are cells. The samples lie 16 / 64 = 0.25 m apart, the width of a
// voxel.
constexpr int kSamples = 65;        // 64 x 64 terrain cells
constexpr float kTerrainSize = 16;  // metres; 64 voxels of 0.25 m
constexpr float kVoxel = 0.25f;
// Voxels along a tile's side: 64 * 0.25 = 16 m, so one tile covers the whole terrain. The raw
// build and TileSummary both count on a single tile.
constexpr int kTile = 64;
// The volume reaches from -2 to 6 m, well around ground that lies between 0.6 and 1.4 m.
constexpr float kVolumeCentreY = 2;  // the surface's volume
constexpr float kVolumeHeight = 8;

// Built from a formula with no random part, so separate calls give equal terrain and the two
// builds can be compared. Fractions of 0.15 to 0.35 times the 4 m height give the ground its
// range.
std::shared_ptr<TerrainData> HillyTerrain() {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(kSamples);
    data->SetSize({kTerrainSize, 4, kTerrainSize});
    Array2D<float> h(kSamples, kSamples);
    for (int z = 0; z < kSamples; ++z) {
        for (int x = 0; x < kSamples; ++x)
            h[z][x] = 0.25f + 0.1f * std::sin(static_cast<float>(x) * 0.3f) *
                                  std::cos(static_cast<float>(z) * 0.25f);
    }
    data->SetHeights(0, 0, h);
    return data;
}

// Sets up the scene but builds nothing; callers run BuildNavMesh themselves so that just the build
// is timed. The surface belongs to the runtime, so the pointer must not be used after the next
// reset.
NavMeshSurface* TileSurface() {
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
    GameObject::Create("Terrain")->AddComponent<Terrain>()->SetTerrainData(HillyTerrain());
    auto* surface = GameObject::Create("Surface")->AddComponent<NavMeshSurface>();
    surface->collectObjects = CollectObjects::Volume;
    // The box is centred at (8, 2, 8) and is as wide as the terrain, whose corner is at the
    // origin.
    surface->center = {kTerrainSize / 2, kVolumeCentreY, kTerrainSize / 2};
    surface->size = {kTerrainSize, kVolumeHeight, kTerrainSize};
    // The voxel and tile sizes are overridden to equal those that BuildRawTile uses; with other
    // values the two builds would do different work.
    surface->overrideVoxelSize = true;
    surface->voxelSize = kVoxel;
    surface->overrideTileSize = true;
    surface->tileSize = kTile;
    return surface;
}

// ---- the same tile with bare Recast --------------------------------------------

struct RawTerrain {
    // Three floats a vertex and, below, three indices a triangle: the flat layout Recast reads.
    std::vector<float> verts;
    std::vector<int> tris;
};

// Makes 65 * 65 = 4225 vertices and 64 * 64 * 2 = 8192 triangles, with vertices in the row order
// that the index arithmetic below relies on.
RawTerrain Triangulate(const TerrainData& d) {
    RawTerrain t;
    t.verts.reserve(kSamples * kSamples * 3);
    t.tris.reserve((kSamples - 1) * (kSamples - 1) * 6);
    Vector3 s = d.heightmapScale();
    for (int z = 0; z < kSamples; ++z) {
        for (int x = 0; x < kSamples; ++x)
            t.verts.insert(t.verts.end(), {static_cast<float>(x) * s.x, d.heights()(z, x) * s.y,
                                           static_cast<float>(z) * s.z});
    }
    for (int z = 0; z + 1 < kSamples; ++z) {
        for (int x = 0; x + 1 < kSamples; ++x) {
            // Corners of the cell: b is one step along x, c one along z, e both. The first cell
            // has a = 0, b = 1, c = 65, e = 66. Both triangles wind so that their normals point
            // up; the other way round Recast would see a steep underside and mark nothing
            // walkable.
            int a = z * kSamples + x, b = a + 1, c = a + kSamples, e = c + 1;
            t.tris.insert(t.tris.end(), {a, c, e, a, e, b});
        }
    }
    return t;
}

/// What a built tile holds, to see that two builds made the same mesh: its counts
/// and its polygon vertices, sorted.
struct TileSummary {
    // Stays -1 when the mesh holds no tile, which tells that case from a tile with no polygons.
    int polygons = -1;
    int detailTriangles = -1;
    std::vector<std::array<float, 3>> vertices;

    static TileSummary Of(const dtNavMesh& mesh) {
        TileSummary s;
        const dtNavMesh& m = mesh;
        for (int i = 0; i < m.getMaxTiles(); ++i) {
            const dtMeshTile* tile = m.getTile(i);
            // Slots without a header hold no tile. The first filled one is summarised and the
            // search ends there.
            if (!tile || !tile->header) continue;
            s.polygons = tile->header->polyCount;
            s.detailTriangles = tile->header->detailTriCount;
            for (int v = 0; v < tile->header->vertCount; ++v)
                s.vertices.push_back(
                    {tile->verts[v * 3], tile->verts[v * 3 + 1], tile->verts[v * 3 + 2]});
            break;
        }
        // Two builds may number the same vertices differently, so they are put in order before
        // being compared one by one.
        std::sort(s.vertices.begin(), s.vertices.end());
        return s;
    }

    // The counts are compared first, which also makes the shared index valid for both lists.
    // Coordinates may differ by up to a millimetre, to allow for rounding.
    bool SameAs(const TileSummary& o) const {
        if (polygons != o.polygons || detailTriangles != o.detailTriangles ||
            vertices.size() != o.vertices.size())
            return false;
        for (size_t i = 0; i < vertices.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                if (std::abs(vertices[i][k] - o.vertices[i][k]) > 1e-3f) return false;
            }
        }
        return true;
    }
};

// Runs the Recast stages from triangles to detail mesh, packs the result into a Detour tile and
// adds it to a mesh, then frees everything. The summary is asked for outside the timed loops;
// otherwise an empty one is returned.
TileSummary BuildRawTile(const RawTerrain& geo, rcContext& ctx, bool summarise = false) {
    rcConfig cfg{};
    cfg.cs = kVoxel;
    cfg.ch = kVoxel * 0.5f;
    cfg.walkableSlopeAngle = 45;
    // Metres become voxels, with clearance and radius rounded up and climb rounded down so that
    // rounding does not loosen a limit. With cells 0.25 m wide and 0.125 m high this gives a
    // height of 16, a climb of 6 and a radius of 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(2.0f / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(0.75f / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(0.5f / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(2.0f / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = 400;
    // Detour's own limit, above which it refuses to make a tile.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = kTile;
    // The radius plus 3 voxels of padding makes 5 on each side, so the grid is 64 + 2 * 5 = 74
    // voxels wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = kTile + 2 * cfg.borderSize;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    const int nv = static_cast<int>(geo.verts.size() / 3);
    const int nt = static_cast<int>(geo.tris.size() / 3);
    float bmin[3], bmax[3];
    rcCalcBounds(geo.verts.data(), nv, bmin, bmax);
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    // The sides are set from the constant, not from the measured bounds, so that the tile is
    // exactly 64 voxels wide.
    cfg.bmax[0] = cfg.bmin[0] + kTerrainSize;
    cfg.bmax[2] = cfg.bmin[2] + kTerrainSize;
    // The surface's volume, so both builds count cell heights from the same floor.
    cfg.bmin[1] = kVolumeCentreY - kVolumeHeight / 2;
    cfg.bmax[1] = kVolumeCentreY + kVolumeHeight / 2;
    float tileMin[3], tileMax[3];
    // Kept before the border is added: Detour's origin and tile width need the bare 16 m tile, not
    // the padded 18.5 m.
    rcVcopy(tileMin, cfg.bmin);
    rcVcopy(tileMax, cfg.bmax);
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;

    rcHeightfield* solid = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    // Zero is Recast's unwalkable area. The marking call changes just the triangles that are flat
    // enough.
    std::vector<unsigned char> areas(nt, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nv, geo.tris.data(), nt,
                            areas.data());
    rcRasterizeTriangles(&ctx, geo.verts.data(), nv, geo.tris.data(), areas.data(), nt, *solid,
                         cfg.walkableClimb);
    // This filter can make spans walkable and the next two only take that away, so it has to come
    // first.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
    // The compact field now holds what the later stages need, so the solid one can go.
    rcFreeHeightField(solid);
    // Shrinks the walkable area by the agent's radius before regions are made, so that the
    // polygons already keep an agent's centre clear of walls and edges.
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    // The region step grows its regions from these distances and fails without them.
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                          *dmesh);
    // Freed no earlier than this, because the detail mesh samples its heights from the compact
    // field.
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = 1;

    // These fields just point into the two meshes, so both must live until dtCreateNavMeshData has
    // packed them.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // In metres here, the same three limits that were turned into voxels above.
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.75f;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    dtCreateNavMeshData(&params, &data, &size);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);

    dtNavMeshParams meshParams{};
    rcVcopy(meshParams.orig, tileMin);
    meshParams.tileWidth = meshParams.tileHeight = tileMax[0] - tileMin[0];
    meshParams.maxTiles = 1;
    // One tile needs no bits in a polygon reference and 2^21 polygons need 21, which with 32-bit
    // references leaves 11 for the salt; Detour's init demands at least 10.
    meshParams.maxPolys = 1 << 21;
    dtNavMesh* mesh = dtAllocNavMesh();
    mesh->init(&meshParams);
    // The data stays null if packing failed, and the mesh is then left empty. The flag hands the
    // buffer to the mesh, which frees it along with itself.
    if (data) mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr);
    benchmark::DoNotOptimize(mesh);
    TileSummary summary;
    // Has to come before the mesh is freed, as it reads the tile's memory and copies the values
    // out.
    if (summarise) summary = TileSummary::Of(*mesh);
    dtFreeNavMesh(mesh);
    return summary;
}

void BM_TileThroughSurface(benchmark::State& state) {
    NavMeshSurface* surface = TileSurface();
    for (auto _ : state) {
        // Rebuilds the same surface each time, gathering its terrain included, which is why the
        // raw loop triangulates anew as well.
        surface->BuildNavMesh();
        benchmark::DoNotOptimize(surface->navMeshData.get());
    }
    state.counters["tiles"] = static_cast<double>(surface->navMeshData->tileCount());
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
}

void BM_TileRawRecast(benchmark::State& state) {
    auto terrain = HillyTerrain();
    // False turns off Recast's log and timers, so they add nothing to the measured time.
    rcContext ctx(false);
    for (auto _ : state) {
        // Triangulating is part of the work the surface does too.
        RawTerrain geo = Triangulate(*terrain);
        BuildRawTile(geo, ctx);
    }
}

/// Both builds timed side by side, alternating which goes first; "ratio" is surface
/// time over bare Recast time, "same_mesh" 1 when both built the same tile.
void BM_TileSurfaceOverRawRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    NavMeshSurface* surface = TileSurface();
    auto terrain = HillyTerrain();
    rcContext ctx(false);
    double ours = 0, raw = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            // The leading side swaps after each iteration, so an effect of going first, such as a
            // cold cache, falls on both.
            const bool doOurs = (pass == 0) == oursFirst;
            auto t0 = Clock::now();
            if (doOurs) {
                surface->BuildNavMesh();
            } else {
                BuildRawTile(Triangulate(*terrain), ctx);
            }
            (doOurs ? ours : raw) += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        oursFirst = !oursFirst;
    }
    state.counters["ratio"] = raw > 0 ? ours / raw : 0.0;
    // One more raw build outside the timing, since the timed ones return no summary. The surface's
    // side is read from the data of its last build.
    const TileSummary rawTile = BuildRawTile(Triangulate(*terrain), ctx, true);
    const TileSummary ourTile = TileSummary::Of(*surface->navMeshData->navMesh());
    state.counters["same_mesh"] = ourTile.SameAs(rawTile) ? 1 : 0;
    state.counters["polygons"] = ourTile.polygons;
    state.counters["raw_polygons"] = rawTile.polygons;
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
}

// ---- 200 agents walking ------------------------------------------------------------

/// Sends its agent to a new random point whenever it has arrived.
class Wanderer : public Behaviour {
public:
    // Set by the benchmark before the first frame runs, as Update uses it without a check.
    NavMeshAgent* agent = nullptr;

protected:
    void Update() override {
        // Waits while a path is still being worked out or more than half a metre is left; past
        // this line the agent needs a new goal.
        if (agent->pathPending() || agent->remainingDistance() > 0.5f) return;
        // Goals keep 2 m away from the edges of the 128 m square.
        agent->SetDestination({Random::Range(2.0f, 126.0f), 0, Random::Range(2.0f, 126.0f)});
    }
};

void BM_FrameOf200Agents(benchmark::State& state) {
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
    // Seeded anew so that starts and goals are drawn in the same sequence on each run.
    Random::InitState(7);
    NavMeshBuildSource ground;
    ground.sourceMesh = NavMeshBuildSource::MakeMesh(
        {{0, 0, 0}, {128, 0, 0}, {0, 0, 128}, {128, 0, 128}}, {0, 2, 1, 1, 2, 3});
    auto data = NavMeshBuilder::BuildNavMeshData({}, {ground}, Bounds(), Vector3::zero,
                                                 Quaternion::identity);
    // The ground is registered before any agent is made, so that they have something to stand on
    // from the start.
    NavMesh::AddNavMeshData(data);
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create("Agent");
        go->transform()->SetPosition({Random::Range(2.0f, 126.0f), 0, Random::Range(2.0f, 126.0f)});
        auto* w = go->AddComponent<Wanderer>();
        // The wanderer is added first and its pointer filled here; no frame runs in between.
        w->agent = go->AddComponent<NavMeshAgent>();
    }
    // Two seconds of frames keep the rush of 200 first path requests out of the timing.
    Runtime::Get().StepFrames(120, 1.0f / 60.0f);  // everyone under way
    for (auto _ : state)
        Runtime::Get().Step(1.0f / 60.0f);
    // One item is one agent in one frame, so the rate reads as agent updates a second.
    state.SetItemsProcessed(state.iterations() * 200);
    Runtime::Get().Reset();
    NavMesh::RemoveAllNavMeshData();
}

}  // namespace

BENCHMARK(BM_TileThroughSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileRawRecast)->Unit(benchmark::kMillisecond);
// The time shown is for both builds together; the ratio counter holds the comparison.
BENCHMARK(BM_TileSurfaceOverRawRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOf200Agents)->Unit(benchmark::kMicrosecond);
