#pragma once
// 4x4 float matrix in Direct3D's convention: row-major (element (r, c) at index
// 4r + c), points are row vectors multiplied on the left, translation in row 3.
// Rows 0, 1, 2 of a rotation are the rotated X, Y and Z axes.

#include "core/Vector3.h"
#include "core/Vector4.h"

struct Quaternion;

struct Matrix4
{
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    static const Matrix4 kIdentity;

    // (x, y, z, 1) * M, first three components.
    constexpr Vector3 TransformPoint(const Vector3& p) const
    {
        return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    }
    // The row vector times the matrix, all four components.
    constexpr Vector4 TransformVector4(const Vector4& v) const
    {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12],
                v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
                v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14],
                v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15]};
    }
    // this = this * other: applying the result applies this first, then other.
    Matrix4& operator*=(const Matrix4& other);
    // Inverse of a rotation-plus-translation matrix (transposed rotation, translation moved back).
    Matrix4 InverseRigid() const;
    // Multiplies the first three elements of rows 0, 1, 2 by s.x, s.y, s.z (scale before rotation).
    void ScaleRows(const Vector3& s);
    // Sets the 3x3 rotation part from a quaternion; the translation row is kept.
    void SetRotationFromQuaternion(const Quaternion& q);
};

inline constexpr Matrix4 Matrix4::kIdentity{};

// The row vector times the matrix (Matrix4::TransformVector4).
Vector4 operator*(const Vector4& v, const Matrix4& matrix);
// The point transformed by the matrix, translation included (Matrix4::TransformPoint).
Vector3 TransformPointByMatrix(const Vector3& p, const Matrix4& matrix);

// Rotation whose rows are right = up x forward, up' = forward x right and forward,
// all of unit length; the fourth row is (0, 0, 0, 1). forward and up must not be parallel.
Matrix4 MakeBasisMatrix(const Vector3& forward, const Vector3& up);
