/*
 * Checks byte storage: a buffer whose size is kept apart from its capacity, a plain block that has
 * only a capacity, and two byte helpers that return the end of what they wrote. The capacity rule
 * is a static function, so it is tested first with bare numbers and then seen at work through
 * SetSize. The other tests write known bytes, change the storage and compare what is left, since
 * keeping or discarding bytes is what tells the operations apart.
 */
#include "core/ByteBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// One call of the capacity rule: the capacity held, the bytes needed, whether growth doubles, and
// the capacity that must come out.
struct CapacityCase
{
    int32_t capacity;
    int32_t needed;
    bool doubling;
    int32_t expected;
};

TEST(ByteBuffer, CapacityRuleGrowsByStepsAndShrinksBySlack)
{
    const CapacityCase cases[] = {
        {0, 1, false, 32},      // a new String's terminator
        {32, 32, false, 32},    // exactly full: kept
        {32, 34, false, 64},    // excess 2: one step
        {32, 64, false, 96},    // excess of exactly one step still adds one more
        {320, 100, false, 192}, // spare 220: one slack given back
        {320, 251, false, 320}, // spare 69 is below the slack
        {320, 192, false, 192}, // spare of exactly one slack shrinks
        {512, 0, false, 0},     // spare 512: four slacks
        {32, 40, true, 80},     // doubling takes twice the need
    };
    for (const CapacityCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.capacity << " -> " << c.needed);
        // The step is 32 and the slack 128. Growth adds excess / 32 + 1 steps in whole numbers, so
        // 32 to 34 adds one step and 32 to 64 adds two. Shrinking takes off spare / 128 slacks, so
        // 320 with 100 needed loses one and gives 192.
        EXPECT_EQ(ByteBuffer::NextCapacity(c.capacity, c.needed, 32, 128, c.doubling), c.expected);
    }
}

TEST(ByteBuffer, CapacityNearTheTopOfTheRangeDoesNotWrap)
{
    const int32_t big = 0x7FFFFFF0;
    // The excess is 240, which asks for eight steps or 256 bytes. Added to 0x7FFFFF00 that is
    // 0x80000000, one past the largest int32_t. Twice the need overflows in the doubling call
    // below as well. Only a result no smaller than the need is required.
    EXPECT_GE(ByteBuffer::NextCapacity(0x7FFFFF00, big, 32, 128, false), big);
    EXPECT_GE(ByteBuffer::NextCapacity(0, big, 32, 128, true), big);
}

TEST(ByteBuffer, SetSizeKeepsLeadingBytesAcrossReallocation)
{
    ByteBuffer buffer;
    buffer.SetSize(5);
    std::memcpy(buffer.GetData(), "hello", 5);
    buffer.SetSize(300);
    // From 32 the excess is 268, so nine steps of 32 are added.
    EXPECT_EQ(buffer.GetCapacity(), 320);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "hello", 5), 0);
    buffer.SetSize(3);
    EXPECT_EQ(buffer.GetSize(), 3);
    // The spare is 317, which holds two whole slacks: 320 - 256 = 64.
    EXPECT_EQ(buffer.GetCapacity(), 64);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "hel", 3), 0);
}

TEST(ByteBuffer, AppendJoinsBytesAndMayAppendItself)
{
    ByteBuffer a;
    a.SetSize(3);
    std::memcpy(a.GetData(), "abc", 3);
    ByteBuffer b;
    b.SetSize(2);
    std::memcpy(b.GetData(), "de", 2);
    a.Append(b);
    ASSERT_EQ(a.GetSize(), 5);
    EXPECT_EQ(std::memcmp(a.GetData(), "abcde", 5), 0);
    // Source and target are one object, so the number of bytes to copy is the size before the
    // call, 5, although the size becomes 10.
    a.Append(a);
    ASSERT_EQ(a.GetSize(), 10);
    EXPECT_EQ(std::memcmp(a.GetData(), "abcdeabcde", 10), 0);
}

TEST(ByteBuffer, SetCapacityIsExactAndReportsNoChange)
{
    ByteBuffer buffer;
    buffer.SetSize(10);
    std::memcpy(buffer.GetData(), "0123456789", 10);
    // SetSize(10) has already brought the capacity to 32, so nothing changes and the answer is
    // false.
    EXPECT_FALSE(buffer.SetCapacity(32));
    EXPECT_TRUE(buffer.SetCapacity(1000));
    EXPECT_EQ(buffer.GetCapacity(), 1000);
    EXPECT_EQ(buffer.GetSize(), 10);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "0123456789", 10), 0);
    // A capacity below the size cuts the size down with it, so the size never exceeds the storage.
    EXPECT_TRUE(buffer.SetCapacity(4));
    EXPECT_EQ(buffer.GetCapacity(), 4);
    EXPECT_EQ(buffer.GetSize(), 4);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "0123", 4), 0);
}

TEST(ByteBlock, ReallocateKeepsAndResizeDiscards)
{
    ByteBlock block(4);
    std::memcpy(block.GetData(), "wxyz", 4);
    EXPECT_FALSE(block.Reallocate(4));
    EXPECT_FALSE(block.Resize(4));
    EXPECT_TRUE(block.Reallocate(2));
    EXPECT_EQ(std::memcmp(block.GetData(), "wx", 2), 0);
    // An empty block has a null data pointer, so code that uses the pointer must look at the
    // capacity first.
    EXPECT_TRUE(block.Resize(0));
    EXPECT_EQ(block.GetData(), nullptr);
}

TEST(ByteBlock, CopiesAreDeep)
{
    ByteBlock block(3);
    std::memcpy(block.GetData(), "abc", 3);
    const ByteBlock copy(block);
    // Changing the source after the copy shows that the two share no bytes.
    block.GetData()[0] = 'z';
    ASSERT_EQ(copy.GetCapacity(), 3);
    EXPECT_NE(copy.GetData(), block.GetData());
    EXPECT_EQ(std::memcmp(copy.GetData(), "abc", 3), 0);
}

TEST(ByteBlock, BytesSurviveMovesBetweenInlineAndHeapBlocks)
{
    // Capacities on both sides of the inline limit, crossing it both ways.
    const int32_t capacities[] = {
        5, ByteBlock::kInlineCapacity, ByteBlock::kInlineCapacity + 1, 200, 32, 7, 100, 0, 40};
    ByteBlock block;
    std::string written; // what the block held before each move
    for (const int32_t capacity : capacities)
    {
        SCOPED_TRACE(capacity);
        block.Reallocate(capacity);
        ASSERT_EQ(block.GetCapacity(), capacity);
        // Growing keeps all the old bytes and shrinking only those that fit: from 200 to 32 the
        // first 32 must survive.
        const size_t kept = std::min<size_t>(written.size(), static_cast<size_t>(capacity));
        if (kept > 0)
        {
            EXPECT_EQ(std::string(block.GetData(), kept), written.substr(0, kept));
        }
        written.clear();
        // The letters start at a place that depends on the capacity, 'f' for 5 and 'h' for 7, so
        // bytes left over from another round are unlikely to pass for the right ones.
        for (int32_t i = 0; i < capacity; ++i)
            written += static_cast<char>('a' + (i + capacity) % 26);
        if (capacity > 0)
            std::memcpy(block.GetData(), written.data(), written.size());
    }
}

TEST(ByteBlock, CopiesBetweenInlineAndHeapBlocksAreDeep)
{
    ByteBlock small(4);
    std::memcpy(small.GetData(), "tiny", 4);
    ByteBlock large(100);
    std::memset(large.GetData(), 'L', 100);

    ByteBlock target(small);
    // Assignment takes over the capacity as well as the bytes, here from 4 up to 100 and further
    // down back to 4. Each source is changed afterwards to show that the target has its own bytes.
    target = large;
    large.GetData()[0] = 'x';
    ASSERT_EQ(target.GetCapacity(), 100);
    EXPECT_EQ(std::string(target.GetData(), 100), std::string(100, 'L'));
    target = small;
    small.GetData()[0] = 'x';
    ASSERT_EQ(target.GetCapacity(), 4);
    EXPECT_EQ(std::string(target.GetData(), 4), "tiny");
    const ByteBlock copy(large);
    EXPECT_NE(copy.GetData(), large.GetData());
    EXPECT_EQ(copy.GetData()[0], 'x');
}

TEST(ByteBlock, MemCopyCopiesForwardsOneByteAtATime)
{
    // Overlapping ranges show the order: a target behind its source repeats the first bytes.
    char behind[] = "abcdef";
    // Each step reads the byte the step before has just written, so the first 'a' spreads over
    // four places. A copy that allowed for the overlap would give "aabcdf".
    MemCopy(behind + 1, behind, 4);
    EXPECT_STREQ(behind, "aaaaaf");
    char ahead[] = "abcdef";
    MemCopy(ahead, ahead + 2, 4);
    EXPECT_STREQ(ahead, "cdefef");
}

TEST(ByteBlock, MemCopyAndMemFillReturnTheEnd)
{
    // The zeroed array ends the text after the five bytes written, as neither helper is relied on
    // to add a terminator.
    char target[8] = {};
    char* end = MemFill(target, 'x', 3);
    EXPECT_EQ(end, target + 3);
    end = MemCopy(end, "ab", 2);
    EXPECT_EQ(end, target + 5);
    EXPECT_STREQ(target, "xxxab");
}
} // namespace
