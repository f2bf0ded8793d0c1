/*
 * Narrows one interval of ray distances axis by axis, keeping the part where the ray lies between
 * both faces of the box, and reports a miss once that interval is empty.
 */
#include "engine/math/Bounds.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    Vector3 lo = min();
    Vector3 hi = max();
    // Starting at 0 rules out boxes behind the origin and yields 0 from inside.
    float enter = 0.0f;
    float exit = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        float origin = ray.origin[axis];
        float direction = ray.direction[axis];
        if (std::fabs(direction) < 1e-12f) {
            // Parallel to this pair of faces: a miss unless the ray runs between them.
            if (origin < lo[axis] || origin > hi[axis]) return false;
            continue;
        }
        float t1 = (lo[axis] - origin) / direction;
        float t2 = (hi[axis] - origin) / direction;
        if (t1 > t2) std::swap(t1, t2);
        enter = Math::Max(enter, t1);
        exit = Math::Min(exit, t2);
        if (enter > exit) return false;
    }
    distance = enter;
    return true;
}

}  // namespace engine
