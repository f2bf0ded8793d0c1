#pragma once

#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

/// Renderer-bounds measurements of a part, in world space.
class TransformExtensions {
public:
    /// Bounds centre of the first mesh renderer on the object or its active children;
    /// zero when there is none.
    static engine::Vector3 GetRendererCenter(const engine::Transform* transform);
    /// Bounds size of the first mesh renderer on the object or its active children,
    /// else on the object, else on a parent; zero when there is none.
    static engine::Vector3 GetRendererSize(const engine::Transform* transform);
    /// Size of the box that holds the world origin and the bounds of every mesh
    /// renderer on the object and its children, inactive ones included.
    static engine::Vector3 GetRenderersSum(const engine::Transform* transform);

    /// The position moved by half of GetRenderersSum along a world axis.
    static engine::Vector3 GetUp(const engine::Transform* transform);
    static engine::Vector3 GetDown(const engine::Transform* transform);
    static engine::Vector3 GetRight(const engine::Transform* transform);
    static engine::Vector3 GetLeft(const engine::Transform* transform);
    static engine::Vector3 GetForward(const engine::Transform* transform);
    static engine::Vector3 GetBackwards(const engine::Transform* transform);

    /// Squared distance at most 0.1.
    static bool FloatPercisionEquals(const engine::Vector3& a, const engine::Vector3& b);
};
