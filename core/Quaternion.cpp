/*
 * Builds, combines, applies and interpolates rotations held as quaternions, with angles in
 * radians. The factories build on FromAxisAngle or QuaternionFromMatrix, and the composite ones
 * chain their factors with operator*, whose left operand acts first. Products and interpolation do
 * not renormalise, so rounding can build up over a long chain until the caller uses Normalize.
 * Rotate and the axis getters assume unit length and would otherwise scale or distort the result.
 */
#include "core/Quaternion.h"

#include "core/MathUtil.h"
#include "core/Matrix4.h"

#include <cmath>

Quaternion Quaternion::FromAxisAngle(const Vector3& axis, float angle)
{
    const float s = std::sin(0.5f * angle);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle)};
}

Quaternion Quaternion::FromLookDirection(const Vector3& forward, const Vector3& up)
{
    return QuaternionFromMatrix(MakeBasisMatrix(forward, up));
}

Quaternion Quaternion::FromAzimuthElevation(float azimuth, float elevation)
{
    // At an elevation of pi/2 the X rotation has angle 0 and only the azimuth turns.
    return FromAxisAngle(Vector3::kAxisX, elevation - kHalfPi) * FromAxisAngle(Vector3::kAxisY, azimuth);
}

Quaternion Quaternion::FromZAxisTo(const Vector3& direction)
{
    if (direction.IsZero())
        return kIdentity;
    const Vector3 d = direction.GetNormalized();
    const Vector3 axis = Vector3::kAxisZ.Cross(d);
    // The cross product's length is the sine of the angle to +Z. Below about 0.03 it is too short
    // to give a dependable axis, so directions near +Z take the identity and those near -Z a half
    // turn about X.
    if (axis.LengthSq() < 0.001f)
        return d.z > 0.0f ? kIdentity : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    Quaternion q = FromAxisAngle(axis.GetNormalized(), ClampedAcos(d.z));
    q.Normalize();
    return q;
}

Quaternion& Quaternion::operator*=(const Quaternion& b)
{
    // The old components are copied because each line below still needs those already overwritten.
    const Quaternion a = *this;
    x = a.w * b.x + a.x * b.w + a.z * b.y - a.y * b.z;
    y = a.w * b.y + a.y * b.w + a.x * b.z - a.z * b.x;
    z = a.w * b.z + a.z * b.w + a.y * b.x - a.x * b.y;
    w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
    return *this;
}

Quaternion Quaternion::operator*(const Quaternion& b) const
{
    Quaternion product = *this;
    product *= b;
    return product;
}

void Quaternion::Normalize()
{
    const float inverseNorm = 1.0f / std::sqrt(Dot(*this));
    x *= inverseNorm;
    y *= inverseNorm;
    z *= inverseNorm;
    w *= inverseNorm;
}

Quaternion Quaternion::Inverse() const
{
    const float inverseLength = 1.0f / std::sqrt(Dot(*this));
    return {-x * inverseLength, -y * inverseLength, -z * inverseLength, w * inverseLength};
}

void Quaternion::Rotate(Vector3& v) const
{
    // q v q* expanded: v + w t + u x t with u the vector part and t = 2 (u x v).
    const Vector3 u(x, y, z);
    const Vector3 t = 2.0f * u.Cross(v);
    v += w * t + u.Cross(t);
}

Vector3 Quaternion::GetAxisX() const
{
    return {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)};
}

Vector3 Quaternion::GetAxisY() const
{
    return {2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)};
}

Vector3 Quaternion::GetAxisZ() const
{
    return {2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)};
}

void Quaternion::ToAxisAngle(Vector3& axis, float& angle) const
{
    // Rounding can push w slightly past 1, where acos and the square root would give NaN.
    const float clampedW = w < -1.0f ? -1.0f : (w > 1.0f ? 1.0f : w);
    angle = 2.0f * std::acos(clampedW);
    float s = std::sqrt(1.0f - clampedW * clampedW);
    // Near angle 0 the axis is arbitrary; avoid blowing up the division.
    if (std::fabs(s) < 0.0005f)
        s = 1.0f;
    axis = Vector3(x, y, z).Divide(s);
}

Quaternion Quaternion::Slerp(const Quaternion& other, float t) const
{
    float d = Dot(other);
    float sign = 1.0f;
    // Take the shorter arc: q and -q are the same rotation.
    if (d < 0.0f)
    {
        sign = -1.0f;
        d = -d;
    }
    // These linear weights stay in use when d is at least about 0.99995, which is a theta of
    // roughly 0.01 radians or less.
    float weightA = 1.0f - t;
    float weightB = t;
    // Nearly equal rotations interpolate linearly, since sin(theta) vanishes.
    if (1.0f - d > 0.00005f)
    {
        const float theta = ClampedAcos(d);
        const float inverseSin = 1.0f / std::sin(theta);
        weightA = std::sin((1.0f - t) * theta) * inverseSin;
        weightB = std::sin(t * theta) * inverseSin;
    }
    weightB *= sign;
    return {weightA * x + weightB * other.x, weightA * y + weightB * other.y, weightA * z + weightB * other.z,
            weightA * w + weightB * other.w};
}

Quaternion Quaternion::SlerpTo(float t, const Quaternion& a, const Quaternion& b)
{
    return a.Slerp(b, t);
}

Quaternion Quaternion::EaseSlerp(float t, const Quaternion& a, const Quaternion& b)
{
    // The sine starts fast and slows towards the end: t = 0.5 already gives a weight of about
    // 0.71.
    return a.Slerp(b, std::sin(t * kHalfPi));
}

Quaternion QuaternionFromMatrix(const Matrix4& matrix)
{
    const auto at = [&matrix](int r, int c) { return matrix.m[4 * r + c]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation matrix trace + 1 is 4w², so s is 2w and k is 1/(4w); the identity has
        // trace 3, giving s = 2 and w = 1.
        const float s = std::sqrt(trace + 1.0f);
        const float k = 0.5f / s;
        return {k * (at(1, 2) - at(2, 1)), k * (at(2, 0) - at(0, 2)), k * (at(0, 1) - at(1, 0)), 0.5f * s};
    }
    // Build from the largest diagonal element so the square root stays well away from 0.
    int i = 0;
    if (at(1, 1) > at(0, 0))
        i = 1;
    if (at(2, 2) > at(i, i))
        i = 2;
    // j and k follow i cyclically, which keeps the sign of w right in the last line. A half turn
    // about X has the diagonal 1, -1, -1, so i = 0, s = 2, x = 1 and w = 0.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float s = std::sqrt(at(i, i) - (at(j, j) + at(k, k)) + 1.0f);
    const float scale = 0.5f / s;
    float q[3];
    q[i] = 0.5f * s;
    q[j] = scale * (at(i, j) + at(j, i));
    q[k] = scale * (at(i, k) + at(k, i));
    return {q[0], q[1], q[2], scale * (at(j, k) - at(k, j))};
}

Quaternion QuaternionFromDirection(const Vector3& direction)
{
    const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // A positive turn about X takes +Z towards -Y, hence the negated y. atan2 uses only ratios, so
    // the direction need not be of unit length.
    const Quaternion pitch = Quaternion::FromAxisAngle(Vector3::kAxisX, std::atan2(-direction.y, horizontal));
    const Quaternion yaw = Quaternion::FromAxisAngle(Vector3::kAxisY, std::atan2(direction.x, direction.z));
    return pitch * yaw;
}
