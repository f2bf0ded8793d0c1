#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/NarrowPhase.h"

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace engine::physics_detail {

/// A static triangle mesh in its own frame: cleaned triangles and their bounding
/// volume tree. Immutable once built, shared by a collider, its copies and Bullet.
struct MeshData {
    std::vector<Vector3> vertices;
    /// Three per kept triangle.
    std::vector<int> indices;
    /// The caller's triangle number of each kept triangle.
    std::vector<int> sourceTriangle;
    Vector3 localMin;
    Vector3 localMax;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> tree;

    MeshData();
    ~MeshData();
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    /// Keeps the well-formed triangles of `triangles` (three vertex indices each):
    /// out-of-range indices, non-finite vertices and zero-area triangles are dropped
    /// and described in `problems`. Returns the number kept.
    int Build(std::vector<Vector3> vertexList, const std::vector<int>& triangles,
              std::string& problems);
    int triangleCount() const { return static_cast<int>(sourceTriangle.size()); }
};

/// A terrain height grid in its own frame: sample (x, z) sits at
/// (x * size.x / (resolutionX - 1), height * size.y, z * size.z / (resolutionZ - 1)).
/// Each cell is split along the diagonal from (x, z) to (x + 1, z + 1).
struct HeightFieldData {
    int resolutionX = 0;
    int resolutionZ = 0;
    /// [z * resolutionX + x], normalised 0..1.
    std::vector<float> heights;
    /// [z * (resolutionX - 1) + x], 1 where the cell is a hole; empty for none.
    std::vector<uint8_t> holes;
    Vector3 size;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;

    bool valid() const { return resolutionX >= 2 && resolutionZ >= 2; }
    int cellsX() const { return resolutionX - 1; }
    int cellsZ() const { return resolutionZ - 1; }
    bool IsHole(int x, int z) const {
        return !holes.empty() && holes[static_cast<size_t>(z) * cellsX() + x] != 0;
    }
    dvec3 LocalPoint(int x, int z) const {
        const double h = heights[static_cast<size_t>(z) * resolutionX + x];
        return {x * (static_cast<double>(size.x) / cellsX()), h * size.y,
                z * (static_cast<double>(size.z) / cellsZ())};
    }
    /// The two triangles of a cell in the local frame, front faces up.
    void CellTriangles(int x, int z, dvec3 (&tri)[2][3]) const;
    /// The cells x0..x1, z0..z1 (inclusive, clamped to the grid) under the local box
    /// lo..hi seen from above; false when the cells have no size.
    bool CellRange(const dvec3& lo, const dvec3& hi, int& x0, int& x1, int& z0, int& z1) const;
    void RecomputeRange();
};

/// A collider's shape in world space, ready for queries.
struct ColliderGeometry {
    enum class Kind : uint8_t { None, Convex, Mesh, HeightField };

    Kind kind = Kind::None;
    /// Convex shapes: the core (with its rounding).
    Core core;
    std::shared_ptr<const HullData> hull;  // keeps core.hull alive
    std::shared_ptr<const MeshData> mesh;
    std::shared_ptr<const HeightFieldData> field;
    /// Mesh and height field: world = origin + basis * local.
    dvec3 origin{0.0};
    dmat3 basis{1.0};
    dmat3 inverse{1.0};
    /// Hull, mesh and height field: the frame's rotation and scale (basis = R · S).
    Quaternion rotation;
    Vector3 scale = Vector3::one;
    /// World box.
    dvec3 lo{0.0};
    dvec3 hi{0.0};

    bool empty() const { return kind == Kind::None; }
    bool concave() const { return kind == Kind::Mesh || kind == Kind::HeightField; }
    /// Sets the world box from the shape.
    void ComputeBounds();
};

/// The columns are the rotated x, y and z axes.
inline dmat3 RotationBasis(const Quaternion& q) {
    return dmat3(ToD(q * Vector3::right), ToD(q * Vector3::up), ToD(q * Vector3::forward));
}

/// Fills `g` as a mesh or height field frame at a pose: world = position + R · (S ⊙ local).
/// False when the scale flattens the frame.
bool SetFrame(ColliderGeometry& g, const Vector3& position, const Quaternion& rotation,
              const Vector3& scale);

/// Narrows [tMin, tMax] to where o + d·t lies inside the box lo..hi; false when
/// nothing is left.
bool SlabRange(const dvec3& o, const dvec3& d, const dvec3& lo, const dvec3& hi, double& tMin,
               double& tMax);

struct GeometryHit {
    double distance = 0.0;
    dvec3 point{0.0};
    dvec3 normal{0.0};
    /// Mesh: the caller's triangle number; height field: 2 * cell + half; else -1.
    int triangleIndex = -1;
};

/// Calls f(triangle core, triangle index) for the triangles of a mesh or height
/// field whose boxes may meet the world box lo..hi (holes skipped). f returns false
/// to stop.
template <class F>
void ForEachTriangle(const ColliderGeometry& g, const dvec3& lo, const dvec3& hi, F&& f);

bool RaycastGeometry(const ColliderGeometry& g, const dvec3& origin, const dvec3& dir,
                     double maxDistance, GeometryHit& hit);
/// Concave shapes skip the triangles the moving shape overlaps at its start, and
/// those it only touches there unless going on would sink it into them, and report
/// the first hit on the rest. `startsInside`, when given, is set where the shape
/// starts inside a convex shape or any of the triangles. `lookAhead` is Sweep's: a
/// cast may look further for sinking into what it touches than for hits.
SweepOutcome SweepGeometry(const ColliderGeometry& g, const Core& moving, const dvec3& dir,
                           double maxDistance, GeometryHit& hit, bool* startsInside = nullptr,
                           double lookAhead = 0.0);
bool OverlapGeometry(const ColliderGeometry& g, const Core& shape);
/// Two colliders overlap; false for two concave ones.
bool OverlapGeometries(const ColliderGeometry& a, const ColliderGeometry& b);
/// How a must move to leave b: one push for a concave side, found by pushing out of
/// the deepest triangle until none is left. False when they don't overlap or both
/// are concave.
bool SeparateGeometries(const ColliderGeometry& a, const ColliderGeometry& b, dvec3& direction,
                        double& depth);
dvec3 ClosestPointOnGeometry(const ColliderGeometry& g, const dvec3& p);

// ---- internals of ForEachTriangle --------------------------------------------------

void LocalBox(const ColliderGeometry& g, const dvec3& lo, const dvec3& hi, dvec3& localLo,
              dvec3& localHi);
/// Mesh triangles in a local box, as local vertex triples with their numbers;
/// `visit` returns false to ignore the rest.
using TriangleVisit = bool (*)(void* context, int index, const dvec3 (&local)[3]);
void MeshTrianglesInBox(const MeshData& mesh, const dvec3& localLo, const dvec3& localHi,
                        TriangleVisit visit, void* context);

template <class F>
void ForEachTriangle(const ColliderGeometry& g, const dvec3& lo, const dvec3& hi, F&& f) {
    dvec3 localLo, localHi;
    LocalBox(g, lo, hi, localLo, localHi);
    auto toWorld = [&g](const dvec3& v) { return g.origin + g.basis * v; };
    if (g.kind == ColliderGeometry::Kind::Mesh) {
        struct Context {
            decltype(toWorld)& world;
            F& f;
        } context{toWorld, f};
        MeshTrianglesInBox(
            *g.mesh, localLo, localHi,
            [](void* c, int index, const dvec3(&v)[3]) {
                auto& ctx = *static_cast<Context*>(c);
                return static_cast<bool>(ctx.f(
                    Core::Triangle(ctx.world(v[0]), ctx.world(v[1]), ctx.world(v[2])), index));
            },
            &context);
        return;
    }
    if (g.kind != ColliderGeometry::Kind::HeightField) return;
    const HeightFieldData& h = *g.field;
    int x0, x1, z0, z1;
    if (!h.CellRange(localLo, localHi, x0, x1, z0, z1)) return;
    // One triangle, refilled for each half cell: f sees it only for the call.
    Core tri = Core::Triangle(dvec3(0.0), dvec3(0.0), dvec3(0.0));
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            if (h.IsHole(x, z)) continue;
            const size_t row = static_cast<size_t>(z) * h.resolutionX;
            const float a = h.heights[row + x];
            const float b = h.heights[row + x + 1];
            const float c = h.heights[row + h.resolutionX + x];
            const float d = h.heights[row + h.resolutionX + x + 1];
            const double top = std::max(std::max(a, b), std::max(c, d)) * h.size.y;
            const double bottom = std::min(std::min(a, b), std::min(c, d)) * h.size.y;
            if (std::max(top, bottom) < localLo.y || std::min(top, bottom) > localHi.y) continue;
            // Each corner once, shared by the halves as CellTriangles splits the cell.
            const dvec3 p00 = toWorld(h.LocalPoint(x, z));
            const dvec3 p01 = toWorld(h.LocalPoint(x, z + 1));
            const dvec3 p11 = toWorld(h.LocalPoint(x + 1, z + 1));
            const dvec3 p10 = toWorld(h.LocalPoint(x + 1, z));
            const int cell = z * h.cellsX() + x;
            tri.p[0] = p00, tri.p[1] = p01, tri.p[2] = p11;
            if (!f(tri, cell * 2)) return;
            tri.p[0] = p00, tri.p[1] = p11, tri.p[2] = p10;
            if (!f(tri, cell * 2 + 1)) return;
        }
    }
}

}  // namespace engine::physics_detail
