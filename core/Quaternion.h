#pragma once
// Rotation quaternion (x, y, z, w), w the scalar part. Products follow Direct3D's
// order: a * b rotates first by a, then by b.

#include "core/Vector3.h"

struct Matrix4;

struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion kIdentity;

    // The rotation by angle radians about a unit axis: (axis * sin(angle/2), cos(angle/2)).
    static Quaternion FromAxisAngle(const Vector3& axis, float angle);
    // The rotation whose matrix rows are MakeBasisMatrix(forward, up): local Z along
    // forward, local Y towards up.
    static Quaternion FromLookDirection(const Vector3& forward, const Vector3& up);
    // The rotation about X by (elevation - pi/2), then about Y by the azimuth.
    static Quaternion FromAzimuthElevation(float azimuth, float elevation);
    // The rotation taking (0, 0, 1) onto the direction; identity for the zero vector.
    static Quaternion FromZAxisTo(const Vector3& direction);

    // Rotates first by this, then by b (the Hamilton product b (x) this).
    Quaternion& operator*=(const Quaternion& b);
    Quaternion operator*(const Quaternion& b) const;

    // Four-component dot product.
    constexpr float Dot(const Quaternion& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    // Divides all four components by the norm.
    void Normalize();
    // The conjugate divided by the length; the inverse rotation of a unit quaternion.
    Quaternion Inverse() const;

    // Rotates the vector in place (q v q*); the quaternion must be of unit length.
    void Rotate(Vector3& v) const;
    // The rotated X axis (right).
    Vector3 GetAxisX() const;
    // The rotated Y axis (up).
    Vector3 GetAxisY() const;
    // The rotated Z axis (forward).
    Vector3 GetAxisZ() const;
    // Unit axis and angle in radians of the rotation; the axis is not meaningful for angle 0.
    void ToAxisAngle(Vector3& axis, float& angle) const;

    // Spherical interpolation from this towards other along the shorter arc; not normalised.
    Quaternion Slerp(const Quaternion& other, float t) const;
    // a.Slerp(b, t).
    static Quaternion SlerpTo(float t, const Quaternion& a, const Quaternion& b);
    // a.Slerp(b, sin(t * pi/2)).
    static Quaternion EaseSlerp(float t, const Quaternion& a, const Quaternion& b);
};

inline constexpr Quaternion Quaternion::kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// The rotation part of a row-vector matrix as a quaternion.
Quaternion QuaternionFromMatrix(const Matrix4& m);
// The rotation turning +Z towards the direction without roll: pitch about X, then yaw
// about Y; identity for the zero vector.
Quaternion QuaternionFromDirection(const Vector3& direction);
