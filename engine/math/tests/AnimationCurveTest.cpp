#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"

namespace engine {
namespace {

TEST(AnimationCurveTest, LinearCurveEvaluatesAtBetweenAndOutsideKeys) {
    AnimationCurve curve = AnimationCurve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
    struct Case {
        float time;
        float value;
    };
    const Case cases[] = {
        {1.0f, 10.0f}, {3.0f, 20.0f},   {2.0f, 15.0f}, {1.5f, 12.5f},
        {0.0f, 10.0f}, {-50.0f, 10.0f}, {4.0f, 20.0f}, {1e9f, 20.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f) << "at " << c.time;
    }
}

TEST(AnimationCurveTest, TangentsShapeTheSegment) {
    AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(0.25f), Math::SmoothStep(0.0f, 1.0f, 0.25f), 1e-6f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start

    AnimationCurve overshoot{Keyframe{0, 0, 0, 4}, Keyframe{1, 1, 0, 0}};
    EXPECT_GT(overshoot.Evaluate(0.5f), 0.5f);

    // An infinite tangent holds the earlier value until the next key.
    AnimationCurve step{Keyframe{0, 1, 0, Math::Infinity}, Keyframe{1, 5, Math::Infinity, 0}};
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, DegenerateCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
    AnimationCurve single{Keyframe{2, 7}};
    EXPECT_EQ(single.Evaluate(-1.0f), 7.0f);
    EXPECT_EQ(single.Evaluate(9.0f), 7.0f);
    EXPECT_EQ(AnimationCurve::Constant(0, 10, 4).Evaluate(5), 4.0f);
    EXPECT_EQ(AnimationCurve::Linear(2, 3, 2, 8).Evaluate(2), 3.0f);

    // Two keys at one time (from data) make a jump, never a division by zero.
    AnimationCurve jump{Keyframe{0, 0}, Keyframe{1, 1}, Keyframe{1, 5}, Keyframe{2, 5}};
    for (float t : {0.5f, 1.0f, 1.0001f, 1.5f}) {
        EXPECT_TRUE(std::isfinite(jump.Evaluate(t))) << t;
    }
    EXPECT_NEAR(jump.Evaluate(1.5f), 5.0f, 1e-5f);
}

TEST(AnimationCurveTest, KeysStaySortedAndUnique) {
    AnimationCurve curve{Keyframe{2, 20}, Keyframe{0, 0}};
    EXPECT_EQ(curve[0].time, 0.0f);
    EXPECT_EQ(curve.AddKey(1, 10), 1);
    EXPECT_EQ(curve.AddKey(3, 30), 3);
    EXPECT_EQ(curve.AddKey(1, 99), -1);  // a key already sits there
    EXPECT_EQ(curve.length(), 4);
    EXPECT_EQ(curve[1].value, 10.0f);

    // Moving the key at time 0 to time 2.5 puts it after the key at 2.
    EXPECT_EQ(curve.MoveKey(0, Keyframe{2.5f, 25}), 2);
    EXPECT_EQ(curve[2].value, 25.0f);
    // Moving onto an occupied time keeps the old time.
    EXPECT_EQ(curve.MoveKey(2, Keyframe{3, 26}), 2);
    EXPECT_EQ(curve[2].time, 2.5f);
    EXPECT_EQ(curve[2].value, 26.0f);

    curve.RemoveKey(0);
    EXPECT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys().front().time, 2.0f);
}

}  // namespace
}  // namespace engine
