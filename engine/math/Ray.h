#pragma once

#include "engine/math/Vector3.h"

namespace engine {

/// Half-line from origin along direction.
struct Ray {
    Vector3 origin;
    /// Unit length (made so on construction; zero when constructed from a zero vector).
    Vector3 direction = Vector3::forward;

    constexpr Ray() = default;
    Ray(const Vector3& rayOrigin, const Vector3& rayDirection)
        : origin(rayOrigin), direction(rayDirection.normalized()) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
