#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace engine {

/// Scalar helpers with the names the game code calls. Angles are in degrees unless a name says
/// radians; the trigonometric wrappers take radians.
struct Math {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    /// Smallest positive float (a denormal, 1.401298e-45), not the machine epsilon.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;

    static float Abs(float f) { return std::fabs(f); }
    static int Abs(int value) { return value < 0 ? -value : value; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    /// 0 for an empty list.
    static constexpr float Min(std::initializer_list<float> values) {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values)
            m = v < m ? v : m;
        return m;
    }
    static constexpr int Min(std::initializer_list<int> values) {
        if (values.size() == 0) return 0;
        int m = *values.begin();
        for (int v : values)
            m = v < m ? v : m;
        return m;
    }
    /// 0 for an empty list.
    static constexpr float Max(std::initializer_list<float> values) {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values)
            m = v > m ? v : m;
        return m;
    }
    static constexpr int Max(std::initializer_list<int> values) {
        if (values.size() == 0) return 0;
        int m = *values.begin();
        for (int v : values)
            m = v > m ? v : m;
        return m;
    }
    /// 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float power) { return std::exp(power); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    /// Nearest whole number; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static float Round(float f);
    /// Round() as an int. Out-of-range values saturate at the int limits; NaN gives 0.
    static int RoundToInt(float f);
    /// Saturating like RoundToInt.
    static int FloorToInt(float f);
    /// Saturating like RoundToInt.
    static int CeilToInt(float f);

    static constexpr float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static constexpr int Clamp(int value, int min, int max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    /// t is clamped to 0..1.
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Like Lerp, but goes the short way round when a and b are angles in degrees.
    static float LerpAngle(float a, float b, float t);
    /// Where value lies between a and b, clamped to 0..1; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    /// Steps current towards target by at most maxDelta without overshooting; a negative
    /// maxDelta pushes away.
    static float MoveTowards(float current, float target, float maxDelta);
    /// MoveTowards for angles in degrees, the short way round.
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    /// Critically damped spring towards target. velocity is carried between calls by the
    /// caller; smoothTime is the rough time in seconds to reach the target (at least 0.0001);
    /// maxSpeed caps the speed in units per second; deltaTime is this step in seconds.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    /// SmoothDamp for angles in degrees, the short way round.
    static float SmoothDampAngle(float current, float target, float& currentVelocity,
                                 float smoothTime, float maxSpeed, float deltaTime);
    /// Hermite ease between from and to; t is clamped to 0..1.
    static float SmoothStep(float from, float to, float t);
    /// Shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    /// Wraps t into [0, length]. A length of 0 gives 0.
    static float Repeat(float t, float length);
    /// Bounces t between 0 and length. A length of 0 gives 0.
    static float PingPong(float t, float length);
    /// True when a and b differ by less than a millionth of the larger magnitude (or by less than
    /// a few denormals near zero).
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    /// False for zero and negative values.
    static constexpr bool IsPowerOfTwo(int value) {
        return value > 0 && (value & (value - 1)) == 0;
    }
    /// Smallest power of two >= value; 1 for values below 1. value must not exceed 2^30.
    static int NextPowerOfTwo(int value);
    /// Nearest power of two (ties go up); 1 for values below 1. value must not exceed 2^30.
    static int ClosestPowerOfTwo(int value);

    /// Deterministic 2D gradient noise in [0, 1]; 0.5 at whole-number coordinates and for
    /// non-finite input. Repeats every 256 units.
    static float PerlinNoise(float x, float y);
};

}  // namespace engine
