/*
 * Decides whether two rounded cores overlap by more than the contact tolerance, and gives a unit
 * direction and depth that move a out of b. Penetration first asks for the closest points of the
 * bare cores; while those are apart, the line between them gives the answer directly. Once the
 * cores intersect that line is gone, so SeparatingAxisPush gathers candidate axes from both shapes
 * and keeps the one with the shortest push.
 */
#include "engine/physics/NarrowPhaseDetail.h"

// Penetration depth and direction: the closest points for shallow contacts, the
// separating axes of both shapes once their cores intersect.

#include <vector>

#include <glm/matrix.hpp>

namespace engine::physics_detail {
namespace {

// Axes in faces are tried on their own, those in edges only as cross products with the other
// shape's edges. Lengths are arbitrary, since tryAxis normalises.
struct AxisSet {
    std::vector<dvec3> faces;
    std::vector<dvec3> edges;
};

void CollectAxes(const Core& c, AxisSet& out) {
    switch (c.kind) {
        case Core::Kind::Point:
            break;
        case Core::Kind::Segment:
            out.edges.push_back(c.p[1] - c.p[0]);
            break;
        case Core::Kind::Triangle: {
            const dvec3 e[3] = {c.p[1] - c.p[0], c.p[2] - c.p[1], c.p[0] - c.p[2]};
            const dvec3 n = cross(e[0], c.p[2] - c.p[0]);
            out.faces.push_back(n);
            for (const dvec3& edge : e) {
                out.edges.push_back(edge);
                // In the triangle's plane and square to the edge, for pushes out sideways.
                out.faces.push_back(cross(n, edge));
            }
            break;
        }
        case Core::Kind::Box:
            for (const dvec3& a : c.axis) {
                out.faces.push_back(a);
                out.edges.push_back(a);
            }
            break;
        case Core::Kind::Hull: {
            // Under uneven scale normals need the inverse transpose to stay square to their faces;
            // edges take the basis itself.
            const dmat3 normalMatrix = glm::transpose(glm::inverse(c.basis));
            for (const dvec3& n : c.hull->faceNormals)
                out.faces.push_back(normalMatrix * n);
            for (const dvec3& e : c.hull->edgeDirections)
                out.edges.push_back(c.basis * e);
            break;
        }
    }
}

// Smallest push of a out of b over the candidate axes (rounded projections).
bool SeparatingAxisPush(const Core& a, const Core& b, dvec3& direction, double& depth) {
    AxisSet sa, sb;
    CollectAxes(a, sa);
    CollectAxes(b, sb);
    std::vector<dvec3> axes;
    // Two boxes give 3 + 3 + 3 * 3 = 15 axes.
    axes.reserve(sa.faces.size() + sb.faces.size() + sa.edges.size() * sb.edges.size());
    for (const dvec3& f : sa.faces)
        axes.push_back(f);
    for (const dvec3& f : sb.faces)
        axes.push_back(f);
    for (const dvec3& ea : sa.edges) {
        for (const dvec3& eb : sb.edges)
            axes.push_back(cross(ea, eb));
    }
    bool found = false;
    double best = kInfinity;
    auto tryAxis = [&](const dvec3& raw) {
        const double l2 = Length2(raw);
        // Parallel edges have no usable cross product.
        if (l2 < 1e-18) return;
        const dvec3 u = raw / std::sqrt(l2);
        const double aMin = dot(u, a.Support(-u)) - a.radius;
        const double aMax = dot(u, a.Support(u)) + a.radius;
        const double bMin = dot(u, b.Support(-u)) - b.radius;
        const double bMax = dot(u, b.Support(u)) + b.radius;
        const double up = bMax - aMin;    // moving a along +u by this separates them
        const double down = aMax - bMin;  // moving a along -u by this separates them
        const double push = std::min(up, down);
        // The strict comparison keeps the earlier axis on a tie, so faces win over edge pairs. If
        // a spans 1 to 3 and b 0 to 2, up is 1 and down 3, giving a push of 1 along u.
        if (push < best) {
            best = push;
            direction = up <= down ? u : -u;
            found = true;
        }
    };
    for (const dvec3& axis : axes)
        tryAxis(axis);
    if (!found) {
        // Two points or a point on a segment: no face or edge to choose from.
        tryAxis(Normalised(a.Centroid() - b.Centroid(), dvec3(0, 1, 0)));
    }
    depth = best;
    return found || best < kInfinity;
}

}  // namespace

bool Penetration(const Core& a, const Core& b, dvec3& direction, double& depth, bool upOnly) {
    const double r = a.radius + b.radius;
    const Closest c = CoreDistance(a, b, std::max(r - kContactTolerance, 0.0));
    if (c.beyond) return false;
    if (!c.intersect && c.distance >= r - kContactTolerance) return false;

    if (upOnly && b.kind == Core::Kind::Triangle) {
        // Pushes to the front side even from behind the plane: a sphere of radius 0.5 centred 0.3
        // behind it gets depth 0.8.
        const dvec3 n = Normalised(cross(b.p[1] - b.p[0], b.p[2] - b.p[0]), dvec3(0, 1, 0));
        const double plane = dot(n, b.p[0]);
        const double lowest = dot(n, a.Support(-n)) - a.radius;
        if (lowest < plane) {
            direction = n;
            depth = plane - lowest;
            return depth > kContactTolerance;
        }
    }
    if (!c.intersect && c.distance > 1e-9) {
        direction = (c.onA - c.onB) / c.distance;
        depth = r - c.distance;
        return true;
    }
    if (!SeparatingAxisPush(a, b, direction, depth)) return false;
    return depth > 0.0;
}

}  // namespace engine::physics_detail
