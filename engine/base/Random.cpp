/*
 * Draws all random values from one shared Mersenne Twister, so a draw anywhere shifts the sequence
 * for later callers. Whole numbers and value() go through Below; the float range, the shapes and
 * the rotation build on value(). Rejection loops make the number of raw draws per call vary.
 */
#include "engine/base/Random.h"

#include <cmath>
#include <random>

namespace engine {
namespace {

constexpr uint32_t kStartSeed = 0x5EED1234u;

std::mt19937& Generator() {
    static std::mt19937 gen(kStartSeed);
    return gen;
}

// Unbiased draw from [0, bound) by rejection; the standard distributions are not
// specified bit-for-bit, and saves and tests depend on repeatable sequences.
uint32_t Below(uint32_t bound) {
    if (bound == 0) return 0;
    // For bound 10 this is 6: dropping the raw draws 0 to 5 leaves 4294967290 values, a multiple
    // of 10, so each remainder is equally likely.
    const uint32_t threshold = (0u - bound) % bound;  // 2^32 mod bound
    for (;;) {
        const uint32_t r = Generator()();
        if (r >= threshold) return r % bound;
    }
}

}  // namespace

void Random::InitState(uint32_t seed) {
    Generator().seed(seed);
}

void Random::Reset() {
    Generator().seed(kStartSeed);
}

uint32_t Random::Next() {
    return Generator()();
}

int Random::Range(int a, int b) {
    // Equal bounds return without a draw, leaving the sequence where it was.
    if (a == b) return a;
    if (b < a) {
        // Range(5, 2) gives span 3 and returns 3, 4 or 5. Subtracting in 64 bits can't overflow,
        // even across the full int range.
        const auto span = static_cast<uint32_t>(static_cast<int64_t>(a) - b);
        return static_cast<int>(static_cast<int64_t>(b) + 1 + Below(span));
    }
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(static_cast<int64_t>(a) + Below(span));
}

float Random::value() {
    // 24 bits give every float step of [0, 1] including both ends.
    const uint32_t r = Below((1u << 24) + 1);
    return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float Random::Range(float a, float b) {
    const float t = value();
    float v = a + (b - a) * t;
    // Keep rounding from stepping outside the bounds.
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        const float m = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Points very near the centre are drawn again, since dividing by a length of 0 gives no
        // direction.
        if (m > 1e-4f) return Vector3(p.x / m, p.y / m, p.z / m);
    }
}

Quaternion Random::rotation() {
    return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

}  // namespace engine
