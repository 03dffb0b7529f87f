/*
 * Pins down the matrix conventions: points are row vectors multiplied from the left, rows lie one
 * after another in memory and the translation is the last row. Small helpers build matrices from
 * plain numbers, so the expected values do not come from the operations under test. On that base
 * the tests go through products, conversion to and from quaternions, the rigid inverse, row
 * scaling and the basis built from a forward and an up direction.
 */
#include "core/MathUtil.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "tests/core/MathExpect.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Fills the matrix row by row. It takes at most 16 values, as nothing stops a longer list from
// writing past the end; elements not given keep their identity values.
Matrix4 FromElements(std::initializer_list<float> values)
{
    Matrix4 matrix;
    int i = 0;
    for (float v : values)
        matrix.m[i++] = v;
    return matrix;
}

Matrix4 Translation(const Vector3& t)
{
    Matrix4 matrix;
    matrix.m[12] = t.x;
    matrix.m[13] = t.y;
    matrix.m[14] = t.z;
    return matrix;
}

// The translation can go in first because setting the rotation leaves the last row alone, which
// RotationFromQuaternionKeepsTheTranslationRow checks.
Matrix4 RotationWithTranslation(const Quaternion& q, const Vector3& t)
{
    Matrix4 matrix = Translation(t);
    matrix.SetRotationFromQuaternion(q);
    return matrix;
}

// 1, 2, ... 16 in reading order: every element distinguishable.
const Matrix4 kCounting = FromElements({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});

TEST(Matrix4, DefaultIsIdentity)
{
    ExpectMatrixNear(Matrix4(), Matrix4::kIdentity, 0.0f);
    // Spelled out because the comparison above would also pass if the default matrix and kIdentity
    // were wrong in the same way.
    EXPECT_EQ(Matrix4::kIdentity.m[0], 1.0f);
    EXPECT_EQ(Matrix4::kIdentity.m[5], 1.0f);
    EXPECT_EQ(Matrix4::kIdentity.m[10], 1.0f);
    EXPECT_EQ(Matrix4::kIdentity.m[15], 1.0f);
    EXPECT_EQ(Matrix4::kIdentity.m[12], 0.0f);
}

TEST(Matrix4, PointsAndVectorsAreRowVectorsOnTheLeft)
{
    // A point counts as having w = 1: x is 1*1 + 2*5 + 3*9 + 13 = 51. The resulting w would be 72,
    // so the result also shows that there is no division by w.
    ExpectVectorNear(kCounting.TransformPoint({1, 2, 3}), {51, 58, 65});
    const Vector4 v = Vector4(1, 2, 3, 4) * kCounting;
    EXPECT_FLOAT_EQ(v.x, 90);
    EXPECT_FLOAT_EQ(v.y, 100);
    EXPECT_FLOAT_EQ(v.z, 110);
    EXPECT_FLOAT_EQ(v.w, 120);
    // With w = 0 the last row has no part in the result, and (1, 0, 0, 0) simply picks out row 0.
    const Vector4 direction = kCounting.TransformVector4({1, 0, 0, 0});
    EXPECT_FLOAT_EQ(direction.x, 1);
    EXPECT_FLOAT_EQ(direction.w, 4);
    ExpectVectorNear(TransformPointByMatrix({1, 2, 3}, kCounting), {51, 58, 65});
}

TEST(Matrix4, ProductAppliesThisFirstThenOther)
{
    const Matrix4 rotate = RotationWithTranslation(Quaternion::FromAxisAngle(Vector3::kAxisY, kHalfPi), {});
    const Matrix4 move = Translation({10, 0, 0});

    Matrix4 rotateThenMove = rotate;
    rotateThenMove *= move;
    // +X turns to -Z, then moves by 10 along X.
    ExpectVectorNear(rotateThenMove.TransformPoint({1, 0, 0}), {10, 0, -1});

    Matrix4 moveThenRotate = move;
    moveThenRotate *= rotate;
    // The move comes first here: (1, 0, 0) goes to (11, 0, 0), and the quarter turn takes that to
    // (0, 0, -11).
    ExpectVectorNear(moveThenRotate.TransformPoint({1, 0, 0}), {0, 0, -11});

    Matrix4 product = kCounting;
    product *= Matrix4::kIdentity;
    ExpectMatrixNear(product, kCounting, 0.0f);
    // Multiplies the counting matrix by itself, where a mix-up of rows and columns shows: element
    // 7 is 5*4 + 6*8 + 7*12 + 8*16 = 280.
    product *= kCounting;
    EXPECT_FLOAT_EQ(product.m[0], 90);   // row 0 . column 0
    EXPECT_FLOAT_EQ(product.m[7], 280);  // row 1 . column 3
    EXPECT_FLOAT_EQ(product.m[13], 484); // row 3 . column 1
}

// Direct3D's left-handed rotations about the three axes (row-vector form).
Matrix4 AxisRotation(int axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    switch (axis)
    {
    // Each row is the image of one axis. For a small positive angle, +Y turns towards +Z here, +X
    // towards -Z in case 1 and +X towards +Y in the default case, which serves axis 2.
    case 0:
        return FromElements({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
    case 1:
        return FromElements({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
    default:
        return FromElements({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
}

TEST(Matrix4, RotationFromQuaternionMatchesTheAxisRotations)
{
    const Vector3 axes[3] = {Vector3::kAxisX, Vector3::kAxisY, Vector3::kAxisZ};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float angle : {0.3f, -1.2f, 2.5f, kPi})
        {
            SCOPED_TRACE(testing::Message() << "axis " << axis << " angle " << angle);
            Matrix4 matrix;
            matrix.SetRotationFromQuaternion(Quaternion::FromAxisAngle(axes[axis], angle));
            ExpectMatrixNear(matrix, AxisRotation(axis, angle));
        }
    }
}

TEST(Matrix4, RotationFromQuaternionKeepsTheTranslationRow)
{
    Matrix4 matrix = Translation({4, -5, 6});
    matrix.SetRotationFromQuaternion(Quaternion::FromAxisAngle(Vector3::kAxisZ, 1.0f));
    EXPECT_EQ(matrix.m[12], 4.0f);
    EXPECT_EQ(matrix.m[13], -5.0f);
    EXPECT_EQ(matrix.m[14], 6.0f);
    EXPECT_EQ(matrix.m[15], 1.0f);
}

TEST(Matrix4, QuaternionRoundTripsThroughTheMatrix)
{
    // Rotations that take each branch of the conversion: positive trace, and the
    // largest diagonal element on X, Y and Z (half turns and near half turns).
    const Quaternion rotations[] = {
        Quaternion::kIdentity,
        Quaternion::FromAxisAngle(Vector3(1, 2, 3).GetNormalized(), 0.7f),
        Quaternion::FromAxisAngle(Vector3::kAxisX, kPi),
        Quaternion::FromAxisAngle(Vector3::kAxisY, kPi),
        Quaternion::FromAxisAngle(Vector3::kAxisZ, kPi),
        Quaternion::FromAxisAngle(Vector3(0.9f, 0.3f, -0.1f).GetNormalized(), 3.0f),
        Quaternion::FromAxisAngle(Vector3(-0.2f, 0.9f, 0.4f).GetNormalized(), 2.8f),
        Quaternion::FromAxisAngle(Vector3(0.1f, -0.3f, 0.95f).GetNormalized(), -2.9f),
        Quaternion::FromAxisAngle(Vector3(-1, 1, 1).GetNormalized(), 2.0944f),
    };
    // The last rotation is a third of a turn about a diagonal: its trace and all three diagonal
    // elements are close to 0, so the choice of branch is nearly a tie.
    for (const Quaternion& q : rotations)
    {
        SCOPED_TRACE(testing::Message() << q.x << ", " << q.y << ", " << q.z << ", " << q.w);
        Matrix4 matrix;
        matrix.SetRotationFromQuaternion(q);
        // Compared up to sign, since q and -q give the same matrix and the sign cannot be
        // recovered from it.
        ExpectSameRotation(QuaternionFromMatrix(matrix), q);
    }
}

TEST(Matrix4, QuaternionFromMatrixIgnoresTheTranslation)
{
    const Quaternion q = Quaternion::FromAxisAngle(Vector3::kAxisY, 0.5f);
    ExpectSameRotation(QuaternionFromMatrix(RotationWithTranslation(q, {100, 200, 300})), q);
}

TEST(Matrix4, InverseRigidUndoesRotationAndTranslation)
{
    const Matrix4 matrices[] = {
        Translation({1, 2, 3}),
        RotationWithTranslation(Quaternion::FromAxisAngle(Vector3::kAxisZ, 0.4f), {0, 0, 0}),
        RotationWithTranslation(Quaternion::FromAxisAngle(Vector3(1, -1, 2).GetNormalized(), 2.2f),
                                {5, -7, 9}),
    };
    for (const Matrix4& matrix : matrices)
    {
        const Matrix4 inverse = matrix.InverseRigid();
        Matrix4 product = matrix;
        // The product is tested in both orders, because a translation inverted without regard to
        // the rotation could cancel on neither or only one side.
        product *= inverse;
        ExpectMatrixNear(product, Matrix4::kIdentity);
        product = inverse;
        product *= matrix;
        ExpectMatrixNear(product, Matrix4::kIdentity);
        // The last column must be exactly (0, 0, 0, 1), not just close to it, so that repeated use
        // brings no drift into w.
        EXPECT_EQ(inverse.m[3], 0.0f);
        EXPECT_EQ(inverse.m[7], 0.0f);
        EXPECT_EQ(inverse.m[11], 0.0f);
        EXPECT_EQ(inverse.m[15], 1.0f);
    }
}

TEST(Matrix4, ScaleRowsScalesBeforeRotating)
{
    const Quaternion q = Quaternion::FromAxisAngle(Vector3::kAxisY, kHalfPi);
    Matrix4 matrix = RotationWithTranslation(q, {1, 0, 0});
    // Unequal factors reveal the order: scaling after the turn would take (1, 1, 1) to (2, 3, -4)
    // instead. The translation of 1 is then added unscaled, which gives x = 5.
    matrix.ScaleRows({2, 3, 4});
    // (1, 1, 1) scales to (2, 3, 4); the quarter turn about Y takes it to (4, 3, -2).
    ExpectVectorNear(matrix.TransformPoint({1, 1, 1}), {5, 3, -2});
    EXPECT_EQ(matrix.m[12], 1.0f);
}

TEST(MakeBasisMatrix, RowsAreRightUpForward)
{
    ExpectMatrixNear(MakeBasisMatrix(Vector3::kAxisZ, Vector3::kAxisY), Matrix4::kIdentity);
    // Lengths 3 and 2 are normalised away. Right is up cross forward, so Y cross X gives (0, 0,
    // -1) as the first row.
    ExpectMatrixNear(MakeBasisMatrix({3, 0, 0}, {0, 2, 0}),
                     FromElements({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(MakeBasisMatrix, BuildsAnOrthonormalBasisWithTheIdentitysHandedness)
{
    // Several up vectors are not perpendicular to their forward, for instance (0, 1, 0) with (1,
    // 2, 3). Forward has to keep its direction, and up is the one that gives way.
    const struct
    {
        Vector3 forward;
        Vector3 up;
    } cases[] = {
        {{1, 2, 3}, {0, 1, 0}}, {{0, -1, 1}, {0, 1, 0.2f}}, {{-4, 0.5f, -1}, GetUpVector({-4, 0.5f, -1})},
        {{0, 1, 0}, {0, 0, 1}}, {{0.2f, 0, -1}, {1, 1, 0}},
    };
    for (const auto& c : cases)
    {
        const Matrix4 basis = MakeBasisMatrix(c.forward, c.up);
        const Vector3 right(basis.m[0], basis.m[1], basis.m[2]);
        const Vector3 up(basis.m[4], basis.m[5], basis.m[6]);
        const Vector3 forward(basis.m[8], basis.m[9], basis.m[10]);
        ExpectVectorNear(forward, c.forward.GetNormalized());
        EXPECT_NEAR(right.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(up.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(right.Dot(up), 0.0f, 1e-5f);
        EXPECT_NEAR(right.Dot(forward), 0.0f, 1e-5f);
        EXPECT_NEAR(up.Dot(forward), 0.0f, 1e-5f);
        // The corrected up may tilt but must stay on the side of the one given; together with the
        // cross product below, this rules out a basis that is flipped or mirrored.
        EXPECT_GT(up.Dot(c.up), 0.0f);
        ExpectVectorNear(right.Cross(up), forward);
        EXPECT_EQ(basis.m[15], 1.0f);
        EXPECT_EQ(basis.m[12], 0.0f);
    }
}
} // namespace
