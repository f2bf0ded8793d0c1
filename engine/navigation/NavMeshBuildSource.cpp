/*
 * Works out the axis-aligned box a build source takes up in whatever space a matrix maps the world
 * into. A local box is chosen per shape, then its corners are carried through the matrix and boxed
 * again.
 */
#include "engine/navigation/NavMeshBuildSource.h"

#include <algorithm>

#include "engine/terrain/TerrainData.h"

namespace engine {

bool NavMeshBuildSource::CalculateBounds(const Matrix4x4& toSpace, Bounds& out) const {
    Vector3 lo, hi;
    if (shape == NavMeshBuildSourceShape::Terrain) {
        if (!sourceTerrain) return false;
        lo = Vector3::zero;
        hi = sourceTerrain->size();
    } else if (shape == NavMeshBuildSourceShape::Mesh) {
        if (!sourceMesh || sourceMesh->vertices.empty()) return false;
        lo = Vector3::positiveInfinity;
        hi = Vector3::negativeInfinity;
        for (const Vector3& v : sourceMesh->vertices) {
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
    } else {
        Vector3 extent = size;
        if (shape == NavMeshBuildSourceShape::Sphere) extent = {size.x, size.x, size.x};
        // A capsule is never shorter than its diameter: size x 2, y 1 gives a box of 2 by 2 by 2.
        if (shape == NavMeshBuildSourceShape::Capsule)
            extent = {size.x, std::max(size.x, size.y), size.x};
        lo = extent * -0.5f;
        hi = extent * 0.5f;
    }
    out = BoxAroundCorners(toSpace * transform, lo, hi);
    return true;
}

Bounds BoxAroundCorners(const Matrix4x4& m, const Vector3& lo, const Vector3& hi) {
    Bounds out;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes hi.x, lo.y and hi.z.
        Vector3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        Vector3 p = m.MultiplyPoint3x4(c);
        if (i == 0)
            out = Bounds(p, Vector3::zero);
        else
            out.Encapsulate(p);
    }
    return out;
}

}  // namespace engine
