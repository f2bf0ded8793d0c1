/*
 * Answers whether something is near a condition, by a ray or by a sphere, and leaves it to the
 * caller's isFind to judge each candidate.
 */
#include "building/NearbyDetection.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Transform.h"

using namespace engine;

bool NearbyDetection::Ray(const Transform& from, float distance, int layerMask,
                          const IsFind& isFind) {
    const auto hits = Physics::RaycastAll(from.position(), from.forward(), distance, layerMask);
    // Only the nearest hit counts: what stands in front hides what stands behind it.
    const Transform* nearest = hits.empty() ? nullptr : hits.front().transform();
    // Takes the first hit as the nearest, so it relies on RaycastAll returning hits in order of
    // distance.
    return nearest && isFind(*nearest, hits.front().point);
}

// Stops at the first find. The condition's own colliders are not filtered out here, so isFind has
// to turn them down where they don't count.
bool NearbyDetection::Sphere(const Transform& from, float radius, const IsFind& isFind) {
    for (const auto& c : Physics::OverlapSphere(from.position(), radius)) {
        if (c && isFind(*c->transform(), c->transform()->position())) return true;
    }
    return false;
}
