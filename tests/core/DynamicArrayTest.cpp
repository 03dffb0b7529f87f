/*
 * Tests how the array sizes its storage and what happens to elements when it grows, shrinks, is
 * copied or is cleared. Capacity follows from the size by a fixed rule, but existing storage is
 * kept while the new size fits. Strings and lists serve as elements where a plain byte copy would
 * not be enough.
 */
#include "core/DynamicArray.h"
#include "core/IndexedList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(DynamicArray, CapacityIsTheNextMultipleOfSixteenAboveTheSize)
{
    // For a size above zero the capacity is (size / 16 + 1) * 16, so 15 gives 16 but 16 already
    // gives 32, and 251 gives 256. Size 0 needs no storage at all.
    const struct
    {
        int size;
        int capacity;
    } cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}, {251, 256}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        DynamicArray<int> array;
        array.SetSize(c.size);
        EXPECT_EQ(array.GetSize(), c.size);
        EXPECT_EQ(array.GetCapacity(), c.capacity);
        EXPECT_EQ(array.GetData() == nullptr, c.capacity == 0);
    }
}

TEST(DynamicArray, SmallerSizesKeepTheStorageAndItsElements)
{
    DynamicArray<int> array;
    array.SetSize(16);
    for (int i = 0; i < 16; ++i)
        array[i] = i * 10;
    const int* storage = array.GetData();
    EXPECT_EQ(array.GetCapacity(), 32);

    // 31 is the largest size for which the rule gives 32. Passing through 0 must neither free the
    // storage nor reset the elements, since they are read back afterwards.
    for (const int size : {20, 0, 31, 16})
    {
        SCOPED_TRACE(size);
        array.SetSize(size);
        EXPECT_EQ(array.GetSize(), size);
        EXPECT_EQ(array.GetData(), storage);
        EXPECT_EQ(array.GetCapacity(), 32);
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(array[i], i * 10);
}

TEST(DynamicArray, GrowingKeepsTheElementsInOrder)
{
    DynamicArray<std::string> array;
    array.SetSize(3);
    array[0] = "zero";
    array[1] = std::string(100, 'x');
    array[2] = "two";
    array.SetSize(40);
    EXPECT_EQ(array.GetCapacity(), 48);
    EXPECT_EQ(array[0], "zero");
    EXPECT_EQ(array[1], std::string(100, 'x'));
    EXPECT_EQ(array[2], "two");
    EXPECT_EQ(array[39], "");
}

// Arrays of lists are sized once, before they hold anything; growing one that
// already holds items must still hand the nodes over intact.
TEST(DynamicArray, GrowingAnArrayOfListsMovesTheLists)
{
    int values[3] = {1, 2, 3};
    DynamicArray<IndexedList<int>> buckets;
    buckets.SetSize(251);
    EXPECT_EQ(buckets.GetCapacity(), 256);
    buckets[250].Append(&values[0]);
    buckets[250].Append(&values[1]);
    buckets[7].Append(&values[2]);
    buckets.SetSize(300);
    ASSERT_EQ(buckets[250].GetCount(), 2);
    EXPECT_EQ(buckets[250].GetItem(0), &values[0]);
    EXPECT_EQ(buckets[250].GetItem(1), &values[1]);
    EXPECT_EQ(buckets[7].GetItem(0), &values[2]);
    EXPECT_EQ(buckets[299].GetCount(), 0);
}

TEST(DynamicArray, CopiesAreDeepAndSizedByTheRule)
{
    DynamicArray<std::string> source;
    // Size 40 brings the capacity to 48, and shrinking to 2 keeps it. The copy is measured by the
    // size 2 instead, so it gets 16.
    source.SetSize(40);
    source.SetSize(2);
    source[0] = "a";
    source[1] = "b";
    DynamicArray<std::string> copy(source);
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetCapacity(), 16);
    copy[0] = "changed";
    EXPECT_EQ(source[0], "a");
    EXPECT_EQ(copy[1], "b");

    DynamicArray<std::string> assigned;
    assigned.SetSize(1);
    assigned = source;
    EXPECT_EQ(assigned.GetSize(), 2);
    EXPECT_EQ(assigned[0], "a");
    // This names the same object, so the next line assigns the array to itself. Freeing the
    // storage before copying would lose the elements.
    const DynamicArray<std::string>& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned[1], "b");
}

TEST(DynamicArray, ClearFreesTheStorage)
{
    DynamicArray<int> array;
    array.SetSize(5);
    array.Clear();
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    array.SetSize(1);
    EXPECT_EQ(array.GetCapacity(), 16);
}
} // namespace
