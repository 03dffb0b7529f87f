/*
 * Checks quaternion products, inverses, conversions and interpolation against worked numbers and
 * against the matrix code. The tests share one table of sample rotations and one of sample
 * vectors, and compare results mostly by what a rotation does to a vector or as whole rotations,
 * since a quaternion and its negative stand for the same turn. The order of products matters
 * throughout: a * b turns by a first and then by b.
 */
#include "core/Quaternion.h"
#include "core/MathUtil.h"
#include "core/Matrix4.h"
#include "tests/core/MathExpect.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Rotate changes its argument, so the vector is taken by value and the caller's sample stays as it
// was.
Vector3 Rotated(const Quaternion& q, Vector3 v)
{
    q.Rotate(v);
    return v;
}

// The slerp tests pick entries by index: 1 and 2 for SlerpTo and EaseSlerp, 3 and 4 for the
// endpoint and midpoint checks. Reordering the table changes what they test.
const Quaternion kSampleRotations[] = {
    Quaternion::kIdentity,
    Quaternion::FromAxisAngle(Vector3::kAxisX, kHalfPi),
    Quaternion::FromAxisAngle(Vector3::kAxisY, -0.8f),
    Quaternion::FromAxisAngle(Vector3(1, 2, 3).GetNormalized(), 2.1f),
    Quaternion::FromAxisAngle(Vector3(-3, 1, 0.5f).GetNormalized(), -2.9f),
};

const Vector3 kSampleVectors[] = {{1, 0, 0}, {0, 0, 1}, {0.3f, -2, 5}};

TEST(Quaternion, ProductFormulaPinsTheOrder)
{
    // For the third row the scalar part is 4*8 - (5 + 12 + 21) = -6. The vector part is 4*(5, 6,
    // 7) + 8*(1, 2, 3) = (28, 40, 52), less the cross product (-4, 8, -4), which gives (32, 32,
    // 56); the usual Hamilton order would add it.
    const struct
    {
        Quaternion a;
        Quaternion b;
        Quaternion expected;
    } cases[] = {
        // i * j written in this order is the Hamilton product j i = -k.
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}},
        {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}},
        {{1, 2, 3, 4}, {5, 6, 7, 8}, {32, 32, 56, -6}},
        {Quaternion::kIdentity, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        const Quaternion product = c.a * c.b;
        EXPECT_FLOAT_EQ(product.x, c.expected.x);
        EXPECT_FLOAT_EQ(product.y, c.expected.y);
        EXPECT_FLOAT_EQ(product.z, c.expected.z);
        EXPECT_FLOAT_EQ(product.w, c.expected.w);
        Quaternion inPlace = c.a;
        inPlace *= c.b;
        EXPECT_FLOAT_EQ(inPlace.x, product.x);
        EXPECT_FLOAT_EQ(inPlace.w, product.w);
    }
}

TEST(Quaternion, ProductRotatesByThisThenByTheArgument)
{
    for (const Quaternion& a : kSampleRotations)
    {
        for (const Quaternion& b : kSampleRotations)
        {
            for (const Vector3& v : kSampleVectors)
                ExpectVectorNear(Rotated(a * b, v), Rotated(b, Rotated(a, v)), 1e-4f);
        }
    }
    // A quarter turn about X takes +Z to -Y; a quarter turn about Y then takes -Y to itself
    // and +X to -Z.
    const Quaternion aboutX = Quaternion::FromAxisAngle(Vector3::kAxisX, kHalfPi);
    const Quaternion aboutY = Quaternion::FromAxisAngle(Vector3::kAxisY, kHalfPi);
    ExpectVectorNear(Rotated(aboutX * aboutY, {0, 0, 1}), {0, -1, 0});
    // The turn about Y comes first and takes +X to -Z; the turn about X then takes -Z to +Y.
    ExpectVectorNear(Rotated(aboutY * aboutX, {1, 0, 0}), {0, 1, 0});
}

TEST(Quaternion, AxesAndRotateAgreeWithTheMatrix)
{
    EXPECT_EQ(Quaternion::kIdentity.GetAxisZ().z, 1.0f);
    ExpectVectorNear(Quaternion().GetAxisZ(), Vector3::kAxisZ, 0.0f);
    for (const Quaternion& q : kSampleRotations)
    {
        Matrix4 matrix;
        matrix.SetRotationFromQuaternion(q);
        ExpectVectorNear(q.GetAxisX(), Rotated(q, Vector3::kAxisX));
        ExpectVectorNear(q.GetAxisY(), Rotated(q, Vector3::kAxisY));
        ExpectVectorNear(q.GetAxisZ(), Rotated(q, Vector3::kAxisZ));
        for (const Vector3& v : kSampleVectors)
            ExpectVectorNear(Rotated(q, v), matrix.TransformPoint(v), 1e-4f);
    }
}

TEST(Quaternion, InverseUndoesTheRotation)
{
    for (const Quaternion& q : kSampleRotations)
    {
        ExpectSameRotation(q * q.Inverse(), Quaternion::kIdentity);
        for (const Vector3& v : kSampleVectors)
            ExpectVectorNear(Rotated(q.Inverse(), Rotated(q, v)), v, 1e-4f);
    }
    // Not unit: the conjugate divided by the length.
    const Quaternion inverse = Quaternion(0, 0, 3, 4).Inverse();
    // The length is 5, so the conjugate (0, 0, -3, 4) becomes (0, 0, -0.6, 0.8).
    EXPECT_FLOAT_EQ(inverse.z, -0.6f);
    EXPECT_FLOAT_EQ(inverse.w, 0.8f);
}

TEST(Quaternion, NormalizeDividesByTheNorm)
{
    Quaternion q(0, 0, 3, 4);
    q.Normalize();
    EXPECT_FLOAT_EQ(q.z, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
}

TEST(Quaternion, AxisAngleRoundTrip)
{
    const struct
    {
        Vector3 axis;
        float angle;
    } cases[] = {
        {Vector3::kAxisX, 0.5f},
        {Vector3(1, 1, 0).GetNormalized(), 2.0f},
        {Vector3(-1, 2, -3).GetNormalized(), 3.0f},
    };
    for (const auto& c : cases)
    {
        Vector3 axis;
        float angle = 0.0f;
        Quaternion::FromAxisAngle(c.axis, c.angle).ToAxisAngle(axis, angle);
        EXPECT_NEAR(angle, c.angle, 1e-4f);
        ExpectVectorNear(axis, c.axis, 1e-4f);
    }
    Vector3 axis;
    // Starts at a value the identity cannot give, so the zero below must have been written by
    // ToAxisAngle. The identity has no axis of its own, so the axis is only checked for NaN, in x.
    float angle = -1.0f;
    Quaternion::kIdentity.ToAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_FALSE(std::isnan(axis.x));
    // Rounding just past 1 must not give NaN.
    Quaternion(0, 0, 0, 1.0000001f).ToAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0.0f);
}

TEST(Quaternion, SlerpEndpointsAndMidpoint)
{
    const Quaternion quarterZ = Quaternion::FromAxisAngle(Vector3::kAxisZ, kHalfPi);
    const Quaternion a = kSampleRotations[3];
    const Quaternion b = kSampleRotations[4];
    ExpectSameRotation(a.Slerp(b, 0.0f), a);
    ExpectSameRotation(a.Slerp(b, 1.0f), b);
    ExpectSameRotation(Quaternion::kIdentity.Slerp(quarterZ, 0.5f),
                       Quaternion::FromAxisAngle(Vector3::kAxisZ, kHalfPi / 2.0f));
    // From the identity, slerp gives the part t of the rotation.
    const Quaternion turn = Quaternion::FromAxisAngle(Vector3(1, 2, 2).GetNormalized(), 2.4f);
    // A quarter of 2.4 radians is 0.6, about the same axis.
    ExpectSameRotation(Quaternion::kIdentity.Slerp(turn, 0.25f),
                       Quaternion::FromAxisAngle(Vector3(1, 2, 2).GetNormalized(), 0.6f));
    // The midpoint keeps unit length and lies half-way in angle.
    const Quaternion middle = a.Slerp(b, 0.5f);
    EXPECT_NEAR(middle.Dot(middle), 1.0f, 1e-5f);
    // The dot product of two unit quaternions is the cosine of half the angle between their
    // rotations, up to sign, so equal magnitudes mean equal angles to both ends.
    EXPECT_NEAR(std::fabs(middle.Dot(a)), std::fabs(middle.Dot(b)), 1e-5f);
}

TEST(Quaternion, SlerpTakesTheShorterArc)
{
    const Quaternion q = kSampleRotations[3];
    // Negating the four components leaves the rotation as it is, so slerp towards it must stay put
    // for each t.
    const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f})
        ExpectSameRotation(q.Slerp(negated, t), q);

    // -quarterZ is the same quarter turn: the midpoint is the eighth turn, not a detour.
    const Quaternion quarterZ = Quaternion::FromAxisAngle(Vector3::kAxisZ, kHalfPi);
    const Quaternion otherSign(-quarterZ.x, -quarterZ.y, -quarterZ.z, -quarterZ.w);
    ExpectSameRotation(Quaternion::kIdentity.Slerp(otherSign, 0.5f),
                       Quaternion::FromAxisAngle(Vector3::kAxisZ, kHalfPi / 2.0f));
}

TEST(Quaternion, SlerpOfNearlyEqualRotationsStaysFinite)
{
    // The two angles differ by 0.0001, where the sine that the usual slerp formula divides by is
    // almost zero.
    const Quaternion a = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.1f);
    const Quaternion b = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.1001f);
    const Quaternion middle = a.Slerp(b, 0.5f);
    EXPECT_FALSE(std::isnan(middle.w));
    ExpectSameRotation(middle, Quaternion::FromAxisAngle(Vector3::kAxisY, 0.10005f));
}

TEST(Quaternion, SlerpToAndEaseSlerp)
{
    const Quaternion a = kSampleRotations[1];
    const Quaternion b = kSampleRotations[2];
    ExpectSameRotation(Quaternion::SlerpTo(0.3f, a, b), a.Slerp(b, 0.3f));
    // The eased parameter is sin(t * pi / 2): 0.5 becomes sin(pi / 4), about 0.707, and 1 stays 1.
    ExpectSameRotation(Quaternion::EaseSlerp(0.5f, a, b), a.Slerp(b, std::sin(kPi / 4.0f)));
    ExpectSameRotation(Quaternion::EaseSlerp(1.0f, a, b), b);
}

TEST(Quaternion, LookDirectionHasTheBasisMatrixRows)
{
    // Up must not be parallel to forward, so the two vertical directions take +Z as up. Neither
    // vector needs unit length, and up need not be perpendicular to forward, as the last two rows
    // show.
    const struct
    {
        Vector3 forward;
        Vector3 up;
    } cases[] = {
        {{0, 0, 1}, {0, 1, 0}},
        {{0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {0, 0, 1}},
        {{0.3f, -0.8f, 0.5f}, GetUpVector({0.3f, -0.8f, 0.5f})},
        {{-2, 1, -3}, {0, 1, 0}},
        {{0.1f, 0, -1}, {0.5f, 1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.forward.x << ", " << c.forward.y << ", " << c.forward.z);
        const Quaternion q = Quaternion::FromLookDirection(c.forward, c.up);
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
        Matrix4 fromQuaternion;
        fromQuaternion.SetRotationFromQuaternion(q);
        ExpectMatrixNear(fromQuaternion, MakeBasisMatrix(c.forward, c.up), 1e-5f);
        ExpectVectorNear(q.GetAxisZ(), c.forward.GetNormalized());
    }
}

TEST(Quaternion, AzimuthElevationTurnsForwardFromTheZenith)
{
    // +Z turned about X by (elevation - pi/2), then about Y by the azimuth:
    // (sin e sin a, cos e, sin e cos a).
    for (float azimuth : {0.0f, 0.7f, -2.0f, 3.5f})
    {
        // Elevation is measured from straight up: 0 points along +Y, pi/2 is level, and 2.5 points
        // below the horizon with y = cos 2.5, about -0.80.
        for (float elevation : {0.0f, 0.4f, kHalfPi, 2.5f})
        {
            const Quaternion q = Quaternion::FromAzimuthElevation(azimuth, elevation);
            ExpectVectorNear(q.GetAxisZ(), {std::sin(elevation) * std::sin(azimuth), std::cos(elevation),
                                            std::sin(elevation) * std::cos(azimuth)});
        }
    }
    ExpectSameRotation(Quaternion::FromAzimuthElevation(0.0f, kHalfPi), Quaternion::kIdentity);
}

TEST(Quaternion, FromDirectionTurnsForwardWithoutRoll)
{
    // The last direction is almost vertical, leaving a horizontal part of only 0.01 to fix the
    // heading.
    const Vector3 directions[] = {{0, 0, 1},  {1, 0, 0},      {0, 0, -1},
                                  {3, 4, -5}, {-1, -2, 0.5f}, {0.01f, 1, 0}};
    for (const Vector3& d : directions)
    {
        const Quaternion q = QuaternionFromDirection(d);
        ExpectVectorNear(q.GetAxisZ(), d.GetNormalized());
        // No roll: the right axis stays horizontal.
        EXPECT_NEAR(q.GetAxisX().y, 0.0f, 1e-5f);
        // A small negative slack absorbs rounding; a clearly negative value would mean the result
        // is upside down.
        EXPECT_GT(q.GetAxisY().y, -1e-6f);
    }
    ExpectSameRotation(QuaternionFromDirection(Vector3::kZero), Quaternion::kIdentity);
}

TEST(Quaternion, FromZAxisTo)
{
    ExpectSameRotation(Quaternion::FromZAxisTo({0, 0, 5}), Quaternion::kIdentity);
    // Straight back has no single shortest arc, and the half turn about X is the one expected: x =
    // sin(pi/2) = 1, w = cos(pi/2) = 0.
    ExpectSameRotation(Quaternion::FromZAxisTo({0, 0, -2}), {1, 0, 0, 0});
    ExpectSameRotation(Quaternion::FromZAxisTo(Vector3::kZero), Quaternion::kIdentity);
    for (const Vector3& d : {Vector3(1, 0, 0), Vector3(0, -2, 3), Vector3(-1, 1, -4), Vector3(0.2f, 0, 1)})
    {
        const Quaternion q = Quaternion::FromZAxisTo(d);
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
        ExpectVectorNear(q.GetAxisZ(), d.GetNormalized());
    }
}

TEST(ClampedAcos, ClampsOutOfRangeValues)
{
    // std::acos gives NaN beyond 1, so inputs are limited to -1 to 1 first: -1.5 counts as -1 and
    // gives pi.
    EXPECT_EQ(ClampedAcos(1.0000001f), 0.0f);
    EXPECT_FLOAT_EQ(ClampedAcos(-1.5f), kPi);
    EXPECT_FLOAT_EQ(ClampedAcos(0.0f), kHalfPi);
    EXPECT_FLOAT_EQ(ClampedAcos(0.5f), kPi / 3.0f);
}
} // namespace
