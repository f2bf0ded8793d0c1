/*
 * Turns a point cloud into the planes and edge directions that hull queries work with. Bullet
 * computes the hull from the float points, then face polygons become outward unit normals with
 * offsets and edges become unit directions, all as doubles in the space of the source points.
 * Near-equal directions are merged, so that coplanar faces and parallel edges don't multiply the
 * axes tested later.
 */
#include "engine/physics/NarrowPhaseDetail.h"

// Convex hulls of convex mesh colliders, with the faces and edges the separating
// axes and the ray clipper use.

#include <LinearMath/btConvexHullComputer.h>

namespace engine::physics_detail {

bool HullData::Build(const std::vector<Vector3>& source) {
    points.clear();
    faceNormals.clear();
    faceOffsets.clear();
    edgeDirections.clear();
    // The lists are already cleared here, so a failed build leaves no old faces or edges behind.
    if (source.empty()) return false;

    btConvexHullComputer computer;
    computer.compute(&source[0].x, static_cast<int>(sizeof(Vector3)),
                     static_cast<int>(source.size()), 0.0f, 0.0f);
    for (int i = 0; i < computer.vertices.size(); ++i) {
        const btVector3& v = computer.vertices[i];
        points.emplace_back(v.x(), v.y(), v.z());
    }
    if (points.empty()) {
        for (const Vector3& v : source)
            points.push_back(ToD(v));
    }
    localMin = localMax = points[0];
    for (const dvec3& p : points) {
        localMin = glm::min(localMin, p);
        localMax = glm::max(localMax, p);
    }

    // Two unit vectors count as equal when their cosine is within 1e-9 of 1, an angle of about
    // 4.5e-5 radians. Edges also match their opposite, while opposite face normals stay apart
    // because they bound different sides.
    auto addUnique = [](std::vector<dvec3>& list, const dvec3& v, bool eitherSign) {
        for (const dvec3& e : list) {
            const double c = dot(e, v);
            if (c > 1.0 - 1e-9 || (eitherSign && c < -1.0 + 1e-9)) return false;
        }
        list.push_back(v);
        return true;
    };
    for (int f = 0; f < computer.faces.size(); ++f) {
        // Newell's normal over the face polygon.
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        dvec3 normal(0.0);
        dvec3 centre(0.0);
        int count = 0;
        do {
            const dvec3 a = points[e->getSourceVertex()];
            const dvec3 b = points[e->getTargetVertex()];
            normal += dvec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                            (a.x - b.x) * (a.y + b.y));
            centre += a;
            ++count;
            e = e->getNextEdgeOfFace();
        } while (e != first && count < 100000);
        if (Length2(normal) <= 1e-30) continue;
        normal = glm::normalize(normal);
        centre /= count;
        // Point it away from the hull whatever the winding. A flat hull has two faces
        // through the same points; their windings already give opposite normals.
        double highest = -kInfinity;
        double lowest = kInfinity;
        for (const dvec3& p : points) {
            highest = std::max(highest, dot(normal, p));
            lowest = std::min(lowest, dot(normal, p));
        }
        const double at = dot(normal, centre);
        if (highest - at > at - lowest) {
            // Negating the normal negates the projections too, so the new maximum is minus the old
            // minimum. With projections from 1 to 3 and the face at 1, the offset becomes -1.
            normal = -normal;
            std::swap(highest, lowest);
            highest = -highest;
        }
        const double offset = highest;
        // The offset goes in only with its normal, which keeps both lists on the same index.
        if (addUnique(faceNormals, normal, false)) faceOffsets.push_back(offset);
    }
    for (int i = 0; i < computer.edges.size(); ++i) {
        const btConvexHullComputer::Edge& e = computer.edges[i];
        const dvec3 dir = points[e.getTargetVertex()] - points[e.getSourceVertex()];
        if (Length2(dir) <= 1e-30) continue;
        addUnique(edgeDirections, glm::normalize(dir), true);
    }
    return true;
}

}  // namespace engine::physics_detail
