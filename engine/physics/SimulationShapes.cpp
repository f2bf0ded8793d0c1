/*
 * Derives from a collider's geometry what the simulation needs, switching on its kind. BuildMirror
 * makes the Bullet shape around its own origin, FrameOf says how to place it, and KeyOf gathers
 * what BuildMirror depends on, so geometries with equal keys call for the same shape wherever they
 * stand. Anything new that BuildMirror reads must therefore go into KeyOf too.
 */
#include "engine/physics/PhysicsWorldDetail.h"

// Bullet's shapes for colliders that take part in the simulation: what a shape is
// built from, where it sits, and the volume that shares out a body's mass.

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "engine/math/Math.h"
#include "engine/physics/HeightFieldShape.h"

namespace engine::physics_detail {

MirrorKey KeyOf(const ColliderGeometry& g) {
    MirrorKey k;
    switch (g.kind) {
        case ColliderGeometry::Kind::None:
            break;
        case ColliderGeometry::Kind::Convex: {
            const Core& c = g.core;
            k.kind = static_cast<int>(c.kind);
            k.a = c.radius;
            // The length alone, not the ends: (0, -1, 0)..(0, 1, 0) and (3, 0, 0)..(5, 0, 0) both
            // give 2, since moving or turning a capsule changes only its frame.
            if (c.kind == Core::Kind::Segment) k.b = glm::length(c.p[1] - c.p[0]);
            if (c.kind == Core::Kind::Box) k.b = c.half.x, k.c = c.half.y, k.d = c.half.z;
            if (c.kind == Core::Kind::Hull) {
                k.b = g.scale.x, k.c = g.scale.y, k.d = g.scale.z;
                k.data = c.hull;
            }
            break;
        }
        case ColliderGeometry::Kind::Mesh:
        case ColliderGeometry::Kind::HeightField:
            // The offset keeps these apart from the core kinds above, as long as those stay below
            // 10.
            k.kind = 10 + static_cast<int>(g.kind);
            k.b = g.scale.x, k.c = g.scale.y, k.d = g.scale.z;
            k.data = g.kind == ColliderGeometry::Kind::Mesh ? static_cast<const void*>(g.mesh.get())
                                                            : g.field.get();
            break;
    }
    return k;
}

btTransform FrameOf(const ColliderGeometry& g) {
    if (g.kind != ColliderGeometry::Kind::Convex) return Pose(ToF(g.origin), g.rotation);
    const Core& c = g.core;
    switch (c.kind) {
        case Core::Kind::Segment: {
            const dvec3 axis = c.p[1] - c.p[0];
            // Bullet's capsule runs along y, so the frame turns y onto the segment and sits at its
            // middle. Ends that nearly coincide have no direction to normalize, and y serves
            // instead.
            const btVector3 dir =
                glm::length(axis) > 1e-12 ? Bt(glm::normalize(axis)) : btVector3(0, 1, 0);
            return btTransform(shortestArcQuat(btVector3(0, 1, 0), dir),
                               Bt((c.p[0] + c.p[1]) * 0.5));
        }
        case Core::Kind::Box: {
            // btMatrix3x3 takes its numbers row by row, so the axes are spread out to become the
            // columns; local x then maps to axis[0].
            const btMatrix3x3 basis(
                static_cast<btScalar>(c.axis[0].x), static_cast<btScalar>(c.axis[1].x),
                static_cast<btScalar>(c.axis[2].x), static_cast<btScalar>(c.axis[0].y),
                static_cast<btScalar>(c.axis[1].y), static_cast<btScalar>(c.axis[2].y),
                static_cast<btScalar>(c.axis[0].z), static_cast<btScalar>(c.axis[1].z),
                static_cast<btScalar>(c.axis[2].z));
            return btTransform(basis, Bt(c.p[0]));
        }
        case Core::Kind::Hull:
            return Pose(ToF(c.p[0]), g.rotation);
        default:
            return btTransform(btQuaternion::getIdentity(), Bt(c.p[0]));
    }
}

std::unique_ptr<btCollisionShape> BuildMirror(const ColliderGeometry& g) {
    switch (g.kind) {
        case ColliderGeometry::Kind::None:
            return nullptr;
        case ColliderGeometry::Kind::Convex: {
            const Core& c = g.core;
            switch (c.kind) {
                case Core::Kind::Point:
                    return std::make_unique<btSphereShape>(static_cast<btScalar>(c.radius));
                case Core::Kind::Segment:
                    // Bullet's height is the distance between the cap centres, which is the
                    // segment's length: radius 0.5 and length 1 make a capsule 2 tall.
                    return std::make_unique<btCapsuleShape>(
                        static_cast<btScalar>(c.radius),
                        static_cast<btScalar>(glm::length(c.p[1] - c.p[0])));
                case Core::Kind::Box:
                    return std::make_unique<btBoxShape>(Bt(c.half));
                case Core::Kind::Hull: {
                    std::vector<btScalar> points;
                    points.reserve(c.hull->points.size() * 3);
                    for (const dvec3& p : c.hull->points) {
                        points.push_back(static_cast<btScalar>(p.x));
                        points.push_back(static_cast<btScalar>(p.y));
                        points.push_back(static_cast<btScalar>(p.z));
                    }
                    auto hull = std::make_unique<btConvexHullShape>(
                        points.data(), static_cast<int>(c.hull->points.size()),
                        static_cast<int>(3 * sizeof(btScalar)));
                    // Without this, Bullet's default margin would make the hull larger than its
                    // points.
                    hull->setMargin(0);
                    hull->setLocalScaling(Bt(g.scale));
                    return hull;
                }
                case Core::Kind::Triangle:
                    return nullptr;
            }
            return nullptr;
        }
        case ColliderGeometry::Kind::Mesh:
            // The shape keeps a plain pointer to the mesh's tree, so the mesh must outlive it.
            // Only the scale is its own, which lets colliders of different sizes share one tree.
            return std::make_unique<btScaledBvhTriangleMeshShape>(g.mesh->tree.get(), Bt(g.scale));
        case ColliderGeometry::Kind::HeightField: {
            auto shape = std::make_unique<HeightFieldShape>(g.field);
            shape->setLocalScaling(Bt(g.scale));
            return shape;
        }
    }
    return nullptr;
}

double VolumeOf(const ColliderGeometry& g) {
    if (g.kind != ColliderGeometry::Kind::Convex) {
        const dvec3 e = g.hi - g.lo;
        // The bounding box stands in for the real volume, so a mesh that is flat along one axis
        // comes out as 0.
        return e.x * e.y * e.z;
    }
    const Core& c = g.core;
    const double r = c.radius;
    switch (c.kind) {
        case Core::Kind::Point:
            return 4.0 / 3.0 * Math::PI * r * r * r;
        case Core::Kind::Segment:
            // A cylinder plus the two caps, which form one sphere: radius 1 and length 3 give 3 pi
            // + 4/3 pi, about 13.6.
            return Math::PI * r * r * (glm::length(c.p[1] - c.p[0]) + 4.0 / 3.0 * r);
        case Core::Kind::Box:
            return 8.0 * c.half.x * c.half.y * c.half.z;
        default: {
            dvec3 lo, hi;
            c.Extent(lo, hi);
            const dvec3 e = hi - lo;
            return e.x * e.y * e.z;
        }
    }
}

}  // namespace engine::physics_detail
