#include "engine/physics/HeightFieldShape.h"

#include <algorithm>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/physics/ColliderGeometry.h"

namespace engine::physics_detail {

HeightFieldShape::HeightFieldShape(std::shared_ptr<const HeightFieldData> data)
    : data_(std::move(data)) {
    // Not Bullet's "custom concave" type: Bullet takes that number for its signed
    // distance field shapes and would read this shape as one, finding no contact. The
    // fast concave mesh type is handled only as a generic concave shape, through
    // processAllTriangles.
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
}

void HeightFieldShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    const HeightFieldData& h = *data_;
    const btVector3 a(0, h.minHeight * h.size.y, 0);
    const btVector3 b(h.size.x, h.maxHeight * h.size.y, h.size.z);
    const btVector3 sa = a * scaling_;
    const btVector3 sb = b * scaling_;
    btVector3 lo = sa;
    btVector3 hi = sa;
    lo.setMin(sb);
    hi.setMax(sb);
    btTransformAabb(lo, hi, getMargin(), t, aabbMin, aabbMax);
}

void HeightFieldShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                           const btVector3& aabbMax) const {
    const HeightFieldData& h = *data_;
    if (!h.valid()) return;
    // The box comes in the scaled frame; cells live in the unscaled one.
    btVector3 lo, hi;
    for (int i = 0; i < 3; ++i) {
        const btScalar s = scaling_[i] != 0 ? scaling_[i] : 1;
        lo[i] = std::min(aabbMin[i] / s, aabbMax[i] / s);
        hi[i] = std::max(aabbMin[i] / s, aabbMax[i] / s);
    }
    int x0, x1, z0, z1;
    if (!h.CellRange(dvec3(lo.x(), lo.y(), lo.z()), dvec3(hi.x(), hi.y(), hi.z()), x0, x1, z0, z1))
        return;
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            if (h.IsHole(x, z)) continue;
            dvec3 tri[2][3];
            h.CellTriangles(x, z, tri);
            for (int k = 0; k < 2; ++k) {
                btVector3 v[3];
                for (int i = 0; i < 3; ++i) {
                    v[i] = btVector3(static_cast<btScalar>(tri[k][i].x),
                                     static_cast<btScalar>(tri[k][i].y),
                                     static_cast<btScalar>(tri[k][i].z)) *
                           scaling_;
                }
                callback->processTriangle(v, 0, (z * h.cellsX() + x) * 2 + k);
            }
        }
    }
}

void HeightFieldShape::calculateLocalInertia(btScalar /*mass*/, btVector3& inertia) const {
    inertia.setValue(0, 0, 0);
}

}  // namespace engine::physics_detail
