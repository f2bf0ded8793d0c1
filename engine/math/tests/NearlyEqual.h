/*
 * Gives the math tests two predicates for EXPECT_TRUE that report the values when they fail. Near
 * compares vectors component by component, while SameRotation judges quaternions by the angle
 * between them, so their sign doesn't matter.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// Component-wise closeness with a message that shows both vectors.
inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-4f) {
    // The tolerance bounds each axis, not the distance. A NaN difference fails `<=`, so NaN
    // components never pass, and neither do two equal infinities, whose difference is NaN.
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
           << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Same rotation (q and -q alike), by the angle between them in degrees.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float toleranceDegrees = 0.05f) {
    float angle = Quaternion::Angle(actual, expected);
    // A NaN angle fails this comparison too and ends in the failure message.
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rotations differ by " << angle << " degrees: (" << actual.x << ", " << actual.y
           << ", " << actual.z << ", " << actual.w << ") vs (" << expected.x << ", " << expected.y
           << ", " << expected.z << ", " << expected.w << ")";
}

}  // namespace engine
