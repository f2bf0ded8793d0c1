/*
 * Runs the same checks as MathTest.cpp through the Mathf names, with identical inputs and expected
 * values. Tables cover the functions with clear-cut answers, and loops cover damping and noise,
 * where the interest lies in limits, steady progress and repeatability. Degenerate input, such as
 * an empty list, equal range ends or a paused frame, must still give a usable number. A change of
 * behaviour in Mathf therefore has to be matched here, and in the sister file if Math is to agree.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace engine {
namespace {

struct RoundCase {
    float input;
    int rounded;
    int floored;
    int ceiled;
};

// Floor and ceiling differ from truncation on negatives: -2.6 floors to -3 and its ceiling is -2.
// Halves round to even, so -2.5 gives -2 and -1.5 gives -2 as well.
TEST(MathfTest, WholeNumbersRoundHalvesToEven) {
    const RoundCase cases[] = {
        {0.5f, 0, 0, 1},    {1.5f, 2, 1, 2},     {2.5f, 2, 2, 3},     {3.5f, 4, 3, 4},
        {-0.5f, 0, -1, 0},  {-1.5f, -2, -2, -1}, {-2.5f, -2, -3, -2}, {2.4999f, 2, 2, 3},
        {2.5001f, 3, 2, 3}, {-2.6f, -3, -3, -2}, {7.0f, 7, 7, 7},     {0.0f, 0, 0, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Mathf::RoundToInt(c.input), c.rounded);
        // -0.5 may round to negative zero; this still passes, because -0 compares equal to 0.
        EXPECT_EQ(Mathf::Round(c.input), static_cast<float>(c.rounded));
        EXPECT_EQ(Mathf::FloorToInt(c.input), c.floored);
        EXPECT_EQ(Mathf::CeilToInt(c.input), c.ceiled);
    }
}

// 1e20 and infinity don't fit in an int, so the results stop at INT_MAX or INT_MIN. NaN has no
// nearest limit and becomes 0.
TEST(MathfTest, WholeNumbersSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), INT_MAX);
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathfTest, ApproximatelyScalesWithMagnitude) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    // A purely absolute tolerance couldn't satisfy these rows: a gap of 0.5 is accepted at
    // 1000000, yet 0.00001 is refused at 1.
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.0000005f, true},
        {1.0f, 1.00001f, false},
        {1000000.0f, 1000000.5f, true},  // within a millionth of the magnitude
        {1000000.0f, 1000002.0f, false},
        {0.0f, Mathf::Epsilon * 7.0f, true},
        {0.0f, 1e-30f, false},
        {-1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected);
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected);
    }
}

TEST(MathfTest, AnglesWrapTheShortWayRound) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    // Full turns are removed first: 810 is two turns plus 90.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 720.0f + 90.0f), 90.0f);
    // The short way from 350 to 10 is +20, through 360. Interpolating the raw numbers would give
    // 180, facing the opposite way.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathfTest, RepeatAndPingPong) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3.0f), 1.5f);
    // One length is added to bring -0.5 into the range from 0 to 3.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-0.5f, 3.0f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(4.0f, 3.0f), 2.0f);
    // 7 is one full cycle of 6 plus 1, so it is on the rising side again.
    EXPECT_FLOAT_EQ(Mathf::PingPong(7.0f, 3.0f), 1.0f);
    // A zero length (say, from unset data) must not spread NaN through whatever reads it.
    EXPECT_EQ(Mathf::Repeat(5.0f, 0.0f), 0.0f);
    EXPECT_EQ(Mathf::PingPong(5.0f, 0.0f), 0.0f);
}

TEST(MathfTest, InterpolationClampsAndHandlesDegenerateRanges) {
    // Lerp limits its fraction to 1, while LerpUnclamped carries on past the end: 10 + 1.5 * 10 =
    // 25.
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 1.5f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 1.5f), 25.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    // The curve 3t^2 - 2t^3 gives 0.5 at t = 0.5, so the result is halfway; t = 2 is clamped to 1.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // Only 1 unit remains, less than the step of 3, so the value stops at the target.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // An empty list has no largest element, and 0 is returned for it.
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
    EXPECT_EQ(Mathf::Max({3.0f, 9.0f, -1.0f}), 9.0f);
    EXPECT_EQ(Mathf::Min({3, 9, -1}), -1);
}

TEST(MathfTest, SmoothDampArrivesWithoutOvershoot) {
    float position = 0.0f;
    float velocity = 0.0f;
    float previous = position;
    // Both bounds are checked every frame: the value may neither pass the target nor move
    // backwards. ASSERT ends the test at the first bad frame instead of reporting hundreds.
    for (int frame = 0; frame < 300; ++frame) {
        position = Mathf::SmoothDamp(position, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_LE(position, 10.0f);
        ASSERT_GE(position, previous);
        previous = position;
    }
    EXPECT_NEAR(position, 10.0f, 1e-3f);

    // A speed cap limits each step.
    position = 0.0f;
    velocity = 0.0f;
    for (int frame = 0; frame < 10; ++frame) {
        position = Mathf::SmoothDamp(position, 100.0f, velocity, 0.1f, 5.0f, 0.02f);
    }
    // Without the cap, a smoothing time of 0.1 would carry the value most of the way to 100 in
    // these 0.2 seconds.
    EXPECT_LE(position, 5.0f * 0.02f * 10.0f + 1e-4f);
}

TEST(MathfTest, SmoothDampOnAPausedFrameKeepsAFiniteVelocity) {
    float velocity = 0.0f;
    // The value already sits on its target and no time passes, so both position and velocity must
    // come back unchanged.
    float position = Mathf::SmoothDamp(4.0f, 4.0f, velocity, 0.3f, Mathf::Infinity, 0.0f);
    EXPECT_EQ(position, 4.0f);
    EXPECT_EQ(velocity, 0.0f);
    float angleVelocity = 0.0f;
    // The target -10 is 350 seen one turn lower, so the shortest difference is 0 and the angle
    // must stay at 350.
    EXPECT_FLOAT_EQ(
        Mathf::SmoothDampAngle(350.0f, -10.0f, angleVelocity, 0.3f, Mathf::Infinity, 0.0f), 350.0f);
    EXPECT_TRUE(std::isfinite(angleVelocity));
}

TEST(MathfTest, PowersOfTwo) {
    struct Case {
        int value;
        bool isPower;
        int next;
        int closest;
    };
    // NextPowerOfTwo returns the value itself if it is already a power. For 19 it gives 32, while
    // the closest is 16, at a distance of 3 against 13.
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
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower);
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next);
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest);
    }
}

TEST(MathfTest, PerlinNoiseIsBoundedSmoothAndRepeatable) {
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        float x = -300.0f + static_cast<float>(i) * 0.173f;
        float y = 50.0f - static_cast<float>(i) * 0.091f;
        float n = Mathf::PerlinNoise(x, y);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        // Repeating the call must give the very same float, so the noise can't depend on hidden
        // changing state.
        ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
        // A step of 0.001 may change the result by at most 0.01, which would expose a jump at a
        // cell border.
        EXPECT_NEAR(n, Mathf::PerlinNoise(x + 0.001f, y), 0.01f);
        lowest = Mathf::Min(lowest, n);
        highest = Mathf::Max(highest, n);
    }
    // A constant 0.5 would pass every check in the loop, so the samples must also spread towards
    // both ends.
    EXPECT_LT(lowest, 0.25f);  // it actually varies
    EXPECT_GT(highest, 0.75f);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3.0f, -7.0f), 0.5f);
    // 257.25 is 1.25 plus 256, and y moves by 512, so both points fall at the same place in the
    // repeating pattern.
    EXPECT_EQ(Mathf::PerlinNoise(1.25f, 2.75f), Mathf::PerlinNoise(257.25f, 2.75f - 512.0f));
    // A NaN coordinate gives the neutral middle value instead of spreading NaN to the caller.
    EXPECT_EQ(Mathf::PerlinNoise(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.5f);
    float huge = Mathf::PerlinNoise(3e30f, -3e30f);
    EXPECT_GE(huge, 0.0f);
    EXPECT_LE(huge, 1.0f);
}

}  // namespace
}  // namespace engine
