/*
 * Turns a snapshot of scene geometry into a tiled Detour mesh with Recast. Snapshot gathers what a
 * build needs from the sources; Build then works from that input alone. It collects triangles and
 * modifier boxes in the data's space, lays a grid of tiles over them, sorts the triangles into the
 * tiles they touch, and runs Recast's steps tile by tile, adding each result to the mesh. Area
 * numbers are held one higher while Recast works and are put back before Detour gets them. A
 * failure sets an error and leaves the output without a mesh.
 */
#include "engine/navigation/RecastBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/math/Math.h"
#include "engine/terrain/TerrainData.h"

namespace engine::detail {

namespace {

// Triangles of this area still block but can't be stood on, and modifier boxes of this area carve
// ground away.
constexpr int kNotWalkableArea = 1;

// A box reduced to an outline seen from above and a height range. The area is the plain number;
// BuildTile adds the one that Recast's numbering needs.
struct Modifier {
    std::vector<float> polygon;  // x, y, z triplets; y unused
    float yMin = 0.0f;
    float yMax = 0.0f;
    int area = 0;
};

/// Every triangle of a build in the data's space, with its Recast area.
struct Geometry {
    // Flat arrays: three floats to a vertex, three indices to a triangle, one area to a triangle.
    // The size of `areas` therefore serves as the triangle count elsewhere.
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<unsigned char> areas;
    std::vector<Modifier> modifiers;
    float walkableThreshold = 0.0f;  // cos of the steepest walkable slope
    int skippedTriangles = 0;

    int AddVertex(const Vector3& v) {
        vertices.insert(vertices.end(), {v.x, v.y, v.z});
        return static_cast<int>(vertices.size() / 3) - 1;
    }
    Vector3 Vertex(int i) const {
        return {vertices[i * 3], vertices[i * 3 + 1], vertices[i * 3 + 2]};
    }
    // The y of the unit normal is the cosine of the slope, so the winding matters: a face turned
    // down is never walkable. With a 45 degree limit the threshold is 0.707; a 30 degree slope
    // gives 0.866 and passes, a 60 degree one gives 0.5 and fails. Triangles that fail are kept,
    // because they still block and take up headroom.
    void AddTriangle(int a, int b, int c, int area) {
        Vector3 n = Vector3::Cross(Vertex(b) - Vertex(a), Vertex(c) - Vertex(a)).normalized();
        bool walkable = n.y > walkableThreshold && area != kNotWalkableArea;
        triangles.insert(triangles.end(), {a, b, c});
        // Recast keeps 0 for "nothing walkable here"; our areas sit one above it.
        areas.push_back(walkable ? static_cast<unsigned char>(area + 1) : RC_NULL_AREA);
    }
};

/// Adds a closed convex shape, turning every face outwards (from the transformed
/// centre) whatever the winding the generator and the transform left it with.
void AddConvex(Geometry& g, const std::vector<Vector3>& points, const std::vector<int>& faces,
               const Matrix4x4& toLocal, int area) {
    // The faces count from 0 within the shape, so the number of vertices already present is taken
    // before its own are added.
    int base = static_cast<int>(g.vertices.size() / 3);
    for (const Vector3& p : points)
        g.AddVertex(toLocal.MultiplyPoint3x4(p));
    // The shape's own origin must lie inside it for the outward test to work; the boxes and round
    // shapes here are built around it.
    Vector3 centre = toLocal.MultiplyPoint3x4(Vector3::zero);
    for (size_t i = 0; i + 2 < faces.size(); i += 3) {
        int a = base + faces[i], b = base + faces[i + 1], c = base + faces[i + 2];
        Vector3 va = g.Vertex(a), vb = g.Vertex(b), vc = g.Vertex(c);
        Vector3 n = Vector3::Cross(vb - va, vc - va);
        Vector3 outward = (va + vb + vc) / 3.0f - centre;
        // A normal that points back towards the centre means the face is wound inwards; swapping
        // two corners turns it over.
        if (Vector3::Dot(n, outward) < 0.0f) std::swap(b, c);
        g.AddTriangle(a, b, c, area);
    }
}

void AddBox(Geometry& g, const SourceSnapshot& s) {
    Vector3 h = s.size * 0.5f;
    std::vector<Vector3> p;
    // The bits of i pick the sides: 1 for x, 2 for y, 4 for z. Corner 5 is 1 + 4, so it has +x, -y
    // and +z.
    for (int i = 0; i < 8; ++i)
        p.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    // Two triangles to a side. Their winding needn't agree, as AddConvex turns them outwards.
    static const std::vector<int> faces = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                           2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    AddConvex(g, p, faces, s.toLocal, s.area);
}

/// A sphere (half = 0) or a capsule whose hemispheres sit half above and below the centre.
void AddRound(Geometry& g, const SourceSnapshot& s, float radius, float half) {
    // The points go in as top pole, eight rings of 12 from top to bottom, bottom pole: 98 in all.
    // The face indices below depend on that order.
    constexpr int kSegments = 12;
    constexpr int kRingsPerHalf = 4;
    std::vector<Vector3> p;
    std::vector<int> faces;
    p.push_back({0.0f, half + radius, 0.0f});
    auto ring = [&](float latitude, float offset) {
        float y = radius * std::sin(latitude) + offset;
        float r = radius * std::cos(latitude);
        for (int k = 0; k < kSegments; ++k) {
            float a = 2.0f * Math::PI * static_cast<float>(k) / kSegments;
            p.push_back({r * std::cos(a), y, r * std::sin(a)});
        }
    };
    float step = 0.5f * Math::PI / kRingsPerHalf;
    // Upper rings at 67.5, 45, 22.5 and 0 degrees; the lower loop starts at 0 again and goes down
    // to -67.5. The equator is there twice, half above and half below the centre, and the faces
    // between the two form a capsule's straight side. For a sphere the two rings coincide.
    for (int i = 1; i <= kRingsPerHalf; ++i)
        ring(0.5f * Math::PI - static_cast<float>(i) * step, half);
    for (int i = 0; i < kRingsPerHalf; ++i)
        ring(-static_cast<float>(i) * step, -half);
    p.push_back({0.0f, -half - radius, 0.0f});
    const int rings = 2 * kRingsPerHalf;
    const int bottom = static_cast<int>(p.size()) - 1;
    // Index of point k on ring r, after the top pole. Ring 2, point 5 is 1 + 24 + 5 = 30; k = 12
    // wraps round to point 0 and closes the ring.
    auto at = [&](int r, int k) { return 1 + r * kSegments + (k % kSegments); };
    for (int k = 0; k < kSegments; ++k) {
        faces.insert(faces.end(), {0, at(0, k), at(0, k + 1)});
        for (int r = 0; r + 1 < rings; ++r) {
            faces.insert(faces.end(), {at(r, k), at(r + 1, k), at(r + 1, k + 1)});
            faces.insert(faces.end(), {at(r, k), at(r + 1, k + 1), at(r, k + 1)});
        }
        faces.insert(faces.end(), {bottom, at(rings - 1, k + 1), at(rings - 1, k)});
    }
    AddConvex(g, p, faces, s.toLocal, s.area);
}

void AddMesh(Geometry& g, const SourceSnapshot& s) {
    // Never null here, since Snapshot leaves out mesh sources that have no mesh.
    const NavMeshSourceMesh& mesh = *s.mesh;
    int base = static_cast<int>(g.vertices.size() / 3);
    int count = static_cast<int>(mesh.vertices.size());
    g.vertices.reserve(g.vertices.size() + mesh.vertices.size() * 3);
    g.triangles.reserve(g.triangles.size() + mesh.triangles.size());
    g.areas.reserve(g.areas.size() + mesh.triangles.size() / 3);
    for (const Vector3& v : mesh.vertices)
        g.AddVertex(s.toLocal.MultiplyPoint3x4(v));
    // A mirroring transform turns the winding over; undo that so tops stay walkable.
    Matrix4x4 m = s.toLocal;
    // Determinant of the matrix without its translation. A scale of -1 on one axis makes it
    // negative; on two axes it is positive again, as that amounts to a half turn.
    float det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    bool mirrored = det < 0.0f;
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
        // With 4 vertices, 0 to 3 are good indices. Any other drops the whole triangle, and Build
        // reports the count as a warning.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++g.skippedTriangles;
            continue;
        }
        if (mirrored) std::swap(b, c);
        g.AddTriangle(base + a, base + b, base + c, s.area);
    }
}

void AddTerrain(Geometry& g, const SourceSnapshot& s) {
    const int rows = s.heights.rows(), cols = s.heights.columns();
    int base = static_cast<int>(g.vertices.size() / 3);
    // 5 by 5 samples make 16 cells, with 6 indices and 2 areas reserved for each. The clamp keeps
    // an empty height grid from giving a negative count.
    const size_t cells = static_cast<size_t>(std::max(rows - 1, 0)) * std::max(cols - 1, 0);
    g.vertices.reserve(g.vertices.size() + static_cast<size_t>(rows) * cols * 3);
    g.triangles.reserve(g.triangles.size() + cells * 6);
    g.areas.reserve(g.areas.size() + cells * 2);
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < cols; ++x) {
            // The heights may be a window cut from the terrain, so x0 and z0 are added to put each
            // sample back at its place in the whole terrain.
            Vector3 p{static_cast<float>(s.x0 + x) * s.heightmapScale.x,
                      s.heights(z, x) * s.heightmapScale.y,
                      static_cast<float>(s.z0 + z) * s.heightmapScale.z};
            g.AddVertex(s.toLocal.MultiplyPoint3x4(p));
        }
    }
    for (int z = 0; z + 1 < rows; ++z) {
        for (int x = 0; x + 1 < cols; ++x) {
            // Holes are stored by cell, not by sample, and false marks a hole. A cell outside the
            // hole grid counts as solid ground.
            if (z < s.holes.rows() && x < s.holes.columns() && !s.holes(z, x)) continue;
            // Split like the terrain collider, from (x, z) to (x + 1, z + 1).
            int a = base + z * cols + x, b = a + 1, c = a + cols, d = c + 1;
            // With 5 columns, the cell at x = 2, z = 1 has a = 7, b = 8, c = 12 and d = 13. Both
            // triangles are wound so that their normals point up, which AddTriangle needs to call
            // them walkable.
            g.AddTriangle(a, c, d, s.area);
            g.AddTriangle(a, d, b, s.area);
        }
    }
}

/// The convex outline, seen from above, of a box's eight corners.
void AddModifier(Geometry& g, const SourceSnapshot& s) {
    Vector3 h = s.size * 0.5f;
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(s.toLocal.MultiplyPoint3x4(
            {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}));
    Modifier m;
    m.area = s.area;
    m.yMin = Math::Infinity;
    m.yMax = -Math::Infinity;
    // A tilted box is marked over its full height range everywhere inside the outline, not just
    // within its slanted sides.
    for (const Vector3& c : corners) {
        m.yMin = std::min(m.yMin, c.y);
        m.yMax = std::max(m.yMax, c.y);
    }
    // The outline is built in two sweeps over the corners sorted by x, then z: one side going
    // forward, the other coming back.
    std::sort(corners.begin(), corners.end(), [](const Vector3& a, const Vector3& b) {
        return a.x < b.x || (a.x == b.x && a.z < b.z);
    });
    auto cross = [](const Vector3& o, const Vector3& a, const Vector3& b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<Vector3> hull(16);
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        // Drops the last point while it makes no left turn. Testing for zero as well removes
        // duplicates and points on a straight edge, so the eight corners of an upright box leave
        // four.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0)
            --k;
        hull[k++] = corners[i];
    }
    // Corner 7 already ends the first side, so the way back starts at 6. The limit `lower` keeps
    // this sweep from removing points of the first side.
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0)
            --k;
        hull[k++] = corners[i];
    }
    // The last point repeats the first and is left out.
    for (int i = 0; i + 1 < k; ++i)
        m.polygon.insert(m.polygon.end(), {hull[i].x, hull[i].y, hull[i].z});
    // Nine numbers are three points. A box without width seen from above leaves two and is
    // dropped, as it encloses no area.
    if (m.polygon.size() >= 9) g.modifiers.push_back(std::move(m));
}

// Recast's objects must be returned to its own free functions; these deleters do so on every early
// return of BuildTile.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// `data` is allocated by Detour and belongs to whoever holds this until the mesh has accepted the
// tile.
struct TileData {
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
};

/// Builds one tile from the triangles that touch it; an empty tile has no data.
bool BuildTile(rcContext& ctx, const Geometry& g, const std::vector<int>& tileTriangles,
               const rcConfig& base, const NavMeshBuildSettings& st, int tx, int ty,
               const float* tileMin, const float* tileMax, TileData& out, std::string& error) {
    rcConfig cfg = base;
    rcVcopy(cfg.bmin, tileMin);
    rcVcopy(cfg.bmax, tileMax);
    // The box grows by the border so that erosion and regions near the tile's edge see the
    // neighbouring ground and match up with the next tile. A border of 6 voxels of 0.2 m adds 1.2
    // m on each side; cfg.width and cfg.height already include it. Height gets no border.
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        error = "out of memory for a navigation tile's heightfield";
        return false;
    }
    // A tile that touches every triangle (a build of one tile) reads them in place;
    // the list holds them in order, so it is the same input either way.
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    const bool everyTriangle = tileTriangles.size() == g.areas.size();
    if (!everyTriangle) {
        tris.reserve(tileTriangles.size() * 3);
        areas.reserve(tileTriangles.size());
        for (int t : tileTriangles) {
            tris.insert(tris.end(),
                        {g.triangles[t * 3], g.triangles[t * 3 + 1], g.triangles[t * 3 + 2]});
            areas.push_back(g.areas[t]);
        }
    }
    const std::vector<int>& tileTris = everyTriangle ? g.triangles : tris;
    const std::vector<unsigned char>& tileAreas = everyTriangle ? g.areas : areas;
    // The tile's triangles still index the whole build's vertices, so the full vertex array is
    // passed for every tile.
    if (!rcRasterizeTriangles(&ctx, g.vertices.data(), static_cast<int>(g.vertices.size() / 3),
                              tileTris.data(), tileAreas.data(), static_cast<int>(tileAreas.size()),
                              *solid, cfg.walkableClimb)) {
        error = "could not voxelise a navigation tile";
        return false;
    }
    // The first filter lets agents step onto low obstacles, the other two take away ground at
    // steep drops and under low ceilings. They have to run before the compact heightfield is
    // built, which takes over the areas as they stand then.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "out of memory for a navigation tile";
        return false;
    }
    // The compact form replaces it, so its memory is given back before the next steps need theirs.
    solid.reset();

    // Carving boxes go in before the erosion so that agents keep their radius from
    // them, as from any wall; area boxes go in after it.
    for (const Modifier& m : g.modifiers) {
        if (m.area == kNotWalkableArea)
            rcMarkConvexPolyArea(&ctx, m.polygon.data(), static_cast<int>(m.polygon.size() / 3),
                                 m.yMin, m.yMax, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "could not erode a navigation tile";
        return false;
    }
    for (const Modifier& m : g.modifiers) {
        // Recast changes only ground that is still walkable here, so an area box can't open up
        // what was carved or eroded. Where boxes overlap, the later one wins.
        if (m.area != kNotWalkableArea)
            rcMarkConvexPolyArea(&ctx, m.polygon.data(), static_cast<int>(m.polygon.size() / 3),
                                 m.yMin, m.yMax, static_cast<unsigned char>(m.area + 1), *chf);
    }
    // The regions are grown from the distance field, so that has to be built first.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "could not build the regions of a navigation tile";
        return false;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "could not trace the outlines of a navigation tile";
        return false;
    }
    // Nothing walkable is left. That is a success without data, which AddTiles passes over.
    if (cset->nconts == 0) return true;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "could not build the polygons of a navigation tile";
        return false;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        error = "could not build the height detail of a navigation tile";
        return false;
    }
    if (pmesh->npolys == 0) return true;
    // Detour indexes a tile's vertices with 16 bits and refuses this many; checking here gives a
    // message that says what to change.
    if (pmesh->nverts >= 0xffff) {
        error = "a navigation tile has too many vertices; use a smaller tile size";
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Undoes the shift made for Recast: 5 becomes area 4 again. The flag has to match the ones
        // NavMeshSystem::MakeFilter asks for, or paths would avoid the polygon.
        int area = pmesh->areas[i] == RC_NULL_AREA ? 0 : pmesh->areas[i] - 1;
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = AreaFlag(area);
    }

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
    // Detour takes the agent's sizes in metres here, whereas cfg holds them in voxels.
    params.walkableHeight = st.agentHeight;
    params.walkableRadius = st.agentRadius;
    params.walkableClimb = st.agentClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // Recast has already taken the border off these bounds, so they fit the tile itself and not
    // the grown box in cfg.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        error = "could not assemble a navigation tile";
        return false;
    }
    out.polygons = pmesh->npolys;
    return true;
}

// The number of bits needed to tell v things apart: 1 gives 0, 5 gives 3, 16384 gives 14. Works
// for v up to 2 to the power of 31.
int CeilLog2(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v)
        ++bits;
    return bits;
}

// Every source's triangles and modifier boxes in the data's space.
Geometry CollectGeometry(const BuildInput& input) {
    Geometry g;
    // The limit of 89 degrees keeps the threshold above zero, so walls and undersides can't become
    // walkable.
    g.walkableThreshold =
        std::cos(std::clamp(input.settings.agentSlope, 0.0f, 89.0f) * Math::Deg2Rad);
    for (const SourceSnapshot& s : input.sources) {
        switch (s.shape) {
            case NavMeshBuildSourceShape::Mesh:
                AddMesh(g, s);
                break;
            case NavMeshBuildSourceShape::Terrain:
                AddTerrain(g, s);
                break;
            case NavMeshBuildSourceShape::Box:
                AddBox(g, s);
                break;
            case NavMeshBuildSourceShape::Sphere:
                AddRound(g, s, s.size.x * 0.5f, 0.0f);
                break;
            case NavMeshBuildSourceShape::Capsule: {
                // size.y is the full height. A width of 1 and a height of 2 give a radius of 0.5
                // and a half of 0.5, so the top is at 1; a capsule lower than it is wide becomes a
                // sphere.
                float r = s.size.x * 0.5f;
                AddRound(g, s, r, std::max(s.size.y * 0.5f - r, 0.0f));
                break;
            }
            case NavMeshBuildSourceShape::ModifierBox:
                AddModifier(g, s);
                break;
        }
    }
    return g;
}

/// The tiles a build covers, in the data's space.
struct TileGrid {
    Vector3 bmin, bmax;
    Vector3 geoMin, geoMax;  // what the geometry's vertices span
    float tileWorld = 0.0f;  // metres along a tile's side
    int tw = 0, th = 0;      // tiles along x and z
};

// The volume to build: the given box, else what the geometry covers; then the
// tiles over it.
TileGrid LayTiles(const BuildInput& input, const Geometry& g, float cs, float ch, int tileSize) {
    TileGrid grid;
    Vector3& bmin = grid.bmin;
    Vector3& bmax = grid.bmax;
    Vector3& geoMin = grid.geoMin;
    Vector3& geoMax = grid.geoMax;
    // Without vertices these stay infinite, so they may be used only when there is geometry.
    geoMin = Vector3::positiveInfinity;
    geoMax = Vector3::negativeInfinity;
    for (size_t i = 0; i < g.vertices.size(); i += 3) {
        Vector3 v{g.vertices[i], g.vertices[i + 1], g.vertices[i + 2]};
        geoMin = Vector3::Min(geoMin, v);
        geoMax = Vector3::Max(geoMax, v);
    }
    const bool hasGeometry = !g.triangles.empty();
    // A box of size zero means that no volume was given.
    const bool bounded = input.bounds.size().sqrMagnitude() > 0.0f;
    if (bounded) {
        bmin = input.bounds.min();
        bmax = input.bounds.max();
        // A box without height limits x and z only; the geometry supplies the height.
        if (bmax.y - bmin.y <= 0.0f && hasGeometry) {
            bmin.y = geoMin.y;
            bmax.y = geoMax.y;
        }
    } else if (hasGeometry) {
        bmin = geoMin;
        bmax = geoMax;
    } else {
        // Nothing to go by: one tile at the centre, which stays empty.
        bmin = bmax = input.bounds.center;
    }
    // A little headroom so flat ground is never clipped by its own box.
    bmin.y -= ch;
    bmax.y += ch;

    // 256 voxels of 0.2 m make tiles of 51.2 m, so a volume 120 m wide needs three. At least one
    // tile is laid even when the volume has no width.
    grid.tileWorld = static_cast<float>(tileSize) * cs;
    grid.tw = std::max(1, Math::CeilToInt((bmax.x - bmin.x) / grid.tileWorld));
    grid.th = std::max(1, Math::CeilToInt((bmax.z - bmin.z) / grid.tileWorld));
    return grid;
}

/// An empty Detour mesh with room for the grid's tiles; null when Detour refuses.
std::shared_ptr<dtNavMesh> CreateNavMesh(const TileGrid& grid, int tileBits) {
    dtNavMeshParams params{};
    params.orig[0] = grid.bmin.x;
    params.orig[1] = grid.bmin.y;
    params.orig[2] = grid.bmin.z;
    params.tileWidth = grid.tileWorld;
    params.tileHeight = grid.tileWorld;
    // A 32-bit polygon reference keeps 10 bits for Detour's own counter, so tile and polygon
    // numbers share 22. With 12 tiles, tileBits is 4: room for 16 tiles and 262144 polygons in
    // each. Build passes the same polygon limit to AddTiles.
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    std::shared_ptr<dtNavMesh> navMesh(dtAllocNavMesh(), [](dtNavMesh* m) { dtFreeNavMesh(m); });
    if (!navMesh || dtStatusFailed(navMesh->init(&params))) return nullptr;
    return navMesh;
}

/// Recast's settings for every tile, from the agent and the voxel size.
rcConfig TileConfig(const NavMeshBuildSettings& st, float cs, float ch, int tileSize) {
    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = std::clamp(st.agentSlope, 0.0f, 89.0f);
    // Height and radius are rounded up and the climb down, so that rounding never lets an agent go
    // where it doesn't fit. At cs 0.2 and ch 0.1, a height of 1.75 becomes 18 voxels, a climb of
    // 0.35 becomes 3 and a radius of 0.5 becomes 3. Recast accepts no height below 3.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(st.agentHeight / ch)));
    cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(st.agentClimb / ch)));
    cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(st.agentRadius / cs)));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    // Square metres to voxels seen from above: 1 square metre at 0.25 m is 16.
    cfg.minRegionArea = std::max(0, static_cast<int>(st.minRegionArea / (cs * cs)));
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = tileSize;
    // Erosion eats in by the radius from the edge of the grown box; three more voxels keep the
    // other edge effects outside the tile.
    cfg.borderSize = cfg.walkableRadius + 3;
    // Must match the box BuildTile grows by the same border: 256 voxels with a border of 6 make
    // 268.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // A height mesh samples the ground every 2 voxels instead of every 6, so it follows bumps more
    // closely.
    cfg.detailSampleDist = (st.buildHeightMesh ? 2.0f : 6.0f) * cs;
    cfg.detailSampleMaxError = ch;
    return cfg;
}

// Each triangle goes to every tile whose bordered box its outline touches.
std::vector<std::vector<int>> BucketTriangles(const Geometry& g, const TileGrid& grid,
                                              float border) {
    const int tw = grid.tw;
    const int th = grid.th;
    const Vector3& bmin = grid.bmin;
    const float tileWorld = grid.tileWorld;
    std::vector<std::vector<int>> buckets(static_cast<size_t>(tw) * th);
    // One tile whose bordered box holds every vertex takes every triangle, in order;
    // the test below is the per-triangle one applied to the whole span, so it picks
    // the same triangles without looking at each.
    if (buckets.size() == 1 && std::floor((grid.geoMax.x - border - bmin.x) / tileWorld) <= 0.0f &&
        std::floor((grid.geoMax.z - border - bmin.z) / tileWorld) <= 0.0f &&
        std::floor((grid.geoMin.x + border - bmin.x) / tileWorld) >= 0.0f &&
        std::floor((grid.geoMin.z + border - bmin.z) / tileWorld) >= 0.0f) {
        buckets[0].resize(g.areas.size());
        std::iota(buckets[0].begin(), buckets[0].end(), 0);
        return buckets;
    }
    if (buckets.size() == 1) buckets[0].reserve(g.areas.size());
    for (size_t t = 0; t < g.areas.size(); ++t) {
        float lo[2] = {Math::Infinity, Math::Infinity};
        float hi[2] = {-Math::Infinity, -Math::Infinity};
        for (int k = 0; k < 3; ++k) {
            int v = g.triangles[t * 3 + k];
            lo[0] = std::min(lo[0], g.vertices[v * 3]);
            hi[0] = std::max(hi[0], g.vertices[v * 3]);
            lo[1] = std::min(lo[1], g.vertices[v * 3 + 2]);
            hi[1] = std::max(hi[1], g.vertices[v * 3 + 2]);
        }
        // With tiles of 51.2 m from 0 and a border of 1.2 m, a triangle from x 50.5 to 51 gives
        // floor(49.3 / 51.2) = 0 and floor(52.2 / 51.2) = 1. It goes to both tiles, since it lies
        // in the second one's border.
        int x0 = static_cast<int>(std::floor((lo[0] - border - bmin.x) / tileWorld));
        int x1 = static_cast<int>(std::floor((hi[0] + border - bmin.x) / tileWorld));
        int z0 = static_cast<int>(std::floor((lo[1] - border - bmin.z) / tileWorld));
        int z1 = static_cast<int>(std::floor((hi[1] + border - bmin.z) / tileWorld));
        // A triangle outside the grid ends with its first tile after its last, so the loops below
        // don't run for it.
        x0 = std::max(x0, 0);
        z0 = std::max(z0, 0);
        x1 = std::min(x1, tw - 1);
        z1 = std::min(z1, th - 1);
        // Triangles are visited in order, so each bucket holds them in rising order. BuildTile
        // relies on that when a full bucket makes it read the geometry in place.
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x)
                buckets[static_cast<size_t>(z) * tw + x].push_back(static_cast<int>(t));
        }
    }
    return buckets;
}

// Builds every tile that has triangles and adds it to the mesh, counting tiles and
// polygons in `out`; false with out.error set at the first tile that fails.
bool AddTiles(const Geometry& g, const std::vector<std::vector<int>>& buckets, const TileGrid& grid,
              const rcConfig& cfg, const NavMeshBuildSettings& st, int maxPolys, dtNavMesh& navMesh,
              BuildOutput& out) {
    const Vector3& bmin = grid.bmin;
    const Vector3& bmax = grid.bmax;
    const float tileWorld = grid.tileWorld;
    // False turns off Recast's logging and timing.
    rcContext ctx(false);
    for (int ty = 0; ty < grid.th; ++ty) {
        for (int tx = 0; tx < grid.tw; ++tx) {
            const auto& tris = buckets[static_cast<size_t>(ty) * grid.tw + tx];
            // A tile no triangle touches is never built, so the mesh simply has no tile there.
            if (tris.empty()) continue;
            float tileMin[3] = {bmin.x + static_cast<float>(tx) * tileWorld, bmin.y,
                                bmin.z + static_cast<float>(ty) * tileWorld};
            float tileMax[3] = {bmin.x + static_cast<float>(tx + 1) * tileWorld, bmax.y,
                                bmin.z + static_cast<float>(ty + 1) * tileWorld};
            TileData tile;
            std::string error;
            if (!BuildTile(ctx, g, tris, cfg, st, tx, ty, tileMin, tileMax, tile, error)) {
                out.error = error;
                return false;
            }
            if (!tile.data) continue;
            // More polygons than the reference has bits for would make references run into the
            // tile number.
            if (tile.polygons > maxPolys) {
                dtFree(tile.data);
                out.error = "a navigation tile has more polygons than the mesh can address";
                return false;
            }
            // On success the mesh owns the data and frees it along with the tile; on failure it is
            // still ours to free.
            if (dtStatusFailed(
                    navMesh.addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tile.data);
                out.error = "could not add a navigation tile";
                return false;
            }
            ++out.tileCount;
            out.polygonCount += tile.polygons;
        }
    }
    return true;
}

}  // namespace

// Collects the build's input so that Build needs no scene objects: terrain heights and holes are
// fetched here, and meshes are held by their pointer. Sources without a mesh or terrain are left
// out.
BuildInput Snapshot(const NavMeshBuildSettings& settings,
                    const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds,
                    const Vector3& position, const Quaternion& rotation) {
    BuildInput input;
    input.settings = settings;
    input.bounds = localBounds;
    // No scale, so a metre in the data's space is a metre in the world and the agent's sizes hold
    // in both.
    const Matrix4x4 dataToWorld = Matrix4x4::TRS(position, rotation, Vector3::one);
    const Matrix4x4 worldToData = dataToWorld.inverse();

    const bool bounded = localBounds.size().sqrMagnitude() > 0.0f;
    Bounds worldBox;
    if (bounded) {
        // Terrain windows reach a tile border (and a sample) past the box.
        float cs = std::max(settings.EffectiveVoxelSize(), 0.01f);
        // The tile border is the radius in voxels plus 3; one more covers rounding to samples. A
        // radius of 0.5 at 0.2 m gives (3 + 4) * 0.2 = 1.4 m.
        float margin = (std::ceil(settings.agentRadius / cs) + 4.0f) * cs;
        worldBox = BoxAroundCorners(dataToWorld, localBounds.min(), localBounds.max());
        worldBox.Expand(2.0f * margin);
    }

    for (const NavMeshBuildSource& src : sources) {
        SourceSnapshot s;
        s.shape = src.shape;
        // Keeps the number within the 32 areas that have a cost, and within a byte after one is
        // added for Recast.
        s.area = std::clamp(src.area, 0, 31);
        s.toLocal = worldToData * src.transform;
        s.size = Vector3(std::fabs(src.size.x), std::fabs(src.size.y), std::fabs(src.size.z));
        if (src.shape == NavMeshBuildSourceShape::Mesh) {
            if (!src.sourceMesh) continue;
            s.mesh = src.sourceMesh;
        } else if (src.shape == NavMeshBuildSourceShape::Terrain) {
            if (!src.sourceTerrain) continue;
            const TerrainData& t = *src.sourceTerrain;
            const int last = t.heightmapResolution() - 1;
            s.heightmapScale = t.heightmapScale();
            int x0 = 0, z0 = 0, x1 = last, z1 = last;
            if (bounded) {
                // Only the position of the terrain's transform is used to find the window, so this
                // counts on a terrain that is neither turned nor scaled.
                Vector3 origin = src.transform.GetPosition();
                Vector3 lo = worldBox.min() - origin, hi = worldBox.max() - origin;
                // Rounded outwards and kept inside the terrain. With samples 2 m apart, a box from
                // 13 to 30.5 takes samples 6 to 16.
                x0 = std::max(0, Math::FloorToInt(lo.x / s.heightmapScale.x));
                z0 = std::max(0, Math::FloorToInt(lo.z / s.heightmapScale.z));
                x1 = std::min(last, Math::CeilToInt(hi.x / s.heightmapScale.x));
                z1 = std::min(last, Math::CeilToInt(hi.z / s.heightmapScale.z));
                // Not a single cell lies in the box, so the terrain is left out.
                if (x1 <= x0 || z1 <= z0) continue;
            }
            s.x0 = x0;
            s.z0 = z0;
            // Both ends count for the samples, while holes belong to the cells between them:
            // samples 6 to 16 are 11 heights and 10 hole columns.
            s.heights = t.GetHeights(x0, z0, x1 - x0 + 1, z1 - z0 + 1);
            s.holes = t.GetHoles(x0, z0, x1 - x0, z1 - z0);
        }
        input.sources.push_back(std::move(s));
    }
    return input;
}

// On failure the error is set and navMesh stays null. Skipped triangles give only a warning.
BuildOutput Build(const BuildInput& input) {
    BuildOutput out;
    const NavMeshBuildSettings& st = input.settings;
    // Must be worked out as in Snapshot, or the terrain windows would no longer cover the tile
    // borders. The lower limit also keeps the divisions by cs from meeting zero.
    const float cs = std::max(st.EffectiveVoxelSize(), 0.01f);
    const float ch = cs * 0.5f;
    const int tileSize = std::clamp(st.EffectiveTileSize(), 16, 1024);

    const Geometry g = CollectGeometry(input);
    if (g.skippedTriangles > 0)
        out.warnings.push_back(fmt::format(
            "{} navigation source triangles name vertices that don't exist and were left out",
            g.skippedTriangles));

    const TileGrid grid = LayTiles(input, g, cs, ch, tileSize);
    // Whole tiles: polygons may reach a last tile's far edge.
    out.bounds.SetMinMax(grid.bmin,
                         {grid.bmin.x + static_cast<float>(grid.tw) * grid.tileWorld, grid.bmax.y,
                          grid.bmin.z + static_cast<float>(grid.th) * grid.tileWorld});
    const int tileBits = CeilLog2(static_cast<unsigned>(grid.tw * grid.th));
    // 14 bits are 16384 tiles and leave 8 bits, or 256 polygons, for each tile; more tiles would
    // leave too few.
    if (tileBits > 14) {
        out.error = fmt::format(
            "the navigation volume needs {} x {} tiles, more than 16384; use a larger tile or "
            "voxel size",
            grid.tw, grid.th);
        return out;
    }
    std::shared_ptr<dtNavMesh> navMesh = CreateNavMesh(grid, tileBits);
    if (!navMesh) {
        out.error = "could not set up the navigation mesh";
        return out;
    }
    // A volume without triangles is no error: the result is a valid mesh without tiles.
    if (g.triangles.empty()) {
        out.navMesh = std::move(navMesh);
        return out;
    }

    const rcConfig cfg = TileConfig(st, cs, ch, tileSize);
    const auto buckets = BucketTriangles(g, grid, static_cast<float>(cfg.borderSize) * cs);
    // The tiles added so far go away with the local mesh, though the counts in `out` may already
    // include them.
    if (!AddTiles(g, buckets, grid, cfg, st, 1 << (22 - tileBits), *navMesh, out)) return out;
    out.navMesh = std::move(navMesh);
    return out;
}

}  // namespace engine::detail
