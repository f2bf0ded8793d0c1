/*
 * Implements rounding, angle and smoothing steps, wrapping, powers of two and gradient noise.
 * Conversions to int work in double and share one saturating helper. The angle functions use
 * DeltaAngle, itself built on Repeat, to find the short way round and then work as on plain
 * numbers. No state is kept here between calls: SmoothDamp carries its velocity in the caller's
 * variable, and the noise depends only on its coordinates and a constant table.
 */
#include "engine/math/Math.h"

#include <cassert>
#include <climits>

namespace engine {

namespace {

// Casting a double outside the int range is undefined, so the limits are compared first. Both are
// exact in double, whereas INT_MAX as a float would round up to 2^31.
int SaturatingToInt(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(whole);
}

double RoundHalfToEven(double f) {
    double r = std::round(f);  // halves away from zero
    // Halving turns a tie into a quarter, which rounds without doubt: 2.5 gives 2 * round(1.25) =
    // 2 and 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(f - std::trunc(f)) == 0.5) r = 2.0 * std::round(f / 2.0);
    return r;
}

}  // namespace

float Math::Round(float f) {
    return static_cast<float>(RoundHalfToEven(f));
}

int Math::RoundToInt(float f) {
    return SaturatingToInt(RoundHalfToEven(f));
}

int Math::FloorToInt(float f) {
    return SaturatingToInt(std::floor(static_cast<double>(f)));
}

int Math::CeilToInt(float f) {
    return SaturatingToInt(std::ceil(static_cast<double>(f)));
}

float Math::LerpAngle(float a, float b, float t) {
    // The result is not wrapped: from 350 to 10 at 0.5 it is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Math::MoveTowards(float current, float target, float maxDelta) {
    // A negative maxDelta never passes this test, so the step below then leads away from target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Math::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Arrival returns target as the caller gave it: from 359 to 1 with maxDelta 5 the result is 1.
    // With maxDelta exactly 2 the step goes through MoveTowards and gives 361.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Math::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                       float maxSpeed, float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) and stays within 0..1 for x >= 0, so a long frame settles the spring
    // instead of making it diverge.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    // Speed is capped by shortening the gap the spring sees: maxSpeed 10 and smoothTime 0.5 allow
    // 5 units. The target is moved to match, so originalTo keeps the real one for the overshoot
    // test.
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot. Arriving stops the spring; dividing the (zero) remainder by deltaTime
    // instead would turn a paused frame into a NaN velocity.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        currentVelocity = 0.0f;
    }
    return output;
}

float Math::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Math::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Math::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 Repeat gives 340, which becomes -20. Exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Math::Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    // The floor wraps negative values upwards, so -1 with length 3 gives 2. The clamp catches
    // rounding that lands just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Math::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // With length 3, t = 4 gives 3 - 1 = 2 and t = 5 gives 1.
    return length - std::fabs(t - length);
}

int Math::NextPowerOfTwo(int value) {
    assert(value <= (1 << 30) && "no int power of two above 2^30");
    int power = 1;
    // The second condition stops the shift before it overflows int when asserts are compiled out.
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

int Math::ClosestPowerOfTwo(int value) {
    int next = NextPowerOfTwo(value);
    int previous = next >> 1;
    // For 5, previous 4 is nearer than next 8; 6 is a tie and gives 8. When next is 1, previous is
    // 0, which is no power of two.
    if (previous > 0 && value - previous < next - value) return previous;
    return next;
}

namespace {

// A fixed shuffle of 0..255 keeps the noise identical on every machine and every run.
constexpr std::uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

// The masks keep both lookups inside the table and let xi + 1 = 256 wrap to 0, so the noise joins
// up where it repeats.
int Hash(int xi, int yi) {
    return kPermutation[(kPermutation[xi & 255] + yi) & 255];
}

// Eight unit gradients; with unit gradients the raw 2D noise stays within +-sqrt(1/2).
double Gradient(int hash, double dx, double dy) {
    constexpr double kDiagonal = 0.70710678118654752;
    // The low three bits of the hash choose a direction, and the result is its dot product with
    // the offset from the corner.
    switch (hash & 7) {
        case 0:
            return dx;
        case 1:
            return -dx;
        case 2:
            return dy;
        case 3:
            return -dy;
        case 4:
            return (dx + dy) * kDiagonal;
        case 5:
            return (-dx + dy) * kDiagonal;
        case 6:
            return (dx - dy) * kDiagonal;
        default:
            return (-dx - dy) * kDiagonal;
    }
}

// The first and second derivatives are zero at 0 and 1, so neighbouring cells join without a
// visible crease.
double Fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// Lattice cell (mod 256) and the offset inside it, safe for any finite float.
void Cell(float f, int& cell, double& offset) {
    double whole = std::floor(static_cast<double>(f));
    offset = static_cast<double>(f) - whole;
    // Removing multiples of 256 while still in double keeps the cast within int range for huge
    // coordinates; a whole of -1 gives 255.
    cell = static_cast<int>(whole - 256.0 * std::floor(whole / 256.0)) & 255;
}

}  // namespace

float Math::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    int xi = 0;
    int yi = 0;
    double dx = 0.0;
    double dy = 0.0;
    Cell(x, xi, dx);
    Cell(y, yi, dy);
    double u = Fade(dx);
    double v = Fade(dy);
    // Offsets are measured from each corner, hence the - 1.0 terms. At whole coordinates dx, dy, u
    // and v are all 0, so only n00 counts; it is 0 and the result is 0.5.
    double n00 = Gradient(Hash(xi, yi), dx, dy);
    double n10 = Gradient(Hash(xi + 1, yi), dx - 1.0, dy);
    double n01 = Gradient(Hash(xi, yi + 1), dx, dy - 1.0);
    double n11 = Gradient(Hash(xi + 1, yi + 1), dx - 1.0, dy - 1.0);
    double nx0 = n00 + u * (n10 - n00);
    double nx1 = n01 + u * (n11 - n01);
    double n = nx0 + v * (nx1 - nx0);
    double scaled = n * 1.41421356237309505;  // to -1..1
    return Clamp01(static_cast<float>(0.5 + 0.5 * scaled));
}

}  // namespace engine
