/*
 * Answers raycast, sweep, overlap, separation and closest-point queries against one collider: a
 * convex core, a triangle mesh or a height grid. Convex shapes go straight to the core routines,
 * while meshes and height fields are broken into world-space triangles that the same routines test
 * one at a time. Bullet's tree only picks candidate mesh triangles; the hits themselves are worked
 * out in double precision. Mesh and grid data must be filled first, by Build or with
 * RecomputeRange, then SetFrame places them and ComputeBounds sets the world box. Several queries
 * clip against that box, so it has to be current before they run.
 */
#include "engine/physics/ColliderGeometry.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <fmt/format.h>
#include <glm/matrix.hpp>

namespace engine::physics_detail {
namespace {

using glm::dot;

btVector3 ToBt(const dvec3& v) {
    return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}

// Maps the box's centre, then adds up the absolute matrix columns scaled by the half sizes, which
// gives the tightest axis-aligned box around the transformed one without visiting eight corners.
// Half sizes of 1 turned 45 degrees about y give 0.707 + 0.707 = 1.414 along x and z. It needs lo
// <= hi on each axis, since a negative half size would shrink the result.
void TransformBox(const dvec3& origin, const dmat3& m, const dvec3& lo, const dvec3& hi,
                  dvec3& outLo, dvec3& outHi) {
    const dvec3 centre = (lo + hi) * 0.5;
    const dvec3 half = (hi - lo) * 0.5;
    const dvec3 c = origin + m * centre;
    dvec3 e(0.0);
    for (int col = 0; col < 3; ++col)
        e += glm::abs(m[col]) * half[col];
    outLo = c - e;
    outHi = c + e;
}

// Adapts Bullet's callback to the plain function pointer of MeshTrianglesInBox. Bullet's callback
// returns nothing, so the walk can't be cut short; once visit returns false, `stopped` makes the
// remaining calls do nothing.
struct BulletTriangleVisitor : btTriangleCallback {
    const MeshData* mesh = nullptr;
    TriangleVisit visit = nullptr;
    void* context = nullptr;
    bool stopped = false;

    void processTriangle(btVector3* triangle, int /*partId*/, int triangleIndex) override {
        if (stopped) return;
        const dvec3 v[3] = {dvec3(triangle[0].x(), triangle[0].y(), triangle[0].z()),
                            dvec3(triangle[1].x(), triangle[1].y(), triangle[1].z()),
                            dvec3(triangle[2].x(), triangle[2].y(), triangle[2].z())};
        // Bullet numbers the kept triangles, so the number is mapped back to the caller's own
        // before it is passed on.
        if (!visit(context, mesh->sourceTriangle[triangleIndex], v)) stopped = true;
    }
};

// Clips the ray to the world box, takes the clipped segment into the mesh frame for Bullet's tree,
// then tests each candidate in world space. The clipping keeps the segment's ends finite for a
// huge maxDistance and close to the mesh, where narrowing to btScalar costs least.
bool RayMesh(const ColliderGeometry& g, const dvec3& o, const dvec3& d, double maxDistance,
             GeometryHit& hit) {
    double t0 = 0.0;
    double t1 = maxDistance;
    if (!SlabRange(o, d, g.lo, g.hi, t0, t1)) return false;
    const dvec3 from = g.inverse * (o + d * t0 - g.origin);
    const dvec3 to = g.inverse * (o + d * t1 - g.origin);

    struct Visitor : btTriangleCallback {
        const ColliderGeometry* g;
        dvec3 o, d;
        double best;
        GeometryHit* hit;
        bool found = false;
        void processTriangle(btVector3* tri, int /*partId*/, int index) override {
            auto world = [this](const btVector3& v) {
                return g->origin + g->basis * dvec3(v.x(), v.y(), v.z());
            };
            const Core c = Core::Triangle(world(tri[0]), world(tri[1]), world(tri[2]));
            double t;
            dvec3 n;
            // Candidates don't come sorted by distance, so the nearest is kept, and `best`
            // shortens the search for those that follow. The test on `found` lets a first hit at
            // exactly maxDistance count. The ray starts at the original o, so t needs no
            // correction for the clipping.
            if (RayCore(c, o, d, best, t, n) && (!found || t < best)) {
                best = t;
                found = true;
                hit->distance = t;
                hit->normal = n;
                hit->point = o + d * t;
                hit->triangleIndex = g->mesh->sourceTriangle[index];
            }
        }
    } visitor;
    visitor.g = &g;
    visitor.o = o;
    visitor.d = d;
    visitor.best = maxDistance;
    visitor.hit = &hit;
    g.mesh->tree->performRaycast(&visitor, ToBt(from), ToBt(to));
    return visitor.found;
}

// Walks the grid cell by cell along the ray and returns at the first cell with a hit. The ray is
// walked in the local frame but the triangles are tested in world space. Both share the same t
// because the frame is an affine map and the local direction is deliberately left unnormalised.
bool RayHeightField(const ColliderGeometry& g, const dvec3& o, const dvec3& d, double maxDistance,
                    GeometryHit& hit) {
    const HeightFieldData& h = *g.field;
    const double cellX = h.size.x / h.cellsX();
    const double cellZ = h.size.z / h.cellsZ();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(cellX > 0.0) || !(cellZ > 0.0)) return false;
    const dvec3 lo = g.inverse * (o - g.origin);
    const dvec3 ld = g.inverse * d;
    const double y0 = h.minHeight * static_cast<double>(h.size.y);
    const double y1 = h.maxHeight * static_cast<double>(h.size.y);
    double t0 = 0.0;
    double t1 = maxDistance;
    // A negative size.y swaps the lowest and highest heights, hence the min and max.
    if (!SlabRange(lo, ld, dvec3(0.0, std::min(y0, y1), 0.0),
                   dvec3(h.size.x, std::max(y0, y1), h.size.z), t0, t1))
        return false;

    const dvec3 start = lo + ld * t0;
    // A ray entering exactly on the far edge would land one cell outside. With 5 cells of width 2,
    // start.x = 10 gives floor(10 / 2) = 5, which is clamped to 4.
    int cx = std::clamp(static_cast<int>(std::floor(start.x / cellX)), 0, h.cellsX() - 1);
    int cz = std::clamp(static_cast<int>(std::floor(start.z / cellZ)), 0, h.cellsZ() - 1);
    const int stepX = ld.x > 0.0 ? 1 : -1;
    const int stepZ = ld.z > 0.0 ? 1 : -1;
    // The t at which the ray leaves its first cell along one axis, measured from the ray's origin,
    // so it compares directly with t1. For cell 2 of width 2, origin 1 and direction 0.5, the
    // boundary is 6 and t = (6 - 1) / 0.5 = 10. An axis the ray doesn't move along gets infinity
    // and is not stepped before the other.
    auto firstCrossing = [](double origin, double dir, int cell, double size) {
        if (std::abs(dir) < 1e-300) return kInfinity;
        const double boundary = (dir > 0.0 ? cell + 1 : cell) * size;
        return (boundary - origin) / dir;
    };
    double nextX = firstCrossing(lo.x, ld.x, cx, cellX);
    double nextZ = firstCrossing(lo.z, ld.z, cz, cellZ);
    // The t needed to cross one whole cell: width 2 at direction 0.5 takes 4, so a first crossing
    // at 10 is followed by one at 14.
    const double deltaX = std::abs(ld.x) < 1e-300 ? kInfinity : cellX / std::abs(ld.x);
    const double deltaZ = std::abs(ld.z) < 1e-300 ? kInfinity : cellZ / std::abs(ld.z);
    // On flat terrain the box has no height and t0 equals t1, so rounding could put the real hit
    // just past t1. The small margin keeps it, without going beyond maxDistance.
    const double limit = std::min(maxDistance, t1 + 1e-9);

    // A straight line crosses at most cellsX + cellsZ - 1 cells, so the guard only bounds the loop
    // and doesn't cut a walk short: a 4 by 3 grid needs at most 6 steps and is allowed 9.
    for (int guard = 0; guard < h.cellsX() + h.cellsZ() + 2; ++guard) {
        if (!h.IsHole(cx, cz)) {
            dvec3 tri[2][3];
            h.CellTriangles(cx, cz, tri);
            bool found = false;
            for (int k = 0; k < 2; ++k) {
                const Core c =
                    Core::Triangle(g.origin + g.basis * tri[k][0], g.origin + g.basis * tri[k][1],
                                   g.origin + g.basis * tri[k][2]);
                double t;
                dvec3 n;
                if (RayCore(c, o, d, found ? hit.distance : limit, t, n) &&
                    (!found || t < hit.distance)) {
                    found = true;
                    hit.distance = t;
                    hit.normal = n;
                    hit.point = o + d * t;
                    // Same numbering as ForEachTriangle. With 4 cells along x, cell (1, 2) is
                    // number 9 and its halves are 18 and 19.
                    hit.triangleIndex = (cz * h.cellsX() + cx) * 2 + k;
                }
            }
            // Cells are visited in order of rising t and each triangle lies within its own cell,
            // so no later cell can hold a nearer hit. Both halves must be tested first, though.
            if (found) return true;
        }
        // Steps over whichever cell edge comes first. For a ray straight down both crossings are
        // infinite, so the z branch ends the walk after one cell.
        if (nextX < nextZ) {
            if (nextX > t1) break;
            cx += stepX;
            nextX += deltaX;
        } else {
            if (nextZ > t1) break;
            cz += stepZ;
            nextZ += deltaZ;
        }
        if (cx < 0 || cz < 0 || cx >= h.cellsX() || cz >= h.cellsZ()) break;
    }
    return false;
}

// Pushes a copy of `a` out of its deepest triangle, looks again from the new place, and returns
// the sum of the pushes as one direction and depth. Pushes of (0, 0.3, 0) and (0.4, 0, 0) become
// direction (0.8, 0.6, 0) with depth 0.5. After 16 rounds the sum so far is returned, even if some
// overlap is left.
bool PenetrateConcave(const Core& a, const ColliderGeometry& b, dvec3& direction, double& depth) {
    const bool upOnly = b.kind == ColliderGeometry::Kind::HeightField;
    Core moved = a;
    dvec3 total(0.0);
    for (int iter = 0; iter < 16; ++iter) {
        // The box is taken afresh each round, because the last push may have brought other
        // triangles into reach.
        dvec3 lo, hi;
        moved.Extent(lo, hi);
        double deepest = 0.0;
        dvec3 push(0.0);
        ForEachTriangle(b, lo, hi, [&](const Core& tri, int) {
            dvec3 dir;
            double d;
            // Only the deepest triangle pushes in a round. Adding up the pushes of neighbours that
            // form one flat floor would count the same depth several times.
            if (Penetration(moved, tri, dir, d, upOnly) && d > deepest) {
                deepest = d;
                push = dir;
            }
            return true;
        });
        if (deepest <= kContactTolerance) break;
        total += push * deepest;
        moved.Translate(push * deepest);
    }
    const double length = std::sqrt(dot(total, total));
    if (length <= kContactTolerance) return false;
    direction = total / length;
    depth = length;
    return true;
}

}  // namespace

// The caller sets tMin and tMax to the range to search, and they are narrowed in place, possibly
// even when the result is false. Along an axis with o = -5, d = 2 and a box from 1 to 3, the range
// becomes 3 to 4.
bool SlabRange(const dvec3& o, const dvec3& d, const dvec3& lo, const dvec3& hi, double& tMin,
               double& tMax) {
    for (int i = 0; i < 3; ++i) {
        // Dividing by a direction this small could give infinity or NaN, so a parallel axis only
        // checks that the origin lies between the two faces.
        if (std::abs(d[i]) < 1e-300) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        double t1 = (lo[i] - o[i]) / d[i];
        double t2 = (hi[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        // An equal tMin and tMax still passes, which lets a ray hit a box of no thickness, such as
        // that of a flat mesh.
        if (tMin > tMax) return false;
    }
    return true;
}

// ---- MeshData ----------------------------------------------------------------------

MeshData::MeshData() = default;
// Defined here because unique_ptr needs the complete Bullet types to delete them, and the header
// only forward-declares those.
MeshData::~MeshData() = default;

int MeshData::Build(std::vector<Vector3> vertexList, const std::vector<int>& triangles,
                    std::string& problems) {
    vertices = std::move(vertexList);
    indices.clear();
    sourceTriangle.clear();
    // The tree goes before the array because the Bullet shape keeps a raw pointer to it. The
    // members' declaration order gives the same sequence on destruction.
    tree.reset();
    array.reset();
    const int vertexCount = static_cast<int>(vertices.size());
    int outOfRange = 0;
    int notFinite = 0;
    const size_t whole = triangles.size() / 3;
    for (size_t t = 0; t < whole; ++t) {
        const int i0 = triangles[t * 3];
        const int i1 = triangles[t * 3 + 1];
        const int i2 = triangles[t * 3 + 2];
        // The range check has to come before the vertices are read below.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount ||
            i2 >= vertexCount) {
            ++outOfRange;
            continue;
        }
        const Vector3& a = vertices[i0];
        const Vector3& b = vertices[i1];
        const Vector3& c = vertices[i2];
        if (!Finite(a) || !Finite(b) || !Finite(c)) {
            ++notFinite;
            continue;
        }
        // Zero-area slivers are what mesh generators leave behind; they are dropped
        // without a word.
        const dvec3 e1 = ToD(b) - ToD(a);
        const dvec3 e2 = ToD(c) - ToD(a);
        const dvec3 n = glm::cross(e1, e2);
        const double longest = std::max({dot(e1, e1), dot(e2, e2), dot(e2 - e1, e2 - e1)});
        // Compares squared doubled area with the fourth power of the longest side, so the test
        // doesn't depend on the mesh's scale. A sliver 1 long and 1e-8 high gives 1e-16 against
        // 1e-14 and is dropped. Three coincident points give 0 > 0, which is false, so they go
        // too.
        if (!(dot(n, n) > 1e-14 * longest * longest)) continue;
        indices.insert(indices.end(), {i0, i1, i2});
        // Keeps hit results in the caller's numbering: if triangle 1 of three is dropped this
        // holds {0, 2}, and kept triangle 1 is reported as 2.
        sourceTriangle.push_back(static_cast<int>(t));
    }
    problems.clear();
    if (triangles.size() % 3 != 0) {
        problems += fmt::format("{} trailing index value(s) that make no whole triangle; ",
                                triangles.size() % 3);
    }
    if (outOfRange > 0) {
        problems += fmt::format("{} triangle(s) with a vertex index outside 0..{}; ", outOfRange,
                                vertexCount - 1);
    }
    if (notFinite > 0)
        problems += fmt::format("{} triangle(s) with non-finite vertices; ", notFinite);
    // Each message ends in a two-character separator, so the last one is cut off.
    if (!problems.empty()) problems.resize(problems.size() - 2);

    // With nothing kept there is no indices[0] to start the bounds from. The tree stays null,
    // which MeshTrianglesInBox takes as an empty mesh.
    if (sourceTriangle.empty()) return 0;
    localMin = localMax = vertices[indices[0]];
    // Goes through the indices rather than the vertices, so unused or non-finite vertices don't
    // affect the box.
    for (int i : indices) {
        localMin = Vector3::Min(localMin, vertices[i]);
        localMax = Vector3::Max(localMax, vertices[i]);
    }
    // Bullet reads the index and vertex vectors in place through these pointers. Neither vector
    // may be resized or replaced while the array and the tree are in use.
    array = std::make_unique<btTriangleIndexVertexArray>(
        triangleCount(), indices.data(), static_cast<int>(3 * sizeof(int)), vertexCount,
        &vertices[0].x, static_cast<int>(sizeof(Vector3)));
    // The flags ask for quantized node boxes and for the tree to be built at once.
    tree = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
    return triangleCount();
}

// ---- HeightFieldData ---------------------------------------------------------------

void HeightFieldData::CellTriangles(int x, int z, dvec3 (&tri)[2][3]) const {
    // x and z name a cell, not a sample, so they may go up to cellsX() - 1 and cellsZ() - 1; the
    // corners at + 1 are read as well.
    const dvec3 p00 = LocalPoint(x, z);
    const dvec3 p10 = LocalPoint(x + 1, z);
    const dvec3 p01 = LocalPoint(x, z + 1);
    const dvec3 p11 = LocalPoint(x + 1, z + 1);
    // Clockwise seen from above: the front faces look up.
    tri[0][0] = p00, tri[0][1] = p01, tri[0][2] = p11;
    tri[1][0] = p00, tri[1][1] = p11, tri[1][2] = p10;
}

// A box beside the grid still returns true but gives an empty range. With 5 cells of width 2, a
// box from 3 to 7 covers cells 1 to 3, while one from 11 to 13 gives x0 = 5 and x1 = 4, so a loop
// from x0 to x1 doesn't run.
bool HeightFieldData::CellRange(const dvec3& lo, const dvec3& hi, int& x0, int& x1, int& z0,
                                int& z1) const {
    const double cellX = size.x / cellsX();
    const double cellZ = size.z / cellsZ();
    if (!(cellX > 0.0) || !(cellZ > 0.0)) return false;
    x0 = std::max(0, static_cast<int>(std::floor(lo.x / cellX)));
    x1 = std::min(cellsX() - 1, static_cast<int>(std::floor(hi.x / cellX)));
    z0 = std::max(0, static_cast<int>(std::floor(lo.z / cellZ)));
    z1 = std::min(cellsZ() - 1, static_cast<int>(std::floor(hi.z / cellZ)));
    return true;
}

// Has to run after the heights change and before ComputeBounds: both the world box and the ray's
// clipping use this range, and a stale one would cut off taller terrain.
void HeightFieldData::RecomputeRange() {
    if (heights.empty()) {
        minHeight = maxHeight = 0.0f;
        return;
    }
    const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    minHeight = *lo;
    maxHeight = *hi;
}

// ---- ColliderGeometry --------------------------------------------------------------

void ColliderGeometry::ComputeBounds() {
    switch (kind) {
        case Kind::None:
            lo = hi = origin;
            break;
        case Kind::Convex:
            core.Extent(lo, hi);
            break;
        case Kind::Mesh:
            TransformBox(origin, basis, ToD(mesh->localMin), ToD(mesh->localMax), lo, hi);
            break;
        case Kind::HeightField: {
            const double y0 = field->minHeight * static_cast<double>(field->size.y);
            const double y1 = field->maxHeight * static_cast<double>(field->size.y);
            // Orders each axis, since TransformBox needs lo <= hi and a size may be negative.
            const dvec3 a(std::min(0.0, static_cast<double>(field->size.x)), std::min(y0, y1),
                          std::min(0.0, static_cast<double>(field->size.z)));
            const dvec3 b(std::max(0.0, static_cast<double>(field->size.x)), std::max(y0, y1),
                          std::max(0.0, static_cast<double>(field->size.z)));
            TransformBox(origin, basis, a, b, lo, hi);
            break;
        }
    }
}

// Leaves `g` untouched on failure. On success it sets the frame only; kind, shape data and world
// box are the caller's to fill.
bool SetFrame(ColliderGeometry& g, const Vector3& position, const Quaternion& rotation,
              const Vector3& scale) {
    const dmat3 r = RotationBasis(rotation);
    const dmat3 basis(r[0] * static_cast<double>(scale.x), r[1] * static_cast<double>(scale.y),
                      r[2] * static_cast<double>(scale.z));
    const double det = glm::determinant(basis);
    // For a unit rotation the determinant's magnitude is the product of the three scales. Scale
    // (1, 0, 1) gives 0 and fails, as does 1e-7 on every axis with 1e-21, while a mirroring (-1,
    // 1, 1) passes because only the magnitude counts. Without this check the inverse below could
    // be infinite or NaN.
    if (!(std::abs(det) > 1e-18)) return false;
    g.origin = ToD(position);
    g.basis = basis;
    g.inverse = glm::inverse(basis);
    g.rotation = rotation;
    g.scale = scale;
    return true;
}

void LocalBox(const ColliderGeometry& g, const dvec3& lo, const dvec3& hi, dvec3& localLo,
              dvec3& localHi) {
    // inverse * (w - origin) equals inverse * -origin + inverse * w, so the inverse frame can go
    // through TransformBox as well. In a rotated frame the local box is larger than the world one,
    // so callers may be handed triangles outside the box they asked for.
    TransformBox(g.inverse * -g.origin, g.inverse, lo, hi, localLo, localHi);
}

void MeshTrianglesInBox(const MeshData& mesh, const dvec3& localLo, const dvec3& localHi,
                        TriangleVisit visit, void* context) {
    if (!mesh.tree) return;
    BulletTriangleVisitor visitor;
    visitor.mesh = &mesh;
    visitor.visit = visit;
    visitor.context = context;
    mesh.tree->processAllTriangles(&visitor, ToBt(localLo), ToBt(localHi));
}

// `hit` is written only when the result is true. Distances are in multiples of dir, so dir must
// have length 1 for them to be world distances.
bool RaycastGeometry(const ColliderGeometry& g, const dvec3& origin, const dvec3& dir,
                     double maxDistance, GeometryHit& hit) {
    switch (g.kind) {
        case ColliderGeometry::Kind::None:
            return false;
        case ColliderGeometry::Kind::Convex: {
            double t;
            dvec3 n;
            if (!RayCore(g.core, origin, dir, maxDistance, t, n)) return false;
            hit.distance = t;
            hit.normal = n;
            hit.point = origin + dir * t;
            hit.triangleIndex = -1;
            return true;
        }
        case ColliderGeometry::Kind::Mesh:
            return RayMesh(g, origin, dir, maxDistance, hit);
        case ColliderGeometry::Kind::HeightField:
            return RayHeightField(g, origin, dir, maxDistance, hit);
    }
    return false;
}

namespace {

// A sphere or capsule that stays farther from a triangle's plane than its radius
// and the contact tolerance, all along a path, can neither touch nor sink into the
// triangle there: the plane is never farther away than the triangle. The ends of
// its axis at the start and the end of the path bound every point between.
bool StaysClearOfPlane(const Core& moving, const dvec3& dir, double distance, const Core& tri) {
    // False only means that the triangle isn't ruled out, so other cores simply go on to the full
    // sweep.
    if (moving.kind != Core::Kind::Point && moving.kind != Core::Kind::Segment) return false;
    const dvec3 n = glm::cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]);
    const double length = std::sqrt(glm::dot(n, n));
    // A triangle with almost no area has no dependable normal to measure against.
    if (!(length > 1e-12)) return false;
    const dvec3 unit = n / length;
    // A little beyond the tolerance, so rounding here never culls a touching pair.
    const double reach = moving.radius + kContactTolerance + 1e-7;
    const double along = glm::dot(dir, unit) * distance;
    const int ends = moving.kind == Core::Kind::Segment ? 2 : 1;
    bool above = true, below = true;
    for (int i = 0; i < ends; ++i) {
        const double d = glm::dot(moving.p[i] - tri.p[0], unit);
        const double lo = std::min(d, d + along);
        const double hi = std::max(d, d + along);
        // With a radius of 0.5, an end 3 above the plane that sinks by 2 stays 1 away and is
        // clear; sinking by 2.6 leaves 0.4, which isn't.
        above = above && lo > reach;
        below = below && hi < -reach;
    }
    // Both ends must stay on the same side, since an axis with one end above and one below crosses
    // the plane.
    return above || below;
}

}  // namespace

// For meshes and height fields the result is only Hit or Miss; a starting overlap shows up in
// `startsInside` alone. That flag is set to true but not cleared here, so the caller must start it
// at false.
SweepOutcome SweepGeometry(const ColliderGeometry& g, const Core& moving, const dvec3& dir,
                           double maxDistance, GeometryHit& hit, bool* startsInside,
                           double lookAhead) {
    if (g.kind == ColliderGeometry::Kind::None) return SweepOutcome::Miss;
    if (g.kind == ColliderGeometry::Kind::Convex) {
        SweepHit h;
        const SweepOutcome outcome = Sweep(moving, dir, maxDistance, g.core, h, lookAhead);
        if (outcome == SweepOutcome::StartOverlap && startsInside) *startsInside = true;
        if (outcome == SweepOutcome::Hit) {
            hit.distance = h.distance;
            hit.point = h.point;
            hit.normal = h.normal;
            hit.triangleIndex = -1;
        }
        return outcome;
    }
    // Only the stretch of the path where the moving box meets the shape's box matters.
    dvec3 lo, hi;
    moving.Extent(lo, hi);
    const dvec3 centre = (lo + hi) * 0.5;
    const dvec3 half = (hi - lo) * 0.5;
    double t0 = 0.0;
    double t1 = maxDistance;
    // Growing the box by the moving shape's half size lets its centre be traced as a plain ray.
    // With a half size of 1, a box from 5 to 6 becomes 4 to 7, and a centre starting at 0 enters
    // it at 4.
    if (!SlabRange(centre, dir, g.lo - half, g.hi + half, t0, t1)) return SweepOutcome::Miss;
    const dvec3 sweptLo = glm::min(centre + dir * t0, centre + dir * t1) - half;
    const dvec3 sweptHi = glm::max(centre + dir * t0, centre + dir * t1) + half;

    bool found = false;
    double best = maxDistance;
    // Hits shorten both how far later triangles are searched and how far a touching
    // one looks for sinking.
    double look = std::max(lookAhead, maxDistance);
    // Triangles come in no order of distance, so the visitor returns true throughout and the
    // nearest hit is known only at the end.
    ForEachTriangle(g, sweptLo, sweptHi, [&](const Core& tri, int index) {
        if (StaysClearOfPlane(moving, dir, best, tri)) return true;
        dvec3 triLo, triHi;
        tri.Extent(triLo, triHi);
        double s0 = 0.0;
        double s1 = best;
        // A cheap box test along the path up to the best hit so far, which spares the full sweep;
        // the narrowed s0 and s1 are not used further.
        if (!SlabRange(centre, dir, triLo - half, triHi + half, s0, s1)) return true;
        SweepHit h;
        const SweepOutcome outcome = Sweep(moving, dir, best, tri, h, look);
        if (outcome == SweepOutcome::StartOverlap && startsInside) *startsInside = true;
        // A first hit may lie exactly at maxDistance. After that only a strictly nearer one
        // replaces it, so ties keep the earlier triangle.
        if (outcome == SweepOutcome::Hit && (!found || h.distance < best)) {
            found = true;
            best = h.distance;
            look = h.distance;
            hit.distance = h.distance;
            hit.point = h.point;
            hit.normal = h.normal;
            hit.triangleIndex = index;
        }
        return true;
    });
    return found ? SweepOutcome::Hit : SweepOutcome::Miss;
}

bool OverlapGeometry(const ColliderGeometry& g, const Core& shape) {
    switch (g.kind) {
        case ColliderGeometry::Kind::None:
            return false;
        case ColliderGeometry::Kind::Convex:
            return Overlaps(shape, g.core);
        default: {
            dvec3 lo, hi;
            shape.Extent(lo, hi);
            bool found = false;
            ForEachTriangle(g, lo, hi, [&](const Core& tri, int) {
                // Overwriting `found` works only because returning false ends the visits; a
                // further call could turn a true back into false.
                found = Overlaps(shape, tri);
                return !found;
            });
            return found;
        }
    }
}

bool OverlapGeometries(const ColliderGeometry& a, const ColliderGeometry& b) {
    if (a.empty() || b.empty()) return false;
    // Overlap is symmetric, so whichever side is convex can serve as the core tested against the
    // other.
    if (a.kind == ColliderGeometry::Kind::Convex) return OverlapGeometry(b, a.core);
    if (b.kind == ColliderGeometry::Kind::Convex) return OverlapGeometry(a, b.core);
    return false;
}

bool SeparateGeometries(const ColliderGeometry& a, const ColliderGeometry& b, dvec3& direction,
                        double& depth) {
    if (a.empty() || b.empty()) return false;
    if (a.kind == ColliderGeometry::Kind::Convex) {
        if (b.kind == ColliderGeometry::Kind::Convex)
            return Penetration(a.core, b.core, direction, depth);
        return PenetrateConcave(a.core, b, direction, depth);
    }
    if (b.kind != ColliderGeometry::Kind::Convex) return false;
    if (!PenetrateConcave(b.core, a, direction, depth)) return false;
    // PenetrateConcave found how b must leave a, and a has to move the opposite way by the same
    // depth. If b would go up by 0.2, a goes down by 0.2.
    direction = -direction;
    return true;
}

// Compares squared distances over the triangles of a mesh or height field. When there are none to
// visit, as when every cell is a hole, p itself comes back.
dvec3 ClosestPointOnGeometry(const ColliderGeometry& g, const dvec3& p) {
    switch (g.kind) {
        case ColliderGeometry::Kind::None:
            return p;
        case ColliderGeometry::Kind::Convex:
            return ClosestPointOnCore(g.core, p);
        default: {
            double best = kInfinity;
            dvec3 out = p;
            // Passing the shape's own world box visits all its triangles, so the cost grows with
            // their number and the box must be up to date.
            ForEachTriangle(g, g.lo, g.hi, [&](const Core& tri, int) {
                const dvec3 q = ClosestPointOnCore(tri, p);
                const double d2 = dot(q - p, q - p);
                if (d2 < best) {
                    best = d2;
                    out = q;
                }
                return true;
            });
            return out;
        }
    }
}

}  // namespace engine::physics_detail
