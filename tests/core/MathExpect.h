/*
 * Compares vectors, rotations and matrices number by number with an absolute tolerance. The checks
 * do not stop the test, so one failure still reports the other components that differ.
 */
#pragma once
// Near-equality checks shared by the math tests.

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <gtest/gtest.h>

// An absolute limit: callers with large values need to pass a wider one, and 0 demands exact
// equality.
inline constexpr float kMathTolerance = 1e-5f;

inline void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance = kMathTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Quaternions q and -q are the same rotation; compare up to that sign.
inline void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected,
                               float tolerance = kMathTolerance)
{
    // For (0, 0, 0, -1) against (0, 0, 0, 1) the dot product is -1, so the actual side is negated
    // and both match.
    const float sign = actual.Dot(expected) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * actual.x, expected.x, tolerance);
    EXPECT_NEAR(sign * actual.y, expected.y, tolerance);
    EXPECT_NEAR(sign * actual.z, expected.z, tolerance);
    EXPECT_NEAR(sign * actual.w, expected.w, tolerance);
}

inline void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance = kMathTolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}
