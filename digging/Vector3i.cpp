/*
 * Defines the constants, direction tables, distances, hashes and indexed access of the integer
 * vectors. The order of the direction tables matters, because IndexOfDirection turns a direction
 * into its position in one of them. Distances build on each other: the float distance is the root
 * of the squared one, which is summed in 32-bit integers.
 */
#include "digging/Vector3i.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace Burrowix {

namespace {
int32_t Trunc(double v) {
    // The cast drops the fraction, so 1.9 gives 1 and -0.5 gives 0, not -1. The truncated value
    // must fit int32_t; for NaN or larger values the cast is undefined.
    return static_cast<int32_t>(v);
}
}  // namespace

Vector3i::Vector3i(float xValue, float yValue, float zValue)
    : x(Trunc(xValue)), y(Trunc(yValue)), z(Trunc(zValue)) {}
Vector3i::Vector3i(double xValue, double yValue, double zValue)
    : x(Trunc(xValue)), y(Trunc(yValue)), z(Trunc(zValue)) {}

// These constants fix the axes: x grows to the right, y upwards and z forward.
const Vector3i Vector3i::zero{0, 0, 0};
const Vector3i Vector3i::one{1, 1, 1};
const Vector3i Vector3i::two{2, 2, 2};
const Vector3i Vector3i::forward{0, 0, 1};
const Vector3i Vector3i::back{0, 0, -1};
const Vector3i Vector3i::up{0, 1, 0};
const Vector3i Vector3i::down{0, -1, 0};
const Vector3i Vector3i::left{-1, 0, 0};
const Vector3i Vector3i::right{1, 0, 0};

const Vector3i Vector3i::forward_right{1, 0, 1};
const Vector3i Vector3i::forward_left{-1, 0, 1};
const Vector3i Vector3i::forward_up{0, 1, 1};
const Vector3i Vector3i::forward_down{0, -1, 1};
const Vector3i Vector3i::back_right{1, 0, -1};
const Vector3i Vector3i::back_left{-1, 0, -1};
const Vector3i Vector3i::back_up{0, 1, -1};
const Vector3i Vector3i::back_down{0, -1, -1};
const Vector3i Vector3i::up_right{1, 1, 0};
const Vector3i Vector3i::up_left{-1, 1, 0};
const Vector3i Vector3i::down_right{1, -1, 0};
const Vector3i Vector3i::down_left{-1, -1, 0};

const Vector3i Vector3i::forward_right_up{1, 1, 1};
const Vector3i Vector3i::forward_right_down{1, -1, 1};
const Vector3i Vector3i::forward_left_up{-1, 1, 1};
const Vector3i Vector3i::forward_left_down{-1, -1, 1};
const Vector3i Vector3i::back_right_up{1, 1, -1};
const Vector3i Vector3i::back_right_down{1, -1, -1};
const Vector3i Vector3i::back_left_up{-1, 1, -1};
const Vector3i Vector3i::back_left_down{-1, -1, -1};

// The tables are spelled out as literals so that they never depend on the order in
// which the named constants above are initialised.
#define V Vector3i
// Opposite faces sit next to each other, so the opposite of face i is i ^ 1: left is 0 and right
// is 1.
#define FACES                                                          \
    V{-1, 0, 0}, V{1, 0, 0}, V{0, 0, -1}, V{0, 0, 1}, V{0, -1, 0}, V { \
        0, 1, 0                                                        \
    }
// The offsets with exactly one zero component, in the order in which the named edge constants are
// declared.
#define EDGES                                                                                 \
    V{1, 0, 1}, V{-1, 0, 1}, V{0, 1, 1}, V{0, -1, 1}, V{1, 0, -1}, V{-1, 0, -1}, V{0, 1, -1}, \
        V{0, -1, -1}, V{1, 1, 0}, V{-1, 1, 0}, V{1, -1, 0}, V {                               \
        -1, -1, 0                                                                             \
    }
// The offsets without a zero component, again in the order of the named constants.
#define CORNERS                                                                                  \
    V{1, 1, 1}, V{1, -1, 1}, V{-1, 1, 1}, V{-1, -1, 1}, V{1, 1, -1}, V{1, -1, -1}, V{-1, 1, -1}, \
        V {                                                                                      \
        -1, -1, -1                                                                               \
    }

const std::array<Vector3i, 6> Vector3i::directions{FACES};
// IndexOfDirection returns positions in this table: faces take 0 to 5, edges 6 to 17 and corners
// 18 to 25. Changing the order changes the meaning of indices already handed out.
const std::array<Vector3i, 26> Vector3i::allDirections{FACES, EDGES, CORNERS};
// The three groups swap places but keep their inner order, so an index from IndexOfDirection does
// not fit here: left is 0 in allDirections and 8 + 12 + 0 = 20 in this table.
const std::array<Vector3i, 26> Vector3i::allDirectionsOrdered{CORNERS, EDGES, FACES};
const std::array<Vector3i, 8> Vector3i::planeDirections{V{-1, 0, 0}, V{1, 0, 0},  V{0, 0, -1},
                                                        V{0, 0, 1},  V{1, 0, 1},  V{-1, 0, 1},
                                                        V{1, 0, -1}, V{-1, 0, -1}};
const std::array<Vector3i, 4> Vector3i::planeDirectionsStraight{V{-1, 0, 0}, V{1, 0, 0},
                                                                V{0, 0, -1}, V{0, 0, 1}};
const std::array<Vector3i, 4> Vector3i::planeDirectionsStraightDown{V{-1, -1, 0}, V{1, -1, 0},
                                                                    V{0, -1, -1}, V{0, -1, 1}};

#undef CORNERS
#undef EDGES
#undef FACES
#undef V

int32_t Vector3i::DistanceSquared(const Vector3i& a, const Vector3i& b) {
    const Vector3i d = b - a;
    // The sum has to fit int32_t. With equal differences on all three axes the limit is 26754,
    // since 3 * 26754² is just below 2^31.
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

int32_t Vector3i::FlatDistanceSquared(const Vector3i& a, const Vector3i& b) {
    const Vector3i d = b - a;
    return d.x * d.x + d.z * d.z;
}

float Vector3i::Distance(const Vector3i& a, const Vector3i& b) {
    return std::sqrt(static_cast<float>(DistanceSquared(a, b)));
}

bool Vector3i::IsInCubeArea(const Vector3i& cubeCenter, int32_t cubeRadius) const {
    const Vector3i d = *this - cubeCenter;
    // Radius 0 accepts just the centre, radius 1 accepts 3 * 3 * 3 = 27 positions, and a negative
    // radius accepts nothing.
    return -cubeRadius <= d.x && d.x <= cubeRadius && -cubeRadius <= d.y && d.y <= cubeRadius &&
           -cubeRadius <= d.z && d.z <= cubeRadius;
}

float Vector3i::MagnitudeSquared() const {
    return static_cast<float>(x * x + y * y + z * z);
}

int32_t Vector3i::GetHashCode() const {
    // y is shifted as unsigned so that its high bits simply drop out. z loses its two lowest bits,
    // so {0, 0, 0} and {0, 0, 3} both hash to 0 and containers rely on equality to tell them
    // apart. {1, 2, 3} gives 1 ^ 8 ^ 0 = 9.
    return x ^ static_cast<int32_t>(static_cast<uint32_t>(y) << 2) ^ (z >> 2);
}

std::string Vector3i::ToString() const {
    return fmt::format("Vector3i({} {} {})", x, y, z);
}

int32_t& Vector3i::operator[](int index) {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            throw std::out_of_range(fmt::format("There is no value at {} index.", index));
    }
}

int32_t Vector3i::operator[](int index) const {
    // The const is cast away only to share the switch and its exception; the element is read and
    // returned by value, so the vector stays unchanged.
    return const_cast<Vector3i&>(*this)[index];
}

int Vector3i::IndexOfDirection(const Vector3i& direction) {
    for (size_t i = 0; i < allDirections.size(); ++i)
        if (allDirections[i] == direction) return static_cast<int>(i);
    // Reached for the zero vector and for a vector with a component outside -1..1; the table holds
    // the other 26 combinations.
    return -1;
}

bool Vector3i::AreNeighbours(const Vector3i& a, const Vector3i& b) {
    const Vector3i d = b - a;
    return std::abs(d.x) <= 1 && std::abs(d.y) <= 1 && std::abs(d.z) <= 1;
}

const Vector2i Vector2i::zero{0, 0};
const Vector2i Vector2i::one{1, 1};

int32_t Vector2i::DistanceSquared(const Vector2i& a, const Vector2i& b) {
    const Vector2i d = b - a;
    return d.x * d.x + d.y * d.y;
}

int32_t Vector2i::GetHashCode() const {
    // Matches the 3D hash with z = 0: {3, 5} gives 3 ^ 20 = 23.
    return x ^ static_cast<int32_t>(static_cast<uint32_t>(y) << 2);
}

std::string Vector2i::ToString() const {
    return fmt::format("Vector2i({} {})", x, y);
}

}  // namespace Burrowix
