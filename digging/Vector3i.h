/*
 * Provides integer 3D and 2D coordinates, and comparers that let them serve as keys of unordered
 * containers. Arithmetic works component by component and returns new values; a float factor moves
 * the result to the engine's float vector. Going from floats to integers loses the fractions,
 * while the way back is implicit. One-argument distance methods forward to the static two-argument
 * forms, and the comparers forward to GetHashCode and ==, so each result has a single definition.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/math/Vector3.h"

namespace Burrowix {

/// Integer 3D coordinates: chunk positions and voxel positions.
struct Vector3i {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    constexpr Vector3i() = default;
    constexpr Vector3i(int32_t xValue, int32_t yValue, int32_t zValue)
        : x(xValue), y(yValue), z(zValue) {}
    /// Each component truncated toward zero.
    Vector3i(float xValue, float yValue, float zValue);
    // Without this overload, three double arguments would be ambiguous between the int32_t and
    // float constructors. Mixing int and float arguments is still ambiguous, so bring them to one
    // type first.
    Vector3i(double xValue, double yValue, double zValue);
    // Explicit because fractions are lost: {1.7, -0.3, 2.0} becomes {1, 0, 2}.
    explicit Vector3i(const engine::Vector3& v) : Vector3i(v.x, v.y, v.z) {}

    // The type is still incomplete inside its own body, so these can only be declared here and get
    // their values in the source file.
    static const Vector3i zero, one, two, forward, back, up, down, left, right;
    static const Vector3i forward_right, forward_left, forward_up, forward_down, back_right,
        back_left, back_up, back_down, up_right, up_left, down_right, down_left;
    static const Vector3i forward_right_up, forward_right_down, forward_left_up, forward_left_down,
        back_right_up, back_right_down, back_left_up, back_left_down;

    /// left, right, back, forward, down, up.
    static const std::array<Vector3i, 6> directions;
    /// The 6 faces, then the 12 edges, then the 8 corners.
    static const std::array<Vector3i, 26> allDirections;
    /// The 8 corners, then the 12 edges, then the 6 faces.
    static const std::array<Vector3i, 26> allDirectionsOrdered;
    // The eight neighbours with y = 0. The first four equal planeDirectionsStraight, and the
    // diagonals follow.
    static const std::array<Vector3i, 8> planeDirections;
    static const std::array<Vector3i, 4> planeDirectionsStraight;
    // planeDirectionsStraight with y = -1 in the same order, so an index means the same side in
    // both tables.
    static const std::array<Vector3i, 4> planeDirectionsStraightDown;

    static int32_t DistanceSquared(const Vector3i& a, const Vector3i& b);
    int32_t DistanceSquared(const Vector3i& v) const { return DistanceSquared(*this, v); }
    /// Ignores y.
    static int32_t FlatDistanceSquared(const Vector3i& a, const Vector3i& b);
    int32_t FlatDistanceSquared(const Vector3i& v) const { return FlatDistanceSquared(*this, v); }
    static float Distance(const Vector3i& a, const Vector3i& b);
    float Distance(const Vector3i& v) const { return Distance(*this, v); }
    /// Within cubeRadius of cubeCenter on every axis, bounds included.
    bool IsInCubeArea(const Vector3i& cubeCenter, int32_t cubeRadius) const;
    // Summed in int32_t and converted afterwards, so the float result does not widen the range of
    // the components.
    float MagnitudeSquared() const;
    // Equal vectors give equal hashes, but different vectors may share one.
    int32_t GetHashCode() const;
    bool Equals(const Vector3i& v) const { return *this == v; }
    /// "Vector3i(x y z)".
    std::string ToString() const;

    /// 0 → x, 1 → y, 2 → z; any other index throws std::out_of_range.
    int32_t& operator[](int index);
    int32_t operator[](int index) const;

    /// Index in allDirections, -1 when absent.
    static int IndexOfDirection(const Vector3i& direction);
    /// Every component of the difference is -1, 0 or 1 (equal vectors included).
    static bool AreNeighbours(const Vector3i& a, const Vector3i& b);
    /// b - a.
    static Vector3i GetNeighbourDirection(const Vector3i& a, const Vector3i& b) { return b - a; }

    // Implicit, so integer coordinates can be passed where the engine wants a float vector.
    // Components up to 2^24 in magnitude convert exactly; larger ones may be rounded.
    operator engine::Vector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    friend constexpr bool operator==(const Vector3i&, const Vector3i&) = default;
    friend constexpr Vector3i operator+(const Vector3i& a, const Vector3i& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3i operator-(const Vector3i& a, const Vector3i& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3i operator-(const Vector3i& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3i operator*(const Vector3i& a, int32_t k) {
        return {a.x * k, a.y * k, a.z * k};
    }
    friend constexpr Vector3i operator*(int32_t k, const Vector3i& a) { return a * k; }
    /// Truncates toward zero.
    friend constexpr Vector3i operator/(const Vector3i& a, int32_t k) {
        // k must not be 0. Because of the truncation, -15 / 16 and 15 / 16 both give 0, so
        // quotient 0 covers cells on both sides of the origin.
        return {a.x / k, a.y / k, a.z / k};
    }
    // The type of the factor picks the result: {1, 2, 3} * 0.5f keeps the fractions as {0.5, 1,
    // 1.5}, while an int32_t factor stays with integers.
    friend engine::Vector3 operator*(const Vector3i& a, float f) {
        return {static_cast<float>(a.x) * f, static_cast<float>(a.y) * f,
                static_cast<float>(a.z) * f};
    }
    friend engine::Vector3 operator*(float f, const Vector3i& a) { return a * f; }
    // These hold only when the relation holds on all three axes, so they are no ordering.
    friend constexpr bool operator<(const Vector3i& a, const Vector3i& b) {
        // Two vectors can be unrelated: for {0, 5, 0} and {1, 1, 1} both < and >= are false. So
        // !(a < b) does not imply a >= b, and the operator cannot order the keys of a std::map.
        return a.x < b.x && a.y < b.y && a.z < b.z;
    }
    friend constexpr bool operator>(const Vector3i& a, const Vector3i& b) {
        return a.x > b.x && a.y > b.y && a.z > b.z;
    }
    friend constexpr bool operator<=(const Vector3i& a, const Vector3i& b) {
        // This is weaker than "less or equal as a whole": {0, 0, 0} <= {0, 1, 0} holds although
        // the two are neither < nor ==.
        return a.x <= b.x && a.y <= b.y && a.z <= b.z;
    }
    friend constexpr bool operator>=(const Vector3i& a, const Vector3i& b) {
        return a.x >= b.x && a.y >= b.y && a.z >= b.z;
    }
};
// Stops the build when a new field, a virtual method or padding changes the layout of three packed
// int32_t.
static_assert(sizeof(Vector3i) == 12);

/// Integer 2D coordinates: chunk columns of the hole map.
struct Vector2i {
    // In terrain use, y is the second axis of the ground plane and not a height:
    // VoxelChunk::FeedAlphamaps fills it from world z.
    int32_t x = 0;
    int32_t y = 0;

    constexpr Vector2i() = default;
    constexpr Vector2i(int32_t xValue, int32_t yValue) : x(xValue), y(yValue) {}

    static const Vector2i zero, one;

    // The squares are summed in int32_t; with equal differences on both axes the limit is 32767.
    static int32_t DistanceSquared(const Vector2i& a, const Vector2i& b);
    int32_t DistanceSquared(const Vector2i& v) const { return DistanceSquared(*this, v); }
    int32_t GetHashCode() const;
    bool Equals(const Vector2i& v) const { return *this == v; }
    /// "Vector2i(x y)".
    std::string ToString() const;

    friend constexpr bool operator==(const Vector2i&, const Vector2i&) = default;
    friend constexpr Vector2i operator+(const Vector2i& a, const Vector2i& b) {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr Vector2i operator-(const Vector2i& a, const Vector2i& b) {
        return {a.x - b.x, a.y - b.y};
    }
    friend constexpr Vector2i operator-(const Vector2i& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2i operator*(const Vector2i& a, int32_t k) { return {a.x * k, a.y * k}; }
    friend constexpr Vector2i operator*(int32_t k, const Vector2i& a) { return a * k; }
    // Truncates toward zero like the 3D version, with the same need for a non-zero k.
    friend constexpr Vector2i operator/(const Vector2i& a, int32_t k) { return {a.x / k, a.y / k}; }
};

/// Hash and equality for containers keyed by Vector3i (cheap shifts, no boxing).
struct Vector3iComparer {
    size_t operator()(const Vector3i& v) const {
        // Going through uint32_t prevents sign extension: with a 64-bit size_t, hash -1 becomes
        // 4294967295 instead of setting the upper half as well.
        return static_cast<size_t>(static_cast<uint32_t>(GetHashCode(v)));
    }
    bool operator()(const Vector3i& a, const Vector3i& b) const { return Equals(a, b); }
    static int32_t GetHashCode(const Vector3i& v) { return v.GetHashCode(); }
    static bool Equals(const Vector3i& a, const Vector3i& b) { return a == b; }
};

// One type fills both the hash and the equality parameter of TerrainCutter20193::holesPerChunk;
// the number of arguments selects the call operator.
struct Vector2iComparer {
    size_t operator()(const Vector2i& v) const {
        return static_cast<size_t>(static_cast<uint32_t>(GetHashCode(v)));
    }
    bool operator()(const Vector2i& a, const Vector2i& b) const { return Equals(a, b); }
    static int32_t GetHashCode(const Vector2i& v) { return v.GetHashCode(); }
    static bool Equals(const Vector2i& a, const Vector2i& b) { return a == b; }
};

}  // namespace Burrowix
