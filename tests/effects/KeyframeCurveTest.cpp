/*
 * Checks keyframe curves of numbers, vectors and rotations: the order of their keys, the search
 * for the key that governs a time, and the value for each kind of interpolation, with and without
 * wrapping. Evaluation finds the key at or before t, turns t into a fraction f of the interval to
 * the next key and blends by the kind. Times run from 0 to 1, and wrapping joins the last key to
 * the first across that end. Most expected values are worked out by hand from a few keys.
 */
#include "effects/KeyframeCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Pairs are written time first, while AddKey takes the value first, so the two are swapped here.
// Pairs of equal time would end up in reverse order, since a new key goes before its equals.
KeyframeCurve MakeCurve(std::initializer_list<std::pair<float, float>> timesAndValues)
{
    KeyframeCurve curve;
    for (const auto& [time, value] : timesAndValues)
        curve.AddKey(value, time);
    return curve;
}

TEST(KeyframeCurveTest, KeysStaySortedAndANewKeyGoesBeforeKeysOfItsTime)
{
    KeyframeCurve curve;
    EXPECT_EQ(curve.AddKey(1.0f, 1.0f), 1);
    curve.AddKey(0.25f, 0.0f);
    // 7 is added before 8 at the same time, yet 8 must come out first.
    curve.AddKey(7.0f, 0.5f);
    curve.AddKey(8.0f, 0.5f);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    const float times[] = {0.0f, 0.5f, 0.5f, 1.0f};
    const float values[] = {0.25f, 8.0f, 7.0f, 1.0f};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).time, times[i]) << i;
        EXPECT_EQ(curve.GetKey(i).value, values[i]) << i;
    }
}

TEST(KeyframeCurveTest, FindKeyIndexFallsBackToTheLastKeyOutsideTheKeys)
{
    EXPECT_EQ(KeyframeCurve().FindKeyIndex(0.5f), -1);
    EXPECT_EQ(MakeCurve({{0.3f, 1.0f}}).FindKeyIndex(0.9f), 0);
    const KeyframeCurve curve = MakeCurve({{0.2f, 1.0f}, {0.5f, 2.0f}, {0.8f, 3.0f}});
    // A key governs from its own time up to, but not including, the next key's time: 0.5 gives 1
    // and 0.79 still gives 1. Before the first key the answer is the last index, 2, not 0, which
    // is what wrapping starts from.
    const std::pair<float, int32_t> cases[] = {{0.1f, 2},  {0.2f, 0}, {0.3f, 0}, {0.5f, 1},
                                               {0.79f, 1}, {0.8f, 2}, {1.0f, 2}};
    for (const auto& [t, index] : cases)
        EXPECT_EQ(curve.FindKeyIndex(t), index) << t;
}

TEST(KeyframeCurveTest, EvaluatesEachKindBetweenTwoKeys)
{
    const KeyframeCurve curve = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    struct Case
    {
        int32_t kind;
        float t, value;
    };
    // The keys run from 0 to 1 in both time and value, so each result is the blend weight itself.
    // At 0.5 ease-in gives 1 - cos(pi / 4) and ease-out sin(pi / 4). Unknown kinds such as 9 and
    // -1 hold the earlier key, as a step does.
    const Case cases[] = {
        {kCurveStep, 0.5f, 0.0f},
        {kCurveLinear, 0.25f, 0.25f},
        {kCurveEaseIn, 0.5f, 0.29289322f},
        {kCurveEaseOut, 0.5f, 0.70710677f},
        {9, 0.5f, 0.0f},
        {-1, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(curve.Evaluate(c.t, c.kind, false), c.value, 1e-6f) << "kind " << c.kind;
}

TEST(KeyframeCurveTest, OutsideTheKeysWithoutWrapGivesTheLastValue)
{
    const KeyframeCurve curve = MakeCurve({{0.2f, 4.0f}, {0.8f, 6.0f}});
    for (int32_t kind = kCurveStep; kind <= kCurveSpline; ++kind)
    {
        EXPECT_EQ(curve.Evaluate(0.9f, kind, false), 6.0f) << kind;
        // Even before the first key the value is the last key's 6, not the first key's 4.
        EXPECT_EQ(curve.Evaluate(0.1f, kind, false), 6.0f) << kind;
    }
}

TEST(KeyframeCurveTest, WrappingInterpolatesFromTheLastKeyTowardsTheFirst)
{
    const KeyframeCurve curve = MakeCurve({{0.2f, 4.0f}, {0.8f, 6.0f}});
    // f = (0.9 - 0.8) / (1 - 0.8) = 0.5.
    EXPECT_NEAR(curve.Evaluate(0.9f, kCurveLinear, true), 5.0f, 1e-5f);
    // At t = 1 the fraction would be 1 and give the first key's 4, but the wrapped interval leaves
    // out its end and the last key's value stands.
    EXPECT_EQ(curve.Evaluate(1.0f, kCurveLinear, true), 6.0f);
}

TEST(KeyframeCurveTest, SplinePassesThroughItsKeysAndUsesTheNeighboursAsOuterPoints)
{
    // The values are the squares of the key numbers, so a middle segment with true neighbours
    // follows the parabola: half way between keys 1 and 2 it gives 1.5 * 1.5 = 2.25. End segments
    // differ, as their outer points are substitutes.
    const KeyframeCurve curve = MakeCurve({{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 4.0f}, {0.75f, 9.0f}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f, kCurveSpline, false), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f, kCurveSpline, false), 4.0f);
    // Between keys 1 and 2 with outer points 0 and 9 at f = 0.5:
    // 0.5 * (2 + 4 * 0.5 + (0 - 5 + 16 - 9) * 0.25 + (0 + 3 - 12 + 9) * 0.125) = 2.25.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.375f, kCurveSpline, false), 2.25f);
    // Without wrap the first segment repeats key 0 as its outer point: p0 = p1 = 0, p2 = 1, p3 = 4;
    // at f = 0.5: 0.5 * (0 + 0.5 + (0 - 0 + 4 - 4) * 0.25 + (0 + 0 - 3 + 4) * 0.125) = 0.3125.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.125f, kCurveSpline, false), 0.3125f);
    // With wrap the last key (9) stands before key 0: 0.5 * (0 + (1 - 9) * 0.5 + (18 - 0 + 4 - 4) * 0.25 +
    // (-9 + 0 - 3 + 4) * 0.125) = -0.25.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.125f, kCurveSpline, true), -0.25f);
    // Wrapped segment from the last key (9) to key 0 (0): outer points key 2 (4) and key 1 (1); at
    // f = (0.875 - 0.75) / 0.25 = 0.5: 0.5 * (18 + (0 - 4) * 0.5 + (8 - 45 + 0 - 1) * 0.25 + (-4 + 27 - 0 +
    // 1) * 0.125) = 4.75.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.875f, kCurveSpline, true), 4.75f);
}

TEST(KeyframeCurveTest, OneKeyGivesItsValueForEveryKind)
{
    const KeyframeCurve curve = MakeCurve({{0.4f, 3.0f}});
    VectorKeyframeCurve vectors;
    vectors.AddKey({1.0f, 2.0f, 3.0f}, 0.4f);
    QuaternionKeyframeCurve rotations;
    const Quaternion turned = Quaternion::FromAxisAngle(Vector3::kAxisY, 1.0f);
    rotations.AddKey(turned, 0.4f);
    // With one key there is no interval to divide by, so its value must come back whatever the
    // kind, the wrap or the side of the key that t is on.
    for (int32_t kind = kCurveStep; kind <= kCurveSpline; ++kind)
    {
        for (bool wrap : {false, true})
        {
            EXPECT_FLOAT_EQ(curve.Evaluate(0.9f, kind, wrap), 3.0f);
            EXPECT_FLOAT_EQ(vectors.Evaluate(0.1f, kind, wrap).z, 3.0f);
            EXPECT_NEAR(rotations.Evaluate(0.7f, kind, wrap).Dot(turned), 1.0f, 1e-5f);
        }
    }
}

TEST(KeyframeCurveTest, AnEmptyCurveGivesZero)
{
    EXPECT_EQ(KeyframeCurve().Evaluate(0.5f, kCurveSpline, true), 0.0f);
    EXPECT_TRUE(VectorKeyframeCurve().Evaluate(0.5f, kCurveLinear, false).IsZero());
    // An empty rotation curve gives the identity, with w = 1, because four zeros would not be a
    // rotation.
    const Quaternion identity = QuaternionKeyframeCurve().Evaluate(0.5f, kCurveLinear, false);
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
}

TEST(KeyframeCurveTest, VectorsInterpolatePerComponent)
{
    VectorKeyframeCurve curve;
    curve.AddKey({0.0f, 10.0f, -4.0f}, 0.0f);
    curve.AddKey({2.0f, 20.0f, 4.0f}, 1.0f);
    const Vector3 v = curve.Evaluate(0.5f, kCurveLinear, false);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 15.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
}

TEST(KeyframeCurveTest, RotationsSlerpAndMeasureTheWrappedIntervalFromTimeZero)
{
    QuaternionKeyframeCurve curve;
    curve.AddKey(Quaternion::kIdentity, 0.5f);
    // The angle runs from 0 to 1 radian, so the angle measured at a time equals the blend weight.
    curve.AddKey(Quaternion::FromAxisAngle(Vector3::kAxisY, 1.0f), 1.0f);
    Vector3 axis;
    float angle = 0.0f;
    // Linear and spline both slerp: half way is half the angle.
    for (int32_t kind : {kCurveLinear, kCurveSpline})
    {
        curve.Evaluate(0.75f, kind, false).ToAxisAngle(axis, angle);
        EXPECT_NEAR(angle, 0.5f, 1e-4f) << kind;
    }
    curve.Evaluate(0.75f, kCurveEaseOut, false).ToAxisAngle(axis, angle);
    // The ease-out weight at f = 0.5 is sin(pi / 4), about 0.707, and it scales the slerp in the
    // same way as it scales a number.
    EXPECT_NEAR(angle, std::sin(0.25f * 3.14159265f), 1e-4f);

    // Before the first key with wrap: from the last key (angle 1) towards the first (angle 0)
    // with f = t / (first key's time) = 0.25 / 0.5.
    curve.Evaluate(0.25f, kCurveLinear, true).ToAxisAngle(axis, angle);
    // The last key stands at 1, so the whole wrapped interval lies before the first key.
    EXPECT_NEAR(angle, 0.5f, 1e-4f);
}
} // namespace
