/*
 * Provides a four-component float value type with the same style of operators as Vector2 and
 * Vector3. The smaller vectors convert to it implicitly with the missing components set to 0, and
 * it converts back by dropping the extra ones. Here w is an ordinary component: it counts in
 * lengths, dot products, distances and equality, and no conversion divides by it. Everything is
 * defined in this header, either constexpr or inline.
 */
#pragma once

#include <cassert>
#include <cmath>

#include <glm/vec4.hpp>

#include "engine/math/Math.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

/// 4D float vector (homogeneous points, matrix columns and rows, shader parameters).
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    // The last two values default to 0. To use a position with a translating matrix, pass w = 1
    // explicitly, since 0 makes it a direction that translation doesn't affect.
    constexpr Vector4(float xValue, float yValue, float zValue = 0.0f, float wValue = 0.0f)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
    /// w = 0.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    /// z = w = 0.
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    /// Drops w.
    constexpr operator Vector3() const { return {x, y, z}; }
    /// Drops z and w.
    constexpr operator Vector2() const { return {x, y}; }

    // Defined after the struct, once Vector4 is complete and can be constructed in a constant
    // expression.
    static const Vector4 zero;
    static const Vector4 one;

    // Indices 0 to 3 follow the order x, y, z, w. Only the assert checks the range; under NDEBUG
    // an index outside it falls through to w.
    constexpr float& operator[](int index) {
        assert(index >= 0 && index < 4);
        return index == 0 ? x : (index == 1 ? y : (index == 2 ? z : w));
    }
    constexpr float operator[](int index) const {
        assert(index >= 0 && index < 4);
        return index == 0 ? x : (index == 1 ? y : (index == 2 ? z : w));
    }

    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Includes w, so a homogeneous point (3, 4, 0, 1) gives 26, not 25. Convert to Vector3 first
    // for the spatial length.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    /// Unit-length copy; zero when the magnitude is 1e-5 or less.
    Vector4 normalized() const;
    // Scales all four components to unit length, which isn't the same as dividing by w; a very
    // short vector becomes zero.
    void Normalize() { *this = normalized(); }
    constexpr void Scale(const Vector4& scale) {
        x *= scale.x;
        y *= scale.y;
        z *= scale.z;
        w *= scale.w;
    }

    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float d) {
        x *= d;
        y *= d;
        z *= d;
        w *= d;
        return *this;
    }
    // d is a copy, so v /= v.w divides by the old w throughout: (2, 4, 6, 2) becomes (1, 2, 3, 1).
    // This is the perspective divide, and w must not be zero.
    constexpr Vector4& operator/=(float d) {
        x /= d;
        y /= d;
        z /= d;
        w /= d;
        return *this;
    }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b);
    /// t is clamped to 0..1.
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
    // Leaves t unlimited, so it can extrapolate beyond either end.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t);
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target,
                               float maxDistanceDelta);
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Each component is chosen on its own, so the result can mix both inputs.
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Math::Min(a.x, b.x), Math::Min(a.y, b.y), Math::Min(a.z, b.z), Math::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Math::Max(a.x, b.x), Math::Max(a.y, b.y), Math::Max(a.z, b.z), Math::Max(a.w, b.w)};
    }

    glm::vec4 ToGlm() const { return {x, y, z, w}; }
    static Vector4 FromGlm(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(const Vector4& a) {
    return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator*(const Vector4& a, float d) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Vector4 operator*(float d, const Vector4& a) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
constexpr Vector4 operator/(const Vector4& a, float d) {
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}
/// Equal when closer than 1e-5.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
    // Tests the squared distance over four components against 1e-5 squared, so two points that
    // differ only in w are unequal.
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) {
    return !(a == b);
}

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

inline Vector4 Vector4::normalized() const {
    float m = magnitude();
    // (0, 3, 0, 4) has length 5 and gives (0, 0.6, 0, 0.8). The threshold stops near-zero vectors
    // from turning rounding noise into a direction.
    return m > 1e-5f ? *this / m : zero;
}
inline float Vector4::Distance(const Vector4& a, const Vector4& b) {
    return (a - b).magnitude();
}
constexpr Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) {
    // The limits on t keep the blend from running past either end.
    return LerpUnclamped(a, b, Math::Clamp01(t));
}
constexpr Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
}
inline Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target,
                                    float maxDistanceDelta) {
    Vector4 toTarget = target - current;
    float sqrDistance = toTarget.sqrMagnitude();
    // The first test protects the division below when the points coincide and the step is
    // negative. The second returns target itself once it is within reach, so repeated calls settle
    // exactly on it.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    // A unit direction times the step: from zero to (0, 3, 0, 4) with a step of 1, the result is
    // (0, 0.6, 0, 0.8). A negative step moves away from target.
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

}  // namespace engine
