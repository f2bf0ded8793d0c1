/*
 * Provides the 3D value types, one of floats and one of ints, with component-wise operators,
 * products, interpolation and glm conversions. Short operations are defined here, many of them
 * constexpr, and the longer ones are only declared. Vector3 and Vector2 convert into each other
 * implicitly, filling z with 0 or dropping it, and Vector3Int widens to Vector3. Float equality
 * has a tolerance while int equality is exact, which is what the std::hash for Vector3Int at the
 * end depends on.
 */
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <glm/vec3.hpp>

#include "engine/math/Math.h"
#include "engine/math/Vector2.h"

namespace engine {

/// 3D float vector. World axes: +X right, +Y up, +Z forward (left-handed).
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    // z may be left out, so a planar point can be written with two values.
    constexpr Vector3(float xValue, float yValue, float zValue = 0.0f)
        : x(xValue), y(yValue), z(zValue) {}
    /// z = 0.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
    /// Drops z.
    constexpr operator Vector2() const { return {x, y}; }

    // Declared without values because Vector3 is incomplete here; the inline constexpr definitions
    // follow the struct.
    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 left;
    static const Vector3 right;
    static const Vector3 forward;
    static const Vector3 back;
    // Useful as the start of a running Min over points, as negativeInfinity is for Max: a finite
    // first point replaces it in each component.
    static const Vector3 positiveInfinity;
    static const Vector3 negativeInfinity;

    // Gives write access to a component by number, 0 to 2. The range is checked by assert only, so
    // in NDEBUG builds an index other than 0 or 1 selects z.
    constexpr float& operator[](int index) {
        assert(index >= 0 && index < 3);
        return index == 0 ? x : (index == 1 ? y : z);
    }
    constexpr float operator[](int index) const {
        assert(index >= 0 && index < 3);
        return index == 0 ? x : (index == 1 ? y : z);
    }

    constexpr void Set(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Prefer this to magnitude() when only comparing lengths, and square the limit: to test for
    // longer than 5, compare with 25.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// Unit-length copy; zero when the magnitude is 1e-5 or less.
    Vector3 normalized() const;
    // Overwrites this vector, with zero if it is too short to normalise; the static Normalize
    // returns a copy instead.
    void Normalize() { *this = normalized(); }
    // In place, unlike the static Scale, which returns a new vector. A factor of 0 flattens that
    // axis for good, as the old value is lost.
    constexpr void Scale(const Vector3& scale) {
        x *= scale.x;
        y *= scale.y;
        z *= scale.z;
    }

    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    // Also works when o is this same vector, because each component reads only its own
    // counterpart; the result is then zero for finite input.
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float d) {
        x *= d;
        y *= d;
        z *= d;
        return *this;
    }
    // d is a copy, so v /= v.x divides y and z by the old x, not by the 1 just stored there. The
    // divisor must not be zero if finite components are expected.
    constexpr Vector3& operator/=(float d) {
        x /= d;
        y /= d;
        z /= d;
        return *this;
    }

    // Equals the product of both lengths and the cosine of the angle between them, so for unit
    // vectors it is the cosine itself.
    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // The result is perpendicular to both inputs and vanishes when they are parallel. Order
    // matters: Cross(right, up) is forward, while Cross(up, right) is back.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b);
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
    static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
    /// t is clamped to 0..1.
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    // Doesn't limit t, so values beyond 0..1 continue the straight line past a or b.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
    /// Moves at most maxDistanceDelta towards target, never past it.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target,
                               float maxDistanceDelta);
    /// Zero when onNormal is zero; onNormal need not be unit length.
    static Vector3 Project(const Vector3& vector, const Vector3& onNormal);
    // Subtracts the projection on the normal, which needn't be unit length. A zero normal projects
    // to zero, so vector is returned unchanged.
    static Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal);
    /// inNormal must be unit length.
    static constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
    /// Unsigned angle in degrees (0..180); 0 when either vector is about zero.
    static float Angle(const Vector3& from, const Vector3& to);
    /// Angle in degrees (-180..180), signed so that Quaternion::AngleAxis(angle, axis) * from
    /// points along to when axis is perpendicular to both.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    // Compares squared lengths and rescales only a vector longer than maxLength; shorter ones pass
    // through untouched.
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // Taken per axis, so with Max it yields the corners of a box around two points: (1, 5, 0) and
    // (3, 2, 4) give (1, 2, 0) and (3, 5, 4).
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Math::Min(a.x, b.x), Math::Min(a.y, b.y), Math::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Math::Max(a.x, b.x), Math::Max(a.y, b.y), Math::Max(a.z, b.z)};
    }
    /// Vector form of Math::SmoothDamp: velocity is carried by the caller, smoothTime and
    /// deltaTime are seconds, maxSpeed is units per second (Math::Infinity for no cap).
    static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    /// Spherical interpolation: the direction turns by angle and the length is interpolated
    /// linearly. t is clamped to 0..1.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
    // With t outside 0..1 the direction keeps turning in the same plane and the length
    // extrapolates. Falls back to LerpUnclamped when a vector is about zero or both point nearly
    // the same way.
    static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
    /// Turns current towards target by at most maxRadiansDelta and changes its length by at
    /// most maxMagnitudeDelta.
    static Vector3 RotateTowards(const Vector3& current, const Vector3& target,
                                 float maxRadiansDelta, float maxMagnitudeDelta);
    /// Makes normal unit length and tangent unit length and perpendicular to it.
    static void OrthoNormalize(Vector3& normal, Vector3& tangent);

    // Copies component by component, so nothing depends on both types sharing a memory layout.
    glm::vec3 ToGlm() const { return {x, y, z}; }
    static Vector3 FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(const Vector3& a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(const Vector3& a, float d) {
    return {a.x * d, a.y * d, a.z * d};
}
// The mirrored overload lets a scalar stand first, as in Reflect below, where -2 times the dot
// product is formed before it meets the normal.
constexpr Vector3 operator*(float d, const Vector3& a) {
    return {a.x * d, a.y * d, a.z * d};
}
constexpr Vector3 operator/(const Vector3& a, float d) {
    return {a.x / d, a.y / d, a.z / d};
}
/// Equal when closer than 1e-5.
constexpr bool operator==(const Vector3& a, const Vector3& b) {
    // Compares the squared distance with 1e-5 squared. The tolerance is absolute: far from the
    // origin, where neighbouring floats lie further apart than that, this amounts to an exact
    // comparison.
    return (a - b).sqrMagnitude() < 1e-10f;
}
// Defined through ==, so it shares the tolerance; a vector with a NaN component counts as
// different even from itself.
constexpr bool operator!=(const Vector3& a, const Vector3& b) {
    return !(a == b);
}

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::positiveInfinity{Math::Infinity, Math::Infinity, Math::Infinity};
inline constexpr Vector3 Vector3::negativeInfinity{Math::NegativeInfinity, Math::NegativeInfinity,
                                                   Math::NegativeInfinity};

inline Vector3 Vector3::normalized() const {
    float m = magnitude();
    // Lengths at or below the threshold, and NaN, yield zero, so callers can detect a missing
    // direction by comparing with zero, as OrthoNormalize does.
    return m > 1e-5f ? *this / m : zero;
}
inline float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return (a - b).magnitude();
}
constexpr Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    // Clamping t first keeps the result between a and b, apart from rounding.
    return LerpUnclamped(a, b, Math::Clamp01(t));
}
constexpr Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    // Each axis moves by the same fraction: from (0, 0, 0) to (4, 8, 2), t = 0.5 gives (2, 4, 1).
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
constexpr Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    // Adds twice the opposite of the part along the normal. For (1, -1, 0) on the floor normal (0,
    // 1, 0) the dot is -1, so (0, 2, 0) is added, giving (1, 1, 0).
    return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

/// 3D integer vector (voxel and grid cells); comparisons are exact.
struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int xValue, int yValue, int zValue = 0)
        : x(xValue), y(yValue), z(zValue) {}

    static const Vector3Int zero;
    static const Vector3Int one;
    static const Vector3Int up;
    static const Vector3Int down;
    static const Vector3Int left;
    static const Vector3Int right;
    static const Vector3Int forward;
    static const Vector3Int back;

    constexpr int& operator[](int index) {
        assert(index >= 0 && index < 3);
        return index == 0 ? x : (index == 1 ? y : z);
    }
    constexpr int operator[](int index) const {
        assert(index >= 0 && index < 3);
        return index == 0 ? x : (index == 1 ? y : z);
    }
    constexpr void Set(int newX, int newY, int newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    float magnitude() const { return std::sqrt(static_cast<float>(sqrMagnitude())); }
    // Computed in int, so the components must be small enough for the sum. With a 32-bit int that
    // holds up to 26754 on each axis: 3 * 26754 * 26754 = 2147329548.
    constexpr int sqrMagnitude() const { return x * x + y * y + z * z; }

    // Lets integer cells be used in float maths without a cast. The reverse needs FloorToInt,
    // CeilToInt or RoundToInt, as it loses the fraction.
    constexpr operator Vector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    constexpr Vector3Int& operator+=(const Vector3Int& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3Int& operator-=(const Vector3Int& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // Stays in whole numbers; fractional scaling goes through the float operator* below and yields
    // a Vector3.
    constexpr Vector3Int& operator*=(int d) {
        x *= d;
        y *= d;
        z *= d;
        return *this;
    }

    static Vector3Int FloorToInt(const Vector3& v) {
        return {Math::FloorToInt(v.x), Math::FloorToInt(v.y), Math::FloorToInt(v.z)};
    }
    static Vector3Int CeilToInt(const Vector3& v) {
        return {Math::CeilToInt(v.x), Math::CeilToInt(v.y), Math::CeilToInt(v.z)};
    }
    /// Halves go to even, as Math::RoundToInt.
    static Vector3Int RoundToInt(const Vector3& v) {
        return {Math::RoundToInt(v.x), Math::RoundToInt(v.y), Math::RoundToInt(v.z)};
    }
    static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b) {
        return {Math::Min(a.x, b.x), Math::Min(a.y, b.y), Math::Min(a.z, b.z)};
    }
    static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b) {
        return {Math::Max(a.x, b.x), Math::Max(a.y, b.y), Math::Max(a.z, b.z)};
    }
    // Multiplies axis by axis in int, for example turning a chunk index (2, 0, 1) with chunk size
    // (16, 16, 16) into the cell (32, 0, 16).
    static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }

    glm::ivec3 ToGlm() const { return {x, y, z}; }
    static Vector3Int FromGlm(const glm::ivec3& v) { return {v.x, v.y, v.z}; }
};

constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3Int operator-(const Vector3Int& a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector3Int operator*(const Vector3Int& a, int d) {
    return {a.x * d, a.y * d, a.z * d};
}
constexpr Vector3Int operator*(int d, const Vector3Int& a) {
    return {a.x * d, a.y * d, a.z * d};
}
/// Scaling by a float gives a float vector rather than silently truncating the factor.
constexpr Vector3 operator*(const Vector3Int& a, float d) {
    // The cast to Vector3 is needed to reach the float operator; a * d would pick this overload
    // again without end. (1, 2, 3) * 0.5 gives (0.5, 1, 1.5).
    return Vector3(a) * d;
}
constexpr Vector3 operator*(float d, const Vector3Int& a) {
    return Vector3(a) * d;
}
// No tolerance here, so equal vectors have identical components and therefore identical hashes, as
// unordered containers require.
constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const Vector3Int& a, const Vector3Int& b) {
    return !(a == b);
}

inline constexpr Vector3Int Vector3Int::zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::one{1, 1, 1};
inline constexpr Vector3Int Vector3Int::up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::right{1, 0, 0};
inline constexpr Vector3Int Vector3Int::forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::back{0, 0, -1};

}  // namespace engine

// Lets Vector3Int key unordered containers by packing the three axes into separate bit ranges of
// one 64-bit value.
template <>
struct std::hash<engine::Vector3Int> {
    std::size_t operator()(const engine::Vector3Int& v) const noexcept {
        // 21 bits per axis keeps every cell of a realistic world distinct.
        auto bits = [](int c) { return static_cast<std::uint64_t>(c) & 0x1FFFFFu; };
        // The ranges are bits 0-20, 21-41 and 42-62. Masking keeps a negative coordinate inside
        // its own range: -1 becomes 0x1FFFFF. Coordinates from -1048576 to 1048575 pack uniquely;
        // cells 2097152 apart on an axis share a hash, and operator== still tells them apart.
        return std::hash<std::uint64_t>()(bits(v.x) | (bits(v.y) << 21) | (bits(v.z) << 42));
    }
};
