/*
 * Pins down the conventions of the quaternion and matrix code: turn order, sign, angle ranges,
 * storage layout and the results for degenerate input. Expected values are mostly basis vectors or
 * numbers that can be worked out by hand, and the rest are round trips in which one conversion has
 * to undo another. Rotations are compared through SameRotation or by what they do to vectors,
 * because q and -q are the same turn. Each test builds its own values, so the tests share no state
 * and can run in any order.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include "engine/math/Matrix4x4.h"
#include "engine/math/tests/NearlyEqual.h"

namespace engine {
namespace {

TEST(QuaternionTest, EulerTurnsAboutZThenXThenY) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    // Each row turns one input vector. In the last one a pitch of 30 tips up towards forward,
    // giving y = cos(30) = 0.866 and z = sin(30) = 0.5.
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward, Vector3::right},  // yaw right
        {{90, 0, 0}, Vector3::forward, Vector3::down},   // pitch down
        {{0, 0, 90}, Vector3::right, Vector3::up},       // roll
        {{0, -90, 0}, Vector3::forward, Vector3::left},
        // Roll, then pitch, then yaw: right rolls to up, pitches to forward, yaws to right.
        // Any other order ends elsewhere (x, y, z would give back).
        {{90, 90, 90}, Vector3::right, Vector3::right},
        {{30, 0, 0}, Vector3::up, {0, 0.8660254f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected));
    }
    // The rightmost factor acts first, so this rolls 80, pitches 50 and then yaws 20. Euler takes
    // the same angles as x, y, z, hence 50, 20, 80.
    Quaternion composed = Quaternion::AngleAxis(20, Vector3::up) *
                          Quaternion::AngleAxis(50, Vector3::right) *
                          Quaternion::AngleAxis(80, Vector3::forward);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(50, 20, 80), composed));
}

TEST(QuaternionTest, EulerAnglesRoundTripIncludingThePoles) {
    // Near doesn't wrap at 360, so the inputs already lie in [0, 360). Their x also stays within
    // 90 degrees of level, since a steeper pitch has a second spelling: (100, 0, 0) is the same
    // rotation as (80, 180, 180).
    const Vector3 angles[] = {
        {0, 0, 0},     {10, 20, 30}, {350, 200, 5}, {45, 135, 270}, {89, 10, 10},
        {271, 10, 10}, {90, 30, 0},  {270, 45, 0},  {0, 359.5f, 0},
    };
    for (const Vector3& angle : angles) {
        SCOPED_TRACE(testing::Message() << angle.x << ", " << angle.y << ", " << angle.z);
        Quaternion q = Quaternion::Euler(angle);
        Vector3 back = q.eulerAngles();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(back[axis], 0.0f);
            EXPECT_LT(back[axis], 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q));
        // At x = 90 or 270 the y and z turns share one axis, so many pairs of y and z describe the
        // same rotation. Only the rotation can be compared there, not the angles.
        if (angle.x != 90 && angle.x != 270) {
            EXPECT_TRUE(Near(back, angle, 0.02f));
        }
    }
    // Just off a pole y and z are read from tiny matrix entries; writing the angles back must
    // still give the same rotation, or code that adjusts eulerAngles every frame drifts.
    const Vector3 nearPoles[] = {
        {270.006f, -283.3f, -298.6f}, {89.995f, 40, 75}, {90.02f, 10, 200}};
    for (const Vector3& angle : nearPoles) {
        SCOPED_TRACE(testing::Message() << angle.x << ", " << angle.y << ", " << angle.z);
        Quaternion q = Quaternion::Euler(angle);
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        // Rotated axes within 1e-5 are a much tighter check than SameRotation, whose 0.05 degrees
        // would let an axis move by almost 1e-3.
        for (const Vector3& axis : {Vector3::right, Vector3::up, Vector3::forward}) {
            EXPECT_TRUE(Near(back * axis, q * axis, 1e-5f));
        }
    }
    // At a pole the whole turn goes into y.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 30, 0).eulerAngles(), {90, 30, 0}, 0.05f));
    // A pitch of -90 reads back as 270 because the angles are reported in [0, 360).
    EXPECT_TRUE(Near(Quaternion::Euler(-90, 0, 0).eulerAngles(), {270, 0, 0}, 0.05f));
}

TEST(QuaternionTest, LookRotationFacesForwardWithTheUpHint) {
    // With no hint given, world up stays up, which makes this a plain yaw of 90.
    Quaternion q = Quaternion::LookRotation(Vector3::right);
    EXPECT_TRUE(Near(q * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(q * Vector3::up, Vector3::up));
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 90, 0)));

    // The second argument picks the roll: forward stays put while the rotated up axis swings over
    // to the hint.
    Quaternion rolled = Quaternion::LookRotation(Vector3::forward, Vector3::right);
    EXPECT_TRUE(Near(rolled * Vector3::forward, Vector3::forward));
    EXPECT_TRUE(Near(rolled * Vector3::up, Vector3::right));

    // The hint only has to be roughly up.
    Quaternion tilted = Quaternion::LookRotation({1, 0, 1}, {0.2f, 1, 0});
    // The direction passed in has length 1.41, so it is normalized here before it is compared with
    // a rotated unit vector.
    EXPECT_TRUE(Near(tilted * Vector3::forward, Vector3(1, 0, 1).normalized()));
    // Taking the part along (1, 0, 1) out of the hint leaves (0.1, 1, -0.1), whose normalized y is
    // about 0.99.
    EXPECT_GT((tilted * Vector3::up).y, 0.9f);

    // A zero direction has nothing to face, and the answer is identity rather than NaN.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // Looking straight along the hint still faces the right way.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
}

// Covers ordinary, opposite and zero input. For opposite vectors the cross product is zero and any
// perpendicular axis will do, so the test checks where the vector lands and how far it turned, not
// which axis was used.
TEST(QuaternionTest, FromToRotation) {
    const std::pair<Vector3, Vector3> pairs[] = {
        {Vector3::forward, Vector3::right}, {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vector3::forward, Vector3::back},  {Vector3::right, Vector3::left},
        {Vector3::up, Vector3::down},       {{1, 1, 0}, {-2, -2, 0}},
    };
    for (const auto& [from, to] : pairs) {
        SCOPED_TRACE(testing::Message() << from.x << "," << from.y << "," << from.z << " -> "
                                        << to.x << "," << to.y << "," << to.z);
        Quaternion q = Quaternion::FromToRotation(from, to);
        // A rotation keeps length, so both sides are normalized before they are compared.
        EXPECT_TRUE(Near(q * from.normalized(), to.normalized()));
        // The turn may be no larger than the angle between the vectors, which rules out an added
        // twist about the target direction.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(from, to), 0.05f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(QuaternionTest, AngleAxisRoundTrip) {
    // The axis has length 2 on purpose: it must be normalized, or the angle and axis read back
    // would be off.
    Quaternion q = Quaternion::AngleAxis(120, {0, 2, 0});
    float angle = 0;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 120.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::up));
    // No turn means no particular axis, yet callers still get one of unit length. The angle held
    // 120 from the call above, so it has to be overwritten.
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity);
}

TEST(QuaternionTest, InterpolationAndStepping) {
    Quaternion a = Quaternion::identity;
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    // The blend factor is clamped, so 3 stops at b instead of turning on to 270 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3.0f), b));
    // Halfway, a normalized linear blend matches Slerp by symmetry. At other factors, apart from
    // the ends, the two differ slightly, so 0.5 is the value to compare.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    // The short way round, even when the other sign of b is given.
    Quaternion negated{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negated, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negated, 0.5f), Quaternion::Euler(0, 45, 0)));

    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    // The step is in degrees and stops at the target: 30 of the 90 degrees here, and no overshoot
    // when 500 are allowed.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 500), b));
}

TEST(QuaternionTest, InverseAndEquality) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(q) * q, Quaternion::identity));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), {1, 2, 3}));
    // Equality treats q and -q as the same rotation. The extra parentheses keep the macro from
    // splitting the braced list at its commas.
    EXPECT_EQ(q, (Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_NE(q, Quaternion::Euler(10, 20, 31));
    // A quaternion of length zero can't be divided by its length, so it normalizes to identity.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity);
    EXPECT_TRUE(SameRotation(Quaternion::FromGlm(q.ToGlm()), q));
}

TEST(MatrixTest, TransformsRoundTripThroughTheInverse) {
    Vector3 position{1, -2, 3};
    Quaternion rotation = Quaternion::Euler(15, 70, -40);
    Vector3 scale{2, 0.5f, 3};
    Matrix4x4 m = Matrix4x4::TRS(position, rotation, scale);

    Vector3 point{0.3f, 4, -1};
    // Written out by hand, this is the order TRS has to follow: scale first, then rotate, then
    // translate.
    Vector3 expected = rotation * Vector3::Scale(point, scale) + position;
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(point), expected));
    // For a matrix without projection w stays 1, so the divide in MultiplyPoint changes nothing
    // and both point methods agree.
    EXPECT_TRUE(Near(m.MultiplyPoint(point), expected));
    // Directions skip the translation but keep the rotation and scale.
    EXPECT_TRUE(Near(m.MultiplyVector(point), expected - position));
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(expected), point));
    EXPECT_EQ(m.inverse() * m, Matrix4x4::identity);
    EXPECT_EQ(m * Matrix4x4::identity, m);

    EXPECT_TRUE(Near(m.GetPosition(), position));
    EXPECT_TRUE(Near(m.lossyScale(), scale));
    EXPECT_TRUE(SameRotation(m.rotation(), rotation));
    // Column-vector order: the rightmost matrix, the scale, acts on the point first.
    EXPECT_EQ(
        Matrix4x4::Translate(position) * Matrix4x4::Rotate(rotation) * Matrix4x4::Scale(scale), m);
    EXPECT_EQ(Matrix4x4::FromGlm(m.ToGlm()), m);
}

TEST(MatrixTest, LayoutAndAccess) {
    Matrix4x4 t = Matrix4x4::Translate({5, 6, 7});
    EXPECT_EQ(t(0, 3), 5.0f);  // row, column
    // Index 13 is column 3, row 1, since 3 * 4 + 1 = 13, which is the y translation.
    EXPECT_EQ(t[13], 6.0f);    // column-major storage
    EXPECT_EQ(t.GetColumn(3), Vector4(5, 6, 7, 1));
    EXPECT_EQ(t.GetRow(1), Vector4(0, 1, 0, 6));
    // Transposing turns row 1 into column 1, so the values match the GetRow check above.
    EXPECT_EQ(t.transpose().GetColumn(1), Vector4(0, 1, 0, 6));
    Matrix4x4 m = Matrix4x4::identity;
    m.SetColumn(2, {1, 2, 3, 0});
    EXPECT_EQ(m(1, 2), 2.0f);
    // With w = 1 the translation is added: 1 + 5, 1 + 6 and 1 + 7.
    EXPECT_EQ(t * Vector4(1, 1, 1, 1), Vector4(6, 7, 8, 1));
    EXPECT_TRUE(Matrix4x4::identity.isIdentity());
    EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).determinant(), 24.0f);
}

TEST(MatrixTest, SingularMatrixInvertsToZero) {
    // A y scale of 0 flattens space and makes the determinant 0, so no inverse exists. The zero
    // matrix stands for that instead of infinities.
    Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
    EXPECT_EQ(flat.inverse(), Matrix4x4::zero);
}

TEST(MatrixTest, MirroredMatrixKeepsItsTurn) {
    Quaternion rotation = Quaternion::Euler(0, 30, 0);
    // The negative x scale makes the determinant -2, and no rotation can express a mirror. The
    // sign therefore has to come back in lossyScale, leaving the 30 degree yaw intact.
    Matrix4x4 m = Matrix4x4::TRS(Vector3::zero, rotation, {-2, 1, 1});
    EXPECT_TRUE(Near(m.lossyScale(), {-2, 1, 1}));
    EXPECT_TRUE(SameRotation(m.rotation(), rotation));
}

TEST(MatrixTest, CameraMatrices) {
    Matrix4x4 projection = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
    // The camera looks down -z, and depth runs from -1 at the near plane to 1 at the far plane.
    // This holds only after the divide by w that MultiplyPoint performs.
    EXPECT_NEAR(projection.MultiplyPoint({0, 0, -0.3f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(projection.MultiplyPoint({0, 0, -1000}).z, 1.0f, 1e-4f);
    // The top edge of a 60 degree view at distance 1 is at tan(30).
    EXPECT_NEAR(projection.MultiplyPoint({0, std::tan(30 * Math::Deg2Rad), -1}).y, 1.0f, 1e-4f);

    Matrix4x4 ortho = Matrix4x4::Ortho(-2, 2, -1, 1, 0.1f, 10);
    // The right, top and far limits of the box meet in one corner, which maps to (1, 1, 1).
    EXPECT_TRUE(Near(ortho.MultiplyPoint({2, 1, -10}), {1, 1, 1}));

    // LookAt gives the placement of an object, not a view matrix: it maps local forward towards
    // the target, and its translation is the eye point itself.
    Matrix4x4 look = Matrix4x4::LookAt({0, 0, 0}, {10, 0, 0}, Vector3::up);
    EXPECT_TRUE(Near(look.MultiplyVector(Vector3::forward), Vector3::right));
    EXPECT_TRUE(
        Near(Matrix4x4::LookAt({1, 2, 3}, {1, 2, 4}, Vector3::up).GetPosition(), {1, 2, 3}));
}

}  // namespace
}  // namespace engine
