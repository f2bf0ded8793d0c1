/*
 * Grows a chunk's box point by point, pulling points beyond the limits onto the nearest face
 * instead of rejecting them.
 */
#include "digging/ChunkTriggerBounds.h"

#include <algorithm>

using engine::Vector3;

const Vector3 ChunkTriggerBounds::MinMin{0, 0, 0};

ChunkTriggerBounds::ChunkTriggerBounds(const Vector3& heightmapScale, float sizeOfMesh)
    : maxMax(Vector3{heightmapScale.x, 1.0f, heightmapScale.z} * sizeOfMesh) {}

ChunkTriggerBounds::ChunkTriggerBounds(bool virgin, const Vector3& minimum, const Vector3& maximum,
                                       const Vector3& heightmapScale, float sizeOfMesh)
    : maxMax(heightmapScale * sizeOfMesh), initialized(!virgin), min(minimum), max(maximum) {}

void ChunkTriggerBounds::ExtendIfNeeded(const Vector3& point) {
    const Vector3 p{std::clamp(point.x, MinMin.x, maxMax.x),
                    std::clamp(point.y, MinMin.y, maxMax.y),
                    std::clamp(point.z, MinMin.z, maxMax.z)};
    // The first point replaces whatever min and max held and gives the box a thickness of one
    // unit. For example, (3, 4, 5) gives min (3, 4, 5) and max (4, 5, 6); a later (1, 4, 9) widens
    // that to (1, 4, 5) and (4, 5, 9).
    if (!initialized) {
        min = p;
        max = p + Vector3{1, 1, 1};
        initialized = true;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

engine::Bounds ChunkTriggerBounds::ToBounds() const {
    engine::Bounds b;
    b.SetMinMax(min, max);
    return b;
}
