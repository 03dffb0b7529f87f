/*
 * Checks how a bounded float keeps its value between its limits, either by clamping or by wrapping
 * round in whole spans. Wrap is first tried on const ranges, where it changes the caller's
 * variable and returns how many spans were taken off. The later tests call setters on the same
 * range several times, so an expected value builds on the calls before it.
 */
#include "effects/ValueRange.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(ValueRangeTest, WrapBringsValuesIntoTheRangeAndCountsTheSpans)
{
    struct Case
    {
        float min, max, in, out;
        int count;
    };
    // Both bounds count as inside: 2.0 in 0..1 loses one span and stops at 1.0, not 0.0. Spans
    // added count as negative: -2.5 needs three to reach 0.5, giving -3.
    const Case cases[] = {
        {0.0f, 1.0f, 1.5f, 0.5f, 1},   {0.0f, 1.0f, 2.0f, 1.0f, 1},   {0.0f, 1.0f, -0.25f, 0.75f, -1},
        {0.0f, 1.0f, 1.0f, 1.0f, 0},   {0.0f, 1.0f, 0.0f, 0.0f, 0},   {0.0f, 1.0f, 3.25f, 0.25f, 3},
        {0.0f, 1.0f, -1.0f, 0.0f, -1}, {0.0f, 1.0f, -2.5f, 0.5f, -3}, {2.0f, 4.0f, 5.0f, 3.0f, 1},
        {2.0f, 4.0f, 1.0f, 3.0f, -1},  {-1.0f, 1.0f, 3.0f, 1.0f, 1},
    };
    for (const Case& c : cases)
    {
        const ValueRange range(c.min, c.max, 0.0f, true);
        float v = c.in;
        EXPECT_EQ(range.Wrap(v), c.count) << c.in << " in " << c.min << ".." << c.max;
        EXPECT_FLOAT_EQ(v, c.out) << c.in << " in " << c.min << ".." << c.max;
    }
}

TEST(ValueRangeTest, WrapOfAFarOrInfiniteValueEndsInTheRange)
{
    const ValueRange angles(0.0f, 6.2831855f, 0.0f, true);
    for (float far : {1e30f, -1e30f, INFINITY, -INFINITY, NAN})
    {
        float v = far;
        angles.Wrap(v);
        EXPECT_GE(v, 0.0f) << far;
        EXPECT_LE(v, 6.2831855f) << far;
    }
    // An empty range has no span to step by.
    const ValueRange point(1.0f, 1.0f, 1.0f, true);
    float v = 5.0f;
    EXPECT_EQ(point.Wrap(v), 0);
    EXPECT_EQ(v, 1.0f);
}

TEST(ValueRangeTest, SetValueAndAddClampOrWrap)
{
    ValueRange clamped(0.0f, 10.0f, 5.0f, false);
    EXPECT_EQ(clamped.SetValue(12.0f), 10.0f);
    EXPECT_EQ(clamped.Add(-25.0f), 0.0f);
    EXPECT_EQ(clamped.Add(4.0f), 4.0f);

    ValueRange wrapped(0.0f, 10.0f, 5.0f, true);
    EXPECT_EQ(wrapped.SetValue(12.0f), 2.0f);
    // 2 - 3 is -1, which comes back in at the top as 9.
    EXPECT_EQ(wrapped.Add(-3.0f), 9.0f);
}

TEST(ValueRangeTest, BoundsThatWouldInvertTheRangeSwapAndRefitTheValue)
{
    ValueRange range(0.0f, 10.0f, 8.0f, false);
    // A minimum of 20 above the maximum of 10 makes the range 10..20, which lifts the value from 8
    // to 10.
    range.SetMin(20.0f);
    EXPECT_EQ(range.GetMin(), 10.0f);
    EXPECT_EQ(range.GetMax(), 20.0f);
    EXPECT_EQ(range.GetValue(), 10.0f);

    range.SetMax(5.0f);
    EXPECT_EQ(range.GetMin(), 5.0f);
    EXPECT_EQ(range.GetMax(), 10.0f);

    range.SetMax(7.0f);
    EXPECT_EQ(range.GetMax(), 7.0f);
    EXPECT_EQ(range.GetValue(), 7.0f);

    range.SetRange(30.0f, 20.0f);
    EXPECT_EQ(range.GetMin(), 20.0f);
    EXPECT_EQ(range.GetMax(), 30.0f);
    EXPECT_EQ(range.GetValue(), 20.0f);
}
} // namespace
