/*
 * Provides small 2D value types, one of floats and one of ints, with component-wise operators,
 * interpolation and conversions to and from glm. The int type widens to the float type implicitly,
 * while the way back goes through an explicit floor, ceil or round. Float vectors compare with a
 * tolerance and int vectors exactly, and only the int one gets a std::hash, so it can key
 * unordered containers. The named constants are declared inside each struct and defined after it,
 * since a struct is still incomplete within its own body.
 */
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>

#include <glm/vec2.hpp>

#include "engine/math/Math.h"

namespace engine {

/// 2D float vector (screen points, UV, planar directions).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    // Plain const here, constexpr at the definitions below: a constexpr static member needs its
    // initialiser in the declaration, where Vector2 can't be built yet.
    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;

    // Returns a reference, so v[1] = 3 writes y. Valid indices are 0 and 1; with NDEBUG the assert
    // is gone and an index other than 0 selects y.
    constexpr float& operator[](int index) {
        assert(index >= 0 && index < 2);
        return index == 0 ? x : y;
    }
    constexpr float operator[](int index) const {
        assert(index >= 0 && index < 2);
        return index == 0 ? x : y;
    }

    constexpr void Set(float newX, float newY) {
        x = newX;
        y = newY;
    }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Enough for comparing lengths, and cheaper than magnitude() because it skips the root: (3, 4)
    // gives 25 here and 5 there. Compare it with a squared limit.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    /// Unit-length copy; zero when the magnitude is 1e-5 or less.
    Vector2 normalized() const;
    // A vector too short to have a usable direction becomes zero instead of keeping its old value.
    void Normalize() { *this = normalized(); }
    // Changes this vector in place; the static overload with two arguments returns the product as
    // a new vector.
    constexpr void Scale(const Vector2& scale) {
        x *= scale.x;
        y *= scale.y;
    }

    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // d is passed by value, so v *= v.x scales both components by the old x even though x is
    // overwritten first.
    constexpr Vector2& operator*=(float d) {
        x *= d;
        y *= d;
        return *this;
    }
    constexpr Vector2& operator/=(float d) {
        x /= d;
        y /= d;
        return *this;
    }

    // Positive when the vectors point within 90 degrees of each other, zero when perpendicular,
    // negative beyond that.
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b);
    /// t is clamped to 0..1.
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    // t outside 0..1 extrapolates along the line: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
    /// Moves at most maxDistanceDelta towards target, never past it.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target,
                               float maxDistanceDelta);
    /// Unsigned angle in degrees (0..180); 0 when either vector is about zero.
    static float Angle(const Vector2& from, const Vector2& to);
    /// Angle in degrees, positive when to is counter-clockwise from from.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    /// Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // Only shortens: a vector no longer than maxLength comes back unchanged.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) {
        return {a.x * b.x, a.y * b.y};
    }
    // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Math::Min(a.x, b.x), Math::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Math::Max(a.x, b.x), Math::Max(a.y, b.y)};
    }
    // Mirrors inDirection at the line whose normal is inNormal. The normal must be unit length,
    // because its length enters the formula twice and would scale the correction by its square.
    static constexpr Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);

    glm::vec2 ToGlm() const { return {x, y}; }
    static Vector2 FromGlm(const glm::vec2& v) { return {v.x, v.y}; }
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(const Vector2& a) {
    return {-a.x, -a.y};
}
constexpr Vector2 operator*(const Vector2& a, float d) {
    return {a.x * d, a.y * d};
}
constexpr Vector2 operator*(float d, const Vector2& a) {
    return {a.x * d, a.y * d};
}
constexpr Vector2 operator/(const Vector2& a, float d) {
    return {a.x / d, a.y / d};
}
/// Equal when closer than 1e-5.
constexpr bool operator==(const Vector2& a, const Vector2& b) {
    // The limit is 1e-5 squared, which saves the root. Such equality isn't transitive: 0, 0.8e-5
    // and 1.6e-5 on one axis match their neighbours, yet the first and last differ. This makes it
    // unsuitable for hashed keys.
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(const Vector2& a, const Vector2& b) {
    return !(a == b);
}

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

inline Vector2 Vector2::normalized() const {
    // The threshold avoids dividing by a tiny length, which would blow up rounding noise. (3, 4)
    // has length 5 and gives (0.6, 0.8). A NaN length fails the comparison too and yields zero.
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero;
}
inline float Vector2::Distance(const Vector2& a, const Vector2& b) {
    return (a - b).magnitude();
}
constexpr Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Math::Clamp01(t));
}
constexpr Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    // t = 0 gives a for finite input, but t = 1 can miss b by a rounding error because b - a is
    // itself rounded. From (0, 0) to (4, 8), t = 0.25 gives (1, 2).
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
constexpr Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
    // Removes the part along the normal twice, once to flatten it and once to flip it. (1, -1) on
    // normal (0, 1) has dot -1, so (0, 2) is added and the result is (1, 1).
    return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

/// 2D integer vector (grid cells, texture sizes); comparisons are exact.
struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int xValue, int yValue) : x(xValue), y(yValue) {}

    static const Vector2Int zero;
    static const Vector2Int one;
    static const Vector2Int up;
    static const Vector2Int down;
    static const Vector2Int left;
    static const Vector2Int right;

    constexpr int& operator[](int index) {
        assert(index >= 0 && index < 2);
        return index == 0 ? x : y;
    }
    constexpr int operator[](int index) const {
        assert(index >= 0 && index < 2);
        return index == 0 ? x : y;
    }
    constexpr void Set(int newX, int newY) {
        x = newX;
        y = newY;
    }
    float magnitude() const { return std::sqrt(static_cast<float>(sqrMagnitude())); }
    // The sum is formed in int. With a 32-bit int it fits for components up to 32767 in size, as 2
    // * 32767 * 32767 = 2147352578; magnitude() relies on the same range.
    constexpr int sqrMagnitude() const { return x * x + y * y; }

    // Implicit, so a cell can be passed where a Vector2 is expected. A float holds whole numbers
    // exactly up to 2^24; larger ones may be rounded.
    constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    constexpr Vector2Int& operator+=(const Vector2Int& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2Int& operator-=(const Vector2Int& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Takes a whole factor because the result stays in ints; for a fractional one use the float
    // operator* below, which returns a Vector2.
    constexpr Vector2Int& operator*=(int d) {
        x *= d;
        y *= d;
        return *this;
    }

    // Narrowing is spelled out by name, since the caller must choose how fractions are dropped; no
    // implicit conversion from Vector2 exists.
    static Vector2Int FloorToInt(const Vector2& v) {
        return {Math::FloorToInt(v.x), Math::FloorToInt(v.y)};
    }
    static Vector2Int CeilToInt(const Vector2& v) {
        return {Math::CeilToInt(v.x), Math::CeilToInt(v.y)};
    }
    /// Halves go to even, as Math::RoundToInt.
    static Vector2Int RoundToInt(const Vector2& v) {
        return {Math::RoundToInt(v.x), Math::RoundToInt(v.y)};
    }
    static constexpr Vector2Int Min(const Vector2Int& a, const Vector2Int& b) {
        return {Math::Min(a.x, b.x), Math::Min(a.y, b.y)};
    }
    static constexpr Vector2Int Max(const Vector2Int& a, const Vector2Int& b) {
        return {Math::Max(a.x, b.x), Math::Max(a.y, b.y)};
    }

    glm::ivec2 ToGlm() const { return {x, y}; }
    static Vector2Int FromGlm(const glm::ivec2& v) { return {v.x, v.y}; }
};

constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2Int operator-(const Vector2Int& a) {
    return {-a.x, -a.y};
}
constexpr Vector2Int operator*(const Vector2Int& a, int d) {
    return {a.x * d, a.y * d};
}
constexpr Vector2Int operator*(int d, const Vector2Int& a) {
    return {a.x * d, a.y * d};
}
/// Scaling by a float gives a float vector rather than silently truncating the factor.
constexpr Vector2 operator*(const Vector2Int& a, float d) {
    // The cast selects the Vector2 operator. Without it, a * d would match this same overload and
    // recurse. (3, 5) * 0.5 gives (1.5, 2.5).
    return Vector2(a) * d;
}
constexpr Vector2 operator*(float d, const Vector2Int& a) {
    return Vector2(a) * d;
}
// Must stay exact to agree with the std::hash below: keys that compare equal have to hash equally.
constexpr bool operator==(const Vector2Int& a, const Vector2Int& b) {
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(const Vector2Int& a, const Vector2Int& b) {
    return !(a == b);
}

inline constexpr Vector2Int Vector2Int::zero{0, 0};
inline constexpr Vector2Int Vector2Int::one{1, 1};
inline constexpr Vector2Int Vector2Int::up{0, 1};
inline constexpr Vector2Int Vector2Int::down{0, -1};
inline constexpr Vector2Int Vector2Int::left{-1, 0};
inline constexpr Vector2Int Vector2Int::right{1, 0};

}  // namespace engine

// Packs x above y in one 64-bit value before hashing, so that swapped coordinates such as (1, 2)
// and (2, 1) give different inputs.
template <>
struct std::hash<engine::Vector2Int> {
    std::size_t operator()(const engine::Vector2Int& v) const noexcept {
        // y passes through unsigned int so that a negative value fills only the low 32 bits; sign
        // extension would otherwise flip the bits of x. (1, 2) packs to 0x100000002.
        return std::hash<long long>()((static_cast<long long>(v.x) << 32) ^
                                      static_cast<unsigned int>(v.y));
    }
};
