/*
 * Holds the scalar helpers in Math to exact rules: rounding, tolerant comparison, angles,
 * interpolation, damping, powers of two and noise. Most tests are tables or single calls, while
 * the damping and noise tests loop to check properties that must hold over many steps. Edge input
 * recurs throughout, such as NaN, infinity, zero lengths and zero time steps, and must give a
 * defined, finite result. SmoothDamp is the one helper here that needs state from its caller, a
 * velocity carried from call to call.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// One input with the results expected from the rounding, floor and ceiling functions; rounded
// serves both the int and the float version.
struct RoundCase {
    float input;
    int rounded;
    int floored;
    int ceiled;
};

// Exact halves go to the even neighbour, so 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2 again. The
// rows at 2.4999 and 2.5001 show that only true ties follow this rule.
TEST(MathTest, WholeNumbersRoundHalvesToEven) {
    const RoundCase cases[] = {
        {0.5f, 0, 0, 1},    {1.5f, 2, 1, 2},     {2.5f, 2, 2, 3},     {3.5f, 4, 3, 4},
        {-0.5f, 0, -1, 0},  {-1.5f, -2, -2, -1}, {-2.5f, -2, -3, -2}, {2.4999f, 2, 2, 3},
        {2.5001f, 3, 2, 3}, {-2.6f, -3, -3, -2}, {7.0f, 7, 7, 7},     {0.0f, 0, 0, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Math::RoundToInt(c.input), c.rounded);
        EXPECT_EQ(Math::Round(c.input), static_cast<float>(c.rounded));
        EXPECT_EQ(Math::FloorToInt(c.input), c.floored);
        EXPECT_EQ(Math::CeilToInt(c.input), c.ceiled);
    }
}

// Casting a float outside the int range is undefined in C++, so the helpers must settle on a
// limit, or 0 for NaN, before converting.
TEST(MathTest, WholeNumbersSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Math::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Math::FloorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Math::CeilToInt(Math::Infinity), INT_MAX);
    EXPECT_EQ(Math::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathTest, ApproximatelyScalesWithMagnitude) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    // The tolerance grows with the larger value: at 1000000 it is about 1, so a gap of 0.5 passes
    // and a gap of 2 fails. Near zero a small absolute tolerance based on Epsilon takes over.
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.0000005f, true},
        {1.0f, 1.00001f, false},
        {1000000.0f, 1000000.5f, true},  // within a millionth of the magnitude
        {1000000.0f, 1000002.0f, false},
        {0.0f, Math::Epsilon * 7.0f, true},
        {0.0f, 1e-30f, false},
        {-1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Math::Approximately(c.a, c.b), c.expected);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(Math::Approximately(c.b, c.a), c.expected);
    }
}

TEST(MathTest, AnglesWrapTheShortWayRound) {
    EXPECT_FLOAT_EQ(Math::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(10.0f, 350.0f), -20.0f);
    // A half turn could go either way; the result is +180, not -180.
    EXPECT_FLOAT_EQ(Math::DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(0.0f, 720.0f + 90.0f), 90.0f);
    // LerpAngle does not wrap its result: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_FLOAT_EQ(Math::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // When the step covers the whole gap, the target is returned as given, so this is 10 and not
    // 370.
    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathTest, RepeatAndPingPong) {
    EXPECT_FLOAT_EQ(Math::Repeat(7.5f, 3.0f), 1.5f);
    // Negative input wraps upwards into the range, where fmod would return -0.5.
    EXPECT_FLOAT_EQ(Math::Repeat(-0.5f, 3.0f), 2.5f);
    // PingPong rises to the length and falls back, so with length 3 it repeats every 6: 4 is one
    // past the peak and gives 2, and 7 is one into the next rise.
    EXPECT_FLOAT_EQ(Math::PingPong(4.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(Math::PingPong(7.0f, 3.0f), 1.0f);
    // A zero length (say, from unset data) must not spread NaN through whatever reads it.
    EXPECT_EQ(Math::Repeat(5.0f, 0.0f), 0.0f);
    EXPECT_EQ(Math::PingPong(5.0f, 0.0f), 0.0f);
}

TEST(MathTest, InterpolationClampsAndHandlesDegenerateRanges) {
    EXPECT_FLOAT_EQ(Math::Lerp(10.0f, 20.0f, 1.5f), 20.0f);
    EXPECT_FLOAT_EQ(Math::LerpUnclamped(10.0f, 20.0f, 1.5f), 25.0f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    // Equal ends would divide zero by zero; 0 is the agreed answer.
    EXPECT_EQ(Math::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(Math::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(Math::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    // Zero counts as positive, so Sign never yields 0 here.
    EXPECT_EQ(Math::Sign(0.0f), 1.0f);
    EXPECT_EQ(Math::Max(std::initializer_list<float>{}), 0.0f);
    EXPECT_EQ(Math::Max({3.0f, 9.0f, -1.0f}), 9.0f);
    EXPECT_EQ(Math::Min({3, 9, -1}), -1);
}

// Velocity is passed by reference and must be kept between calls. 300 frames of 0.02 make 6
// seconds, or 20 smoothing times, ample to settle within 0.001.
TEST(MathTest, SmoothDampArrivesWithoutOvershoot) {
    float position = 0.0f;
    float velocity = 0.0f;
    float previous = position;
    for (int frame = 0; frame < 300; ++frame) {
        position = Math::SmoothDamp(position, 10.0f, velocity, 0.3f, Math::Infinity, 0.02f);
        ASSERT_LE(position, 10.0f);
        ASSERT_GE(position, previous);
        previous = position;
    }
    EXPECT_NEAR(position, 10.0f, 1e-3f);

    // A speed cap limits each step.
    position = 0.0f;
    // Velocity left over from the first run would carry into this one, so it is cleared along with
    // the position.
    velocity = 0.0f;
    for (int frame = 0; frame < 10; ++frame) {
        position = Math::SmoothDamp(position, 100.0f, velocity, 0.1f, 5.0f, 0.02f);
    }
    // Ten steps at speed 5 cover at most 5 * 0.02 * 10 = 1 unit; the extra 1e-4 absorbs float
    // rounding.
    EXPECT_LE(position, 5.0f * 0.02f * 10.0f + 1e-4f);
}

// With a time step of 0, deriving velocity as distance over time would give 0 / 0. In the angle
// case 350 and -10 are the same direction, so there is nothing to travel either.
TEST(MathTest, SmoothDampOnAPausedFrameKeepsAFiniteVelocity) {
    float velocity = 0.0f;
    float position = Math::SmoothDamp(4.0f, 4.0f, velocity, 0.3f, Math::Infinity, 0.0f);
    EXPECT_EQ(position, 4.0f);
    EXPECT_EQ(velocity, 0.0f);
    float angleVelocity = 0.0f;
    EXPECT_FLOAT_EQ(
        Math::SmoothDampAngle(350.0f, -10.0f, angleVelocity, 0.3f, Math::Infinity, 0.0f), 350.0f);
    EXPECT_TRUE(std::isfinite(angleVelocity));
}

TEST(MathTest, PowersOfTwo) {
    struct Case {
        int value;
        bool isPower;
        int next;
        int closest;
    };
    // Zero and negatives map to 1. Ties go up: 6 is 2 away from both 4 and 8 and gives 8, while 5
    // is nearer to 4. The last row is the largest power of two an int can hold.
    const Case cases[] = {
        {-4, false, 1, 1},
        {0, false, 1, 1},
        {1, true, 1, 1},
        {2, true, 2, 2},
        {3, false, 4, 4},
        {5, false, 8, 4},
        {6, false, 8, 8},
        {7, false, 8, 8},
        {19, false, 32, 16},
        {1024, true, 1024, 1024},
        {1 << 30, true, 1 << 30, 1 << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Math::IsPowerOfTwo(c.value), c.isPower);
        EXPECT_EQ(Math::NextPowerOfTwo(c.value), c.next);
        EXPECT_EQ(Math::ClosestPowerOfTwo(c.value), c.closest);
    }
}

TEST(MathTest, PerlinNoiseIsBoundedSmoothAndRepeatable) {
    // Each starts at the opposite end of the range, so the first sample replaces both.
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        // The path runs x from -300 to about 392 and y from 50 to about -314, crossing zero on
        // both axes at varied fractions.
        float x = -300.0f + static_cast<float>(i) * 0.173f;
        float y = 50.0f - static_cast<float>(i) * 0.091f;
        float n = Math::PerlinNoise(x, y);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        ASSERT_EQ(n, Math::PerlinNoise(x, y));
        EXPECT_NEAR(n, Math::PerlinNoise(x + 0.001f, y), 0.01f);
        lowest = Math::Min(lowest, n);
        highest = Math::Max(highest, n);
    }
    EXPECT_LT(lowest, 0.25f);  // it actually varies
    EXPECT_GT(highest, 0.75f);
    // Whole-number coordinates land on lattice points, where gradient noise is zero and maps to
    // the middle, 0.5.
    EXPECT_FLOAT_EQ(Math::PerlinNoise(3.0f, -7.0f), 0.5f);
    // The pattern repeats every 256 units: x is shifted by one period and y by two. Quarters are
    // exact in float, so the two results can be compared for equality.
    EXPECT_EQ(Math::PerlinNoise(1.25f, 2.75f), Math::PerlinNoise(257.25f, 2.75f - 512.0f));
    EXPECT_EQ(Math::PerlinNoise(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.5f);
    // These coordinates are far beyond the int range, so finding the lattice cell must not rely on
    // a plain cast.
    float huge = Math::PerlinNoise(3e30f, -3e30f);
    EXPECT_GE(huge, 0.0f);
    EXPECT_LE(huge, 1.0f);
}

}  // namespace
}  // namespace engine
