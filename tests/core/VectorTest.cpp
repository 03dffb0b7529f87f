/*
 * Pins down the sign, tie and wrap-around conventions of the vector functions, and what they
 * return for zero, vertical or unnormalized input. Several tests walk a table of inputs and
 * expected results, others check a few values worked out by hand. Angles are in radians, and float
 * results are compared with a tolerance, since the functions round on the way.
 */
#include "core/MathUtil.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "tests/core/MathExpect.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
struct CrossCase
{
    Vector3 a;
    Vector3 b;
    Vector3 expected;
};

TEST(Vector3, CrossFollowsTheLeftOperandFirst)
{
    // The last row by hand: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Swapped operands
    // would flip every sign, as the fourth row shows for the axes.
    const CrossCase cases[] = {
        {Vector3::kAxisX, Vector3::kAxisY, Vector3::kAxisZ},
        {Vector3::kAxisY, Vector3::kAxisZ, Vector3::kAxisX},
        {Vector3::kAxisZ, Vector3::kAxisX, Vector3::kAxisY},
        {Vector3::kAxisY, Vector3::kAxisX, -Vector3::kAxisZ},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const CrossCase& c : cases)
        ExpectVectorNear(c.a.Cross(c.b), c.expected);
}

TEST(Vector3, LargestAxisBreaksTiesTowardsTheLaterAxis)
{
    // The result is 0, 1 or 2 for x, y or z, judged by magnitude: -5 beats 4, and {1, 1, -1} is a
    // three-way tie that goes to z.
    const struct
    {
        Vector3 v;
        int expected;
    } cases[] = {
        {{3, 1, 1}, 0}, {{-5, 4, 4}, 0}, {{2, 2, 1}, 1}, {{1, -3, 2}, 1}, {{2, 1, 2}, 2},
        {{1, 2, 2}, 2}, {{1, 1, 1}, 2},  {{0, 0, 0}, 2}, {{1, 1, -1}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.LargestAxis(), c.expected) << c.v.x << ", " << c.v.y << ", " << c.v.z;
}

TEST(Vector3, LengthNormalizeAndDivide)
{
    Vector3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.LengthSq(), 25.0f);
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    // GetNormalized and Divide must leave v alone, or the second of them would not see (3, 4, 0).
    // Normalize below changes v itself.
    ExpectVectorNear(v.GetNormalized(), {0.6f, 0.8f, 0.0f});
    ExpectVectorNear(v.Divide(2.0f), {1.5f, 2.0f, 0.0f});
    v.Normalize();
    ExpectVectorNear(v, {0.6f, 0.8f, 0.0f});
    EXPECT_TRUE(Vector3::kZero.IsZero());
    EXPECT_FALSE(Vector3(0, -0.0001f, 0).IsZero());
}

TEST(Vector3, LerpAndEaseLerp)
{
    const Vector3 a(0, 10, -2);
    const Vector3 b(4, 20, 2);
    ExpectVectorNear(Vector3::Lerp(0.0f, a, b), a);
    // A quarter of the way: 0 + 1, 10 + 2.5 and -2 + 1.
    ExpectVectorNear(Vector3::Lerp(0.25f, a, b), {1, 12.5f, -1});
    ExpectVectorNear(Vector3::Lerp(1.0f, a, b), b);
    // Eased: t = 0.5 moves sin(pi/4) of the way.
    const float eased = std::sin(kPi / 4.0f);
    ExpectVectorNear(Vector3::EaseLerp(0.5f, a, b), {4 * eased, 10 + 10 * eased, -2 + 4 * eased});
    ExpectVectorNear(Vector3::EaseLerp(1.0f, a, b), b);
}

TEST(Vector3, AngleBetweenVectors)
{
    // The inputs need not have unit length, as {2, 2, 0} shows. A zero vector has no direction,
    // and the angle is then 0 by convention.
    const struct
    {
        Vector3 a;
        Vector3 b;
        float expected;
    } cases[] = {
        {Vector3::kAxisX, Vector3::kAxisY, kHalfPi},
        {Vector3::kAxisX, -Vector3::kAxisX, kPi},
        {Vector3::kAxisX, {5, 0, 0}, 0.0f},
        {Vector3::kAxisX, {2, 2, 0}, kPi / 4.0f},
        {{0.1f, 0.2f, 0.3f}, {0.3f, 0.6f, 0.9f}, 0.0f}, // the dot of the normals may round past 1
        {Vector3::kZero, Vector3::kAxisY, 0.0f},
        {Vector3::kAxisY, Vector3::kZero, 0.0f},
    };
    for (const auto& c : cases)
    {
        const float angle = AngleBetweenVectors(c.a, c.b);
        EXPECT_FALSE(std::isnan(angle));
        // The tolerance is wide because the arc cosine is steep near 1: a dot product off by 1e-7
        // already moves the angle by about 4.5e-4.
        EXPECT_NEAR(angle, c.expected, 1e-3f);
    }
}

TEST(Vector3, ToAzimuthElevation)
{
    // Azimuth turns from +Z towards +X, and elevation is the angle whose sine is y, so y = 0.5
    // gives pi/6. Straight down has azimuth 0. A y of 1.5 is no sine at all and gives elevation 0,
    // not NaN.
    const struct
    {
        Vector3 direction;
        float azimuth;
        float elevation;
    } cases[] = {
        {{0, 0, 1}, 0.0f, 0.0f},
        {{1, 0, 0}, kHalfPi, 0.0f},
        {{0, 0, -1}, kPi, 0.0f},
        {{-1, 0, 0}, 1.5f * kPi, 0.0f},
        {{0, 0.5f, 0.8660254f}, 0.0f, kPi / 6.0f},
        {{0, -1, 0}, 0.0f, -kHalfPi},
        {{0, 1.5f, 0}, 0.0f, 0.0f},
        {{-1e-9f, 0, 1}, 0.0f, 0.0f}, // just below 0: wraps into [0, 2pi), never onto 2pi
    };
    for (const auto& c : cases)
    {
        // No case expects -1, so an output that is never written fails the checks.
        float azimuth = -1.0f;
        float elevation = -1.0f;
        Vector3::ToAzimuthElevation(c.direction, azimuth, elevation);
        EXPECT_GE(azimuth, 0.0f);
        // As a float, 2pi - 1e-9 rounds to 2pi itself, so adding a full turn to a tiny negative
        // angle is not enough to stay below the bound.
        EXPECT_LT(azimuth, kTwoPi);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-5f);
        EXPECT_NEAR(elevation, c.elevation, 1e-5f);
    }
}

TEST(GetUpVector, HorizontalAndVerticalLooks)
{
    ExpectVectorNear(GetUpVector({1, 0, 0}), Vector3::kAxisY);
    ExpectVectorNear(GetUpVector({0, 0, -7}), Vector3::kAxisY);
    // Looking straight up or down is parallel to +Y, which leaves no upward part to use, so +Z
    // serves for both.
    ExpectVectorNear(GetUpVector({0, -1, 0}), Vector3::kAxisZ);
    ExpectVectorNear(GetUpVector({0, 3, 0}), Vector3::kAxisZ);
}

TEST(GetUpVector, SlopedLooksGetAPerpendicularUpwardVectorInTheirVerticalPlane)
{
    const Vector3 directions[] = {
        {0, -1, 1}, // 45 degrees below the horizon
        {0, 1, 1},  {1, -2, 3}, {-4, 0.5f, -1}, {0.2f, -5, 0.1f}, {3, 0.01f, 0},
    };
    for (const Vector3& d : directions)
    {
        const Vector3 up = GetUpVector(d);
        const Vector3 n = d.GetNormalized();
        EXPECT_NEAR(up.Dot(n), 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);
        EXPECT_NEAR(up.Length(), 1.0f, 1e-5f);
        // In the plane spanned by the direction and +Y.
        EXPECT_NEAR(n.Dot(Vector3::kAxisY.Cross(up)), 0.0f, 1e-5f);
    }
    // Worked through: +Y minus its part along (0, -0.707, 0.707) is (0, 0.5, 0.5), which has this
    // unit vector.
    ExpectVectorNear(GetUpVector({0, -1, 1}), {0, 0.70710678f, 0.70710678f});
}

TEST(Vector4, LerpWritesTheResultComponentWise)
{
    const Vector4 from(0, 1, -2, 1);
    const Vector4 to(2, 5, 6, 0);
    Vector4 result;
    // The object is the start and the first argument the end. W is blended like the rest: 1 - 0.25
    // = 0.75.
    from.Lerp(to, 0.25f, result);
    EXPECT_FLOAT_EQ(result.x, 0.5f);
    EXPECT_FLOAT_EQ(result.y, 2.0f);
    EXPECT_FLOAT_EQ(result.z, 0.0f);
    EXPECT_FLOAT_EQ(result.w, 0.75f);
}
} // namespace
