/*
 * Fixes the behaviour callers rely on in the float and integer vector types: comparison tolerance,
 * angle units and signs, clamping, and results for zero-length or opposite input. The checks use
 * small numbers that can be verified by hand, with exact equality operators where those are the
 * subject and Near where rounding is expected. SmoothDamp is the one operation run over many
 * frames, because its velocity argument carries state from call to call.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/tests/NearlyEqual.h"

namespace engine {
namespace {

TEST(VectorTest, EqualityToleratesRoundingOnly) {
    // A difference of about 1e-6 counts as equal and one of 1e-4 does not. Integer vectors differ
    // as soon as one component does.
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1.000001f, 2, 3));
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1.0001f, 2, 3));
    EXPECT_EQ(Vector2(1, 2), Vector2(1, 2.000001f));
    EXPECT_NE(Vector4(0, 0, 0, 1), Vector4(0, 0, 0, 1.0001f));
    EXPECT_NE(Vector3Int(1, 2, 3), Vector3Int(1, 2, 4));
}

TEST(VectorTest, NormalizingATinyVectorGivesZero) {
    // A length of 1e-6 is too short to give a reliable direction, so the result is zero rather
    // than a unit vector made of rounding noise.
    EXPECT_EQ(Vector3(0, 0, 1e-6f).normalized(), Vector3::zero);
    EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero);
    EXPECT_TRUE(Near(Vector3(3, 0, 4).normalized(), {0.6f, 0, 0.8f}, 1e-6f));
    Vector3 v{0, 5, 0};
    v.Normalize();
    EXPECT_EQ(v, Vector3::up);
}

TEST(VectorTest, AnglesAreInDegreesAndSignedAboutTheAxis) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::right), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::back), 180.0f);
    // A zero vector has no direction, and the angle to it is reported as 0 instead of NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::right), 0.0f);
    // The true angle is 1e-4 radians, or 0.0057 degrees. Its cosine rounds to 1 in float, so an
    // arc cosine computed in float would return 0 and miss the tolerance.
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 1e-4f, 0)), 0.0057f, 1e-3f);
    // The sign agrees with AngleAxis: +90 about up turns forward to right.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::right, Vector3::forward, Vector3::up), -90.0f);
    // In two dimensions counterclockwise is positive, so right to up is +90.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right, Vector2(-1, 0)), 180.0f);
}

TEST(VectorTest, ProjectionsAndReflection) {
    // The length of the vector projected onto must cancel out: 3 * 10 / 100 * 10 = 3.
    EXPECT_TRUE(Near(Vector3::Project({2, 3, 4}, {0, 10, 0}), {0, 3, 0}));
    EXPECT_EQ(Vector3::Project({2, 3, 4}, Vector3::zero), Vector3::zero);
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({2, 3, 4}, Vector3::up), {2, 0, 4}));
    // v - 2 * dot(v, n) * n with a dot product of -1 gives (1, -1 + 2, 0).
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward));
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
}

TEST(VectorTest, LengthLimitedMoves) {
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 10}, 2), {0, 0, 2}));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 0, 1}, 2), Vector3(0, 0, 1));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, {10, 0, 0}, 3), {3, 0, 0}));
    // Only 1 unit is left and the step allows 3, so the move lands exactly on the target. Exact
    // arrival lets callers test for it with ==.
    EXPECT_EQ(Vector3::MoveTowards({9, 0, 0}, {10, 0, 0}, 3), Vector3(10, 0, 0));
    EXPECT_EQ(Vector2::MoveTowards({9, 0}, {10, 0}, 3), Vector2(10, 0));
    // A factor of 2 is clamped to 1 here, while LerpUnclamped runs on to twice the distance.
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 2), {10, 20, 30}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, 2), {20, 40, 60}));
}

TEST(VectorTest, SlerpTurnsDirectionAndBlendsLength) {
    // The lengths are 1 and 3, so halfway the length is 2 while the direction has turned 45 of the
    // 90 degrees. A y of zero shows that the turn stays in the plane of both vectors.
    Vector3 half = Vector3::Slerp(Vector3::forward, Vector3::right * 3.0f, 0.5f);
    EXPECT_NEAR(half.magnitude(), 2.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(half, Vector3::forward), 45.0f, 1e-3f);
    EXPECT_NEAR(half.y, 0.0f, 1e-6f);
    // Opposite vectors still turn through some perpendicular instead of collapsing to zero.
    Vector3 across = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
    EXPECT_NEAR(across.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(across, Vector3::forward), 0.0f, 1e-5f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::up, Vector3::right, 7.0f), Vector3::right));
}

TEST(VectorTest, RotateTowardsStepsAngleAndLength) {
    // The angle step is in radians, unlike the degrees Angle returns. The length moves separately,
    // from 1 towards 2 by at most 0.25.
    Vector3 step = Vector3::RotateTowards(Vector3::forward, Vector3::right * 2.0f,
                                          30.0f * Math::Deg2Rad, 0.25f);
    EXPECT_NEAR(Vector3::Angle(step, Vector3::forward), 30.0f, 1e-3f);
    EXPECT_NEAR(step.magnitude(), 1.25f, 1e-5f);
    EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::forward, Vector3::right, 10.0f, 0.0f),
                     Vector3::right));
    // Turning away stops at pointing straight away.
    Vector3 away = Vector3::RotateTowards(Vector3::forward, Vector3::right, -10.0f, 0.0f);
    EXPECT_TRUE(Near(away, Vector3::left));
}

TEST(VectorTest, SmoothDampReachesTargetWithoutOvershoot) {
    Vector3 position{0, 0, 0};
    Vector3 velocity;
    Vector3 target{3, -4, 0};
    // 300 frames of 0.02 make 6 seconds, or 30 smoothing times, which is ample to settle.
    for (int frame = 0; frame < 300; ++frame) {
        position = Vector3::SmoothDamp(position, target, velocity, 0.2f, Math::Infinity, 0.02f);
        // The target lies 5 units from the start (3, 4, 5), so being farther away than that would
        // mean overshoot. ASSERT stops at the first bad frame instead of reporting hundreds.
        ASSERT_LE(Vector3::Distance(Vector3::zero, position), 5.0f + 1e-5f);
    }
    EXPECT_TRUE(Near(position, target, 1e-3f));
    Vector3 pausedVelocity;
    // A paused game passes a delta time of 0. Position and velocity must come through unchanged,
    // with no division by that zero.
    EXPECT_EQ(Vector3::SmoothDamp(target, target, pausedVelocity, 0.2f, Math::Infinity, 0.0f),
              target);
    EXPECT_EQ(pausedVelocity, Vector3::zero);
}

TEST(VectorTest, ConversionsBetweenSizes) {
    // These initializations compile only while the conversions stay implicit. Growing fills with
    // zeros and shrinking drops the last component.
    Vector3 fromTwo = Vector2(1, 2);
    EXPECT_EQ(fromTwo, Vector3(1, 2, 0));
    Vector2 fromThree = Vector3(1, 2, 3);
    EXPECT_EQ(fromThree, Vector2(1, 2));
    // w becomes 0, not 1, so a matrix applied to the result treats it as a direction and adds no
    // translation.
    Vector4 homogeneous = Vector3(1, 2, 3);
    EXPECT_EQ(homogeneous, Vector4(1, 2, 3, 0));
    EXPECT_EQ(Vector3::FromGlm(Vector3(4, 5, 6).ToGlm()), Vector3(4, 5, 6));
}

TEST(VectorTest, IntegerVectors) {
    EXPECT_EQ(Vector3Int::FloorToInt({-0.5f, 1.5f, 2.0f}), Vector3Int(-1, 1, 2));
    EXPECT_EQ(Vector3Int::CeilToInt({-0.5f, 1.5f, 2.0f}), Vector3Int(0, 2, 2));
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    EXPECT_EQ(Vector3Int::RoundToInt({2.5f, 3.5f, -2.5f}), Vector3Int(2, 4, -2));
    EXPECT_EQ(Vector3Int(1, 2, 3) * 2 - Vector3Int::one, Vector3Int(1, 3, 5));
    // A float factor must not be silently cut to a whole number.
    EXPECT_EQ(Vector3Int(1, 2, 3) * 0.5f, Vector3(0.5f, 1.0f, 1.5f));
    // Floor goes towards negative infinity, so -1.25 becomes -2, where a plain cast would give -1.
    EXPECT_EQ(Vector2Int::FloorToInt({-1.25f, 3.75f}), Vector2Int(-2, 3));

    std::unordered_set<Vector3Int> cells;
    for (int x = -3; x <= 3; ++x) {
        for (int y = -3; y <= 3; ++y) {
            for (int z = -3; z <= 3; ++z)
                cells.insert({x, y, z});
        }
    }
    // Seven values per axis give 7 * 7 * 7 = 343 cells. A smaller count would mean that different
    // cells compare equal.
    EXPECT_EQ(cells.size(), 343u);
    EXPECT_EQ(cells.count({-3, 0, 3}), 1u);
}

}  // namespace
}  // namespace engine
