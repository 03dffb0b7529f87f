/*
 * Checks transforms made of position, rotation and scale against small cases worked out by hand.
 * Most inputs come from one helper that passes the scale through SetScale, which also decides what
 * HasScale reports. Results are compared part by part within tolerances, and composed results are
 * compared with applying the same steps one after another. The shared rotations are constants and
 * each test builds its own transforms, so no test depends on another having run.
 */
#include "core/Transform.h"
#include "core/MathUtil.h"
#include "tests/core/MathExpect.h"

#include <gtest/gtest.h>

namespace
{
// The constructor takes no scale, so it is set afterwards. A scale of {1, 1, 1} leaves HasScale
// false, just as if none had been given.
Transform MakeTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    Transform transform(position, rotation);
    transform.SetScale(scale);
    return transform;
}

// Compares rotations by what they do to a probe vector and the full transform by its parts.
void ExpectTransformNear(const Transform& actual, const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale, bool hasScale)
{
    ExpectVectorNear(actual.position, position, 1e-4f);
    ExpectSameRotation(actual.rotation, rotation, 1e-4f);
    ExpectVectorNear(actual.GetScale(), scale, 1e-5f);
    // The flag is compared on its own, since a scale within tolerance of 1 does not show whether
    // the flag was cleared.
    EXPECT_EQ(actual.HasScale(), hasScale);
}

// This turn takes (1, 0, 0) to (0, 0, -1), which the worked positions below rely on.
const Quaternion kQuarterY = Quaternion::FromAxisAngle(Vector3::kAxisY, kHalfPi);
const Quaternion kTiltX = Quaternion::FromAxisAngle(Vector3::kAxisX, 0.3f);

TEST(Transform, IdentityAndConstruction)
{
    const Transform& identity = Transform::kIdentity;
    ExpectVectorNear(identity.position, Vector3::kZero, 0.0f);
    EXPECT_EQ(identity.rotation.w, 1.0f);
    ExpectVectorNear(identity.GetScale(), Vector3::kUnitScale, 0.0f);
    EXPECT_FALSE(identity.HasScale());

    const Transform placed({1, 2, 3}, kQuarterY);
    ExpectVectorNear(placed.GetScale(), Vector3::kUnitScale, 0.0f);
    EXPECT_FALSE(placed.HasScale());
}

// A component 5e-7 away from 1 snaps and one 1e-5 away is kept, so the limit lies between the two.
// One kept component is enough to set the flag, and -1 counts as a scale although its size is 1.
TEST(Transform, SetScaleSnapsNearUnitScales)
{
    const struct
    {
        Vector3 scale;
        bool hasScale;
    } cases[] = {
        {{1.0000005f, 1, 1}, false}, {{1, 1, 0.9999995f}, false}, {{1, 1, 1}, false},
        {{1.00001f, 1, 1}, true},    {{1, 0.99999f, 1}, true},    {{2, 2, 2}, true},
        {{-1, 1, 1}, true},
    };
    for (const auto& c : cases)
    {
        Transform transform;
        transform.SetScale(c.scale);
        EXPECT_EQ(transform.HasScale(), c.hasScale) << c.scale.x << ", " << c.scale.y << ", " << c.scale.z;
        if (c.hasScale)
            ExpectVectorNear(transform.GetScale(), c.scale, 0.0f);
        else
            ExpectVectorNear(transform.GetScale(), Vector3::kUnitScale, 0.0f); // exactly 1
    }
}

TEST(Transform, PointsScaleThenRotateThenMove)
{
    const Transform transform = MakeTransform({1, 2, 3}, kQuarterY, {2, 1, 1});
    // (1, 0, 0) scales to (2, 0, 0), turns to (0, 0, -2), moves to (1, 2, 1).
    ExpectVectorNear(transform.TransformPoint({1, 0, 0}), {1, 2, 1});
    // The inverse runs the steps backwards: taking off the position gives (0, 0, -2), turning back
    // gives (2, 0, 0), and dividing by the scale gives (1, 0, 0).
    ExpectVectorNear(transform.InverseTransformPoint({1, 2, 1}), {1, 0, 0});
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(-3, 4, 0.5f), Vector3(10, -1, 2)})
    {
        ExpectVectorNear(transform.InverseTransformPoint(transform.TransformPoint(p)), p, 1e-4f);
        // The matrix has to apply scale, rotation and position in the same order as
        // TransformPoint, or the uneven x scale would show as a difference.
        ExpectVectorNear(transform.ToMatrix().TransformPoint(p), transform.TransformPoint(p), 1e-4f);
    }
}

// The position {5, 5, 5} must not influence a direction. Without a scale the length survives, 3 in
// and 3 out, while with a scale the result has length 1.
TEST(Transform, InverseTransformDirectionUndoesRotationAndScale)
{
    const Transform unscaled({5, 5, 5}, kQuarterY);
    ExpectVectorNear(unscaled.InverseTransformDirection({0, 0, -3}), {3, 0, 0});

    const Transform scaled = MakeTransform({5, 5, 5}, kQuarterY, {2, 1, 1});
    // Local (1, 1, 0) maps to the world direction (0, 1, -2); back again it is normalised.
    const Vector3 local = scaled.InverseTransformDirection({0, 1, -2});
    // (0, 1, -2) turns back to (2, 1, 0), dividing by the scale gives (1, 1, 0), and normalising
    // gives about (0.707, 0.707, 0).
    ExpectVectorNear(local, Vector3(1, 1, 0).GetNormalized());
}

TEST(Transform, InterpolateSlerpsAndLerps)
{
    const Transform a = MakeTransform({0, 0, 0}, Quaternion::kIdentity, {0.5f, 1, 1});
    const Transform b =
        MakeTransform({10, -4, 2}, Quaternion::FromAxisAngle(Vector3::kAxisZ, 1.0f), {1.5f, 1, 1});
    ExpectTransformNear(a.Interpolate(b, 0.0f), a.position, a.rotation, {0.5f, 1, 1}, true);
    ExpectTransformNear(a.Interpolate(b, 1.0f), b.position, b.rotation, {1.5f, 1, 1}, true);
    // Half-way the scale is back to exactly 1, so the flag clears.
    ExpectTransformNear(a.Interpolate(b, 0.5f), {5, -2, 1}, Quaternion::FromAxisAngle(Vector3::kAxisZ, 0.5f),
                        {1, 1, 1}, false);
    // Both start from the transform's own part: a quarter of the way from 0 to 4 is 1, and
    // half-way from 0.5 to 2.5 is 1.5.
    ExpectVectorNear(a.LerpPosition({4, 4, 4}, 0.25f), {1, 1, 1});
    ExpectVectorNear(a.LerpScale({2.5f, 3, 1}, 0.5f), {1.5f, 2, 1});
}

// Modes 1 and 7 place the child fully, but 7 keeps the child's own scale. Mode 2 adds the
// positions, 10 + 1 = 11, and mode 6 first multiplies the parent's by the factor, 10 * 2.5 + 1 =
// 26; both keep the child's rotation. Mode 4 yields the negated parent position and mode 5 the
// inverse parent rotation. The values 0 and 99 give no offset and no rotation, yet still multiply
// the scales.
TEST(Transform, CombineModes)
{
    const Transform parent = MakeTransform({10, 0, 0}, kQuarterY, {2, 2, 2});
    const Transform child = MakeTransform({1, 0, 0}, kTiltX, {1, 3, 1});
    // The left factor acts first, so the child's tilt comes before the parent's turn.
    const Quaternion tiltThenParent = kTiltX * kQuarterY;
    const Vector3 inheritedScale(2, 6, 2);
    const struct
    {
        int mode;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    } cases[] = {
        // Child (1, 0, 0) scaled to (2, 0, 0), turned to (0, 0, -2), moved by the parent.
        {1, {10, 0, -2}, tiltThenParent, inheritedScale},
        {2, {11, 0, 0}, kTiltX, inheritedScale},
        {3, {0, 0, 0}, tiltThenParent, inheritedScale},
        {4, {-10, 0, 0}, Quaternion::kIdentity, inheritedScale},
        {5, {0, 0, 0}, kQuarterY.Inverse(), inheritedScale},
        {6, {26, 0, 0}, kTiltX, inheritedScale},
        {7, {10, 0, -2}, tiltThenParent, {1, 3, 1}},
        {0, {0, 0, 0}, Quaternion::kIdentity, inheritedScale},
        {99, {0, 0, 0}, Quaternion::kIdentity, inheritedScale},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        const float factor = 2.5f;
        ExpectTransformNear(parent.Combine(child, c.mode, factor), c.position, c.rotation, c.scale, true);
        // The methods for single parts must agree with Combine in every mode listed.
        ExpectVectorNear(parent.CombinePosition(child.position, c.mode, factor), c.position, 1e-4f);
        ExpectSameRotation(parent.CombineRotation(child.rotation, c.mode), c.rotation, 1e-4f);
        ExpectVectorNear(parent.CombineScale(child.GetScale(), c.mode), c.scale);
    }
}

// The parent's scale is uniform on purpose: an uneven scale applied after a rotated child would
// shear, and position, rotation and scale cannot express a shear, so the chained points would no
// longer match.
TEST(Transform, CombineFullModeChainsThePlacements)
{
    const Transform parent = MakeTransform(
        {3, -1, 2}, Quaternion::FromAxisAngle(Vector3(1, 2, 0).GetNormalized(), 0.9f), {2, 2, 2});
    const Transform child = MakeTransform({1, 4, -2}, kTiltX, {1, 0.5f, 3});
    const Transform world = parent.Combine(child, 1, 1.0f);
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-4, 0.5f, 1)})
        ExpectVectorNear(world.TransformPoint(p), parent.TransformPoint(child.TransformPoint(p)), 1e-4f);
}

// Mode 7 takes the child's missing scale despite the parent's 4, and in mode 1 neither side has a
// scale to pass on.
TEST(Transform, CombineWithoutScaleLeavesTheFlagClear)
{
    const Transform parent = MakeTransform({1, 1, 1}, kQuarterY, {4, 4, 4});
    const Transform child({0, 1, 0}, kTiltX);
    EXPECT_FALSE(parent.Combine(child, 7, 1.0f).HasScale());
    EXPECT_FALSE(Transform({1, 1, 1}, kQuarterY).Combine(child, 1, 1.0f).HasScale());
}

// The target's position is scaled and then moved, but not turned: (1, 1, 1) becomes (2, 2, 2),
// then (3, 2, 2). Its rotation comes first in the product, followed by the step's.
TEST(Transform, ApplyStepMovesTurnsAndScalesTheTarget)
{
    const Transform step = MakeTransform({1, 0, 0}, kQuarterY, {2, 2, 2});
    Transform target = MakeTransform({1, 1, 1}, kTiltX, {1, 1, 1});
    step.ApplyStep(target);
    ExpectTransformNear(target, {3, 2, 2}, kTiltX * kQuarterY, {2, 2, 2}, true);

    // Without a scale the step only moves and turns.
    const Transform move({0, 0, 1}, Quaternion::kIdentity);
    Transform still = MakeTransform({1, 2, 3}, Quaternion::kIdentity, {1, 1, 1});
    move.ApplyStep(still);
    ExpectTransformNear(still, {1, 2, 4}, Quaternion::kIdentity, {1, 1, 1}, false);

    // Either flag keeps the result scaled.
    Transform scaled = MakeTransform({0, 0, 0}, Quaternion::kIdentity, {3, 1, 1});
    move.ApplyStep(scaled);
    ExpectTransformNear(scaled, {0, 0, 1}, Quaternion::kIdentity, {3, 1, 1}, true);
}

TEST(Transform, CopyKeepsScaleAndFlag)
{
    const Transform source = MakeTransform({1, 2, 3}, kTiltX, {2, 1, 1});
    Transform copy;
    copy = source;
    ExpectTransformNear(copy, {1, 2, 3}, kTiltX, {2, 1, 1}, true);
    // Assigning an unscaled transform has to clear both the flag and the x scale of 2 left by the
    // first assignment.
    copy = Transform::kIdentity;
    ExpectTransformNear(copy, {0, 0, 0}, Quaternion::kIdentity, {1, 1, 1}, false);
}
} // namespace
