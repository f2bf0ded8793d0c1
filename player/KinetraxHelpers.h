#pragma once

// Number tests and capsule geometry shared by the controller and its tests.

#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

namespace Kinetrax {

/// Float tests the controller shares.
class Extensions {
public:
    /// Magnitude below the smallest positive float.
    static bool IsEqualToZero(float value);
    /// Magnitude above the smallest positive float.
    static bool NotEqualToZero(float value);
};

/// Capsule geometry shared by the controller and its tests.
class Helpers {
public:
    /// Centre of the top cap's sphere for a capsule at `position`.
    static engine::Vector3 GetTopSphereWorldPosition(const engine::Vector3& position,
                                                     const engine::Vector3& transformedCenter,
                                                     float scaledRadius, float scaledHeight);
    static engine::Vector3 GetBottomSphereWorldPosition(const engine::Vector3& position,
                                                        const engine::Vector3& transformedCenter,
                                                        float scaledRadius, float scaledHeight);
    /// The same for a proposed local centre and unscaled height, at the transform's position.
    static engine::Vector3 GetTopSphereWorldPositionSimulated(const engine::Transform& transform,
                                                              const engine::Vector3& center,
                                                              float scaledRadius, float height);
    static engine::Vector3 GetBottomSphereWorldPositionSimulated(const engine::Transform& transform,
                                                                 const engine::Vector3& center,
                                                                 float scaledRadius, float height);
    /// The centre that keeps the capsule's bottom in place when its height changes.
    static engine::Vector3 CalculateCenterWithSameFootPosition(const engine::Vector3& center,
                                                               float height, float newHeight,
                                                               float skinWidth);
    /// Every component's magnitude at most `smallMoveVector`.
    static bool IsMoveVectorAlmostZero(const engine::Vector3& moveVector,
                                       float smallMoveVector = 0.000001f);
};

}  // namespace Kinetrax
