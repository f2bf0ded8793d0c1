#pragma once

#include <functional>

#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

/// The two looks of the nearby-building and nearby-terrain conditions, over what
/// each counts as a find.
namespace NearbyDetection {
/// The object hit (or overlapped) and the point: where the ray met it, or its position.
using IsFind = std::function<bool(const engine::Transform& hit, const engine::Vector3& point)>;
/// The nearest hit of a ray along the condition's forward direction is a find.
bool Ray(const engine::Transform& from, float distance, int layerMask, const IsFind& isFind);
/// Some collider within the sphere around the condition, on any layer, is a find.
bool Sphere(const engine::Transform& from, float radius, const IsFind& isFind);
}  // namespace NearbyDetection
