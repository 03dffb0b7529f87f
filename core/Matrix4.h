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
    Vector3 TransformPoint(const Vector3& p) const;
    // The row vector times the matrix, all four components.
    Vector4 TransformVector4(const Vector4& v) const;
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
