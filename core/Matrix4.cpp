/*
 * Matrix work for row vectors: products, the inverse of a rigid transform, and rotation parts
 * built from a quaternion or from two directions. Both rotation builders hand three axis vectors
 * to one helper that writes them as rows 0 to 2. The free functions only forward to the matrix's
 * own transform methods.
 */
#include "core/Matrix4.h"

#include "core/Quaternion.h"

namespace
{
// Writes the 3x3 part from three row vectors, leaving row 3 and column 3 alone.
void SetRotationRows(Matrix4& matrix, const Vector3 (&rows)[3])
{
    for (int r = 0; r < 3; ++r)
    {
        matrix.m[4 * r] = rows[r].x;
        matrix.m[4 * r + 1] = rows[r].y;
        matrix.m[4 * r + 2] = rows[r].z;
    }
}
} // namespace

Matrix4& Matrix4::operator*=(const Matrix4& other)
{
    // The product is built apart because other may be this same matrix, and because each row of m
    // is read for four sums.
    Matrix4 product;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * r + k] * other.m[4 * k + c];
            product.m[4 * r + c] = sum;
        }
    }
    *this = product;
    return *this;
}

Matrix4 Matrix4::InverseRigid() const
{
    // Transposing inverts only orthonormal rows, so a matrix that went through ScaleRows gives a
    // wrong result here.
    Matrix4 inverse;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            inverse.m[4 * r + c] = m[4 * c + r];
    }
    // The translation expressed in the rotated axes, negated.
    const Vector3 t(m[12], m[13], m[14]);
    for (int c = 0; c < 3; ++c)
        inverse.m[12 + c] = -t.Dot(Vector3(m[4 * c], m[4 * c + 1], m[4 * c + 2]));
    return inverse;
}

void Matrix4::ScaleRows(const Vector3& s)
{
    const float factors[3] = {s.x, s.y, s.z};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] *= factors[r];
    }
}

void Matrix4::SetRotationFromQuaternion(const Quaternion& q)
{
    // The rows are the images of the three axes, as Quaternion::GetAxisX/Y/Z give them.
    SetRotationRows(*this, {q.GetAxisX(), q.GetAxisY(), q.GetAxisZ()});
}

Vector4 operator*(const Vector4& v, const Matrix4& matrix)
{
    return matrix.TransformVector4(v);
}

Vector3 TransformPointByMatrix(const Vector3& p, const Matrix4& matrix)
{
    return matrix.TransformPoint(p);
}

Matrix4 MakeBasisMatrix(const Vector3& forward, const Vector3& up)
{
    const Vector3 f = forward.GetNormalized();
    const Vector3 u = up.GetNormalized();
    const Vector3 right = u.Cross(f).GetNormalized();
    const Vector3 trueUp = f.Cross(right);
    // With forward (0, 0, 1) and up (0, 1, 0), right is (1, 0, 0) and trueUp (0, 1, 0), the
    // identity.
    Matrix4 basis;
    SetRotationRows(basis, {right, trueUp, f});
    return basis;
}
