#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/math/Vector3.h"

// Exact shape-against-shape geometry, in double precision. Bullet keeps the
// colliders in its broadphase and runs the rigid-body simulation, but its convex
// casts stop up to a millimetre short and its margins round shapes off; the
// character controller keeps millimetre gaps, so every query answers from here.
namespace engine::physics_detail {

using dvec3 = glm::dvec3;
using dmat3 = glm::dmat3;

inline dvec3 ToD(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 ToF(const dvec3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Closer than this counts as touching: casts stop within it of the surface, and
/// shapes overlap only when they sink deeper than it into each other. Metres.
inline constexpr double kContactTolerance = 1e-5;

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// A convex hull in its own unscaled frame, with what the separating-axis test and
/// the ray clipper need. Made once per convex mesh.
struct HullData {
    std::vector<dvec3> points;
    /// Outward unit normals and offsets of the faces: inside is n·x <= offset.
    std::vector<dvec3> faceNormals;
    std::vector<double> faceOffsets;
    /// Unit directions of the edges, parallel duplicates removed.
    std::vector<dvec3> edgeDirections;
    dvec3 localMin{0.0};
    dvec3 localMax{0.0};

    /// Builds the hull of `points` (any order, duplicates allowed). False when fewer
    /// than one distinct point is given.
    bool Build(const std::vector<Vector3>& source);
};

/// A convex core, optionally rounded by `radius`: a sphere is a rounded point, a
/// capsule a rounded segment. Triangles, boxes and hulls are sharp. World space.
struct Core {
    enum class Kind : uint8_t { Point, Segment, Triangle, Box, Hull };

    Kind kind = Kind::Point;
    /// Point: p[0]. Segment: p[0]..p[1]. Triangle: p[0..2]. Box and hull: p[0] is the
    /// centre (box) or the origin of the hull's frame.
    dvec3 p[3]{dvec3(0.0), dvec3(0.0), dvec3(0.0)};
    /// Box: unit axes.
    dvec3 axis[3]{dvec3(1, 0, 0), dvec3(0, 1, 0), dvec3(0, 0, 1)};
    /// Box: half extents along the axes.
    dvec3 half{0.0};
    /// Hull: points are p[0] + basis * local point. Not owned.
    const HullData* hull = nullptr;
    dmat3 basis{1.0};
    double radius = 0.0;

    static Core Point(const dvec3& centre, double radius);
    static Core Segment(const dvec3& a, const dvec3& b, double radius);
    static Core Triangle(const dvec3& a, const dvec3& b, const dvec3& c);
    static Core Box(const dvec3& centre, const dvec3 (&axes)[3], const dvec3& halfExtents);
    static Core Hull(const HullData& data, const dvec3& origin, const dmat3& basis);

    /// The core's farthest point along d (d need not be unit length).
    dvec3 Support(const dvec3& d) const;
    dvec3 Centroid() const;
    void Translate(const dvec3& offset);
    /// World box of the rounded shape.
    void Extent(dvec3& lo, dvec3& hi) const;
};

/// Closest points of two cores (radii ignored).
struct Closest {
    double distance = 0.0;
    dvec3 onA{0.0};
    dvec3 onB{0.0};
    /// The cores touch or intersect; distance is 0 and the points are meaningless.
    bool intersect = false;
    /// The cores are known to be farther apart than the requested stop distance.
    bool beyond = false;
};

/// Distance between the cores. Stops early (beyond = true) once they are proven
/// farther apart than `stopBeyond`.
Closest CoreDistance(const Core& a, const Core& b, double stopBeyond = kInfinity);

/// The rounded shapes sink more than kContactTolerance into each other.
bool Overlaps(const Core& a, const Core& b);

/// How far and in which direction `a` must move to get out of `b`. False when they
/// don't overlap (see Overlaps). `upOnly` makes a triangle act as the top of a solid
/// below it (terrain): the push goes along its face normal whenever the shape
/// reaches below the triangle's plane.
bool Penetration(const Core& a, const Core& b, dvec3& direction, double& depth,
                 bool upOnly = false);

enum class SweepOutcome { Miss, Hit, StartOverlap };

struct SweepHit {
    /// How far the moving shape travels until it touches.
    double distance = 0.0;
    /// The contact on the target's surface.
    dvec3 point{0.0};
    /// From the target towards the moving shape at the contact.
    dvec3 normal{0.0};
};

/// Moves `moving` along the unit direction `dir` for up to `maxDistance`. A shape
/// that already overlaps the target reports StartOverlap; one that only touches it
/// hits at distance 0 when going on would sink it deeper than kContactTolerance
/// within `lookAhead` (maxDistance when that is larger), and misses otherwise.
SweepOutcome Sweep(const Core& moving, const dvec3& dir, double maxDistance, const Core& target,
                   SweepHit& hit, double lookAhead = 0.0);

/// A ray against a convex core (triangles are two-sided). A ray starting inside a
/// solid core misses it. `normal` faces the ray.
bool RayCore(const Core& core, const dvec3& origin, const dvec3& dir, double maxDistance,
             double& distance, dvec3& normal);

/// The point of the rounded core nearest to p; p itself when p is inside.
dvec3 ClosestPointOnCore(const Core& core, const dvec3& p);

}  // namespace engine::physics_detail
