/*
 * Exercises StringArray by editing small arrays and comparing the whole result as text. Make turns
 * comma-joined text into an array, a test applies one edit or a sort, and Join turns the array
 * back into text, so one string comparison covers size, order and content together. The edit tests
 * run tables of EditCase rows. The growth test works on the array directly, because it depends on
 * an exact capacity.
 */
#include "core/StringArray.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Arrays are written as their elements joined by commas.
StringArray Make(const std::string& joined)
{
    // For "a,b" the first pass inserts "a" and moves start to 2. The second finds no comma, takes
    // the end as 3, inserts "b" and moves start to 4, which ends the loop. Empty text gives an
    // empty array, and a trailing comma adds no empty element.
    StringArray array;
    size_t start = 0;
    while (start < joined.size())
    {
        size_t end = joined.find(',', start);
        if (end == std::string::npos)
            end = joined.size();
        array.Insert(joined.substr(start, end - start).c_str(), -1);
        start = end + 1;
    }
    return array;
}

// An empty array and an array holding one empty string both give "", so a test that must tell them
// apart has to check GetSize as well.
std::string Join(const StringArray& array)
{
    std::string joined;
    for (int i = 0; i < array.GetSize(); ++i)
        joined += (i > 0 ? "," : "") + std::string(array[i].c_str());
    return joined;
}

// One row of the edit tables: done is the expected return value, and expected is the joined array
// after the call. The SetAt test compares only the joined text, so done has no effect there.
struct EditCase
{
    const char* initial;
    int index;
    bool done;
    const char* expected;
};

TEST(StringArray, InsertPlacesACopyOrAppends)
{
    // Insert appends for -1 and for an index past the end, such as 99 on two elements.
    const EditCase cases[] = {
        {"a,b", -1, true, "a,b,x"}, {"a,b", 0, true, "x,a,b"},  {"a,b", 1, true, "a,x,b"},
        {"a,b", 2, true, "a,b,x"},  {"a,b", 99, true, "a,b,x"}, {"", 0, true, "x"},
    };
    for (const EditCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initial << " at " << c.index);
        StringArray array = Make(c.initial);
        String text("x");
        EXPECT_EQ(array.Insert(text, c.index), c.done);
        // Overwriting the source after the insertion shows that the array holds its own copy of
        // the text.
        text = "changed";
        EXPECT_EQ(Join(array), c.expected);
    }
}

TEST(StringArray, InsertAtRefusesAnIndexOutsideTheArray)
{
    // Unlike Insert, InsertAt needs an index that already holds an element: 2 is refused on two
    // elements, and an empty array refuses even 0.
    const EditCase cases[] = {
        {"a,b", 0, true, "x,a,b"}, {"a,b", 1, true, "a,x,b"}, {"a,b", 2, false, "a,b"},
        {"a,b", -1, false, "a,b"}, {"", 0, false, ""},
    };
    for (const EditCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initial << " at " << c.index);
        StringArray array = Make(c.initial);
        EXPECT_EQ(array.InsertAt("x", c.index), c.done);
        EXPECT_EQ(Join(array), c.expected);
    }
}

TEST(StringArray, RemoveAtMovesTheLaterElementsDown)
{
    const EditCase cases[] = {
        {"a,b,c", 0, true, "b,c"},    {"a,b,c", 1, true, "a,c"},     {"a,b,c", 2, true, "a,b"},
        {"a,b,c", 3, false, "a,b,c"}, {"a,b,c", -1, false, "a,b,c"}, {"a", 0, true, ""},
    };
    for (const EditCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initial << " at " << c.index);
        StringArray array = Make(c.initial);
        EXPECT_EQ(array.RemoveAt(c.index), c.done);
        EXPECT_EQ(Join(array), c.expected);
    }
}

TEST(StringArray, SetAtReplacesOrAppends)
{
    const EditCase cases[] = {
        {"a,b", 0, true, "x,b"},    {"a,b", 1, true, "a,x"}, {"a,b", 2, true, "a,b,x"},
        {"a,b", -1, true, "a,b,x"}, {"", 0, true, "x"},
    };
    for (const EditCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initial << " at " << c.index);
        StringArray array = Make(c.initial);
        array.SetAt("x", c.index);
        EXPECT_EQ(Join(array), c.expected);
    }
}

// Inserting one of the array's own elements while the storage grows must copy the
// text before the old storage goes.
TEST(StringArray, InsertingAnOwnElementSurvivesGrowth)
{
    StringArray array;
    for (int i = 0; i < 31; ++i)
    {
        String text;
        text.Format("text number %d", i);
        array.Insert(text, -1);
    }
    // The test depends on this state: with 31 elements in 32 places, the two insertions below
    // bring the size to 33, so the storage must grow while the argument refers to an element
    // inside it.
    ASSERT_EQ(array.GetCapacity(), 32);
    array.Insert(array[3], 0);
    // The insertion at the front moved old element 3 to index 4, so this appends the same text
    // again.
    array.SetAt(array[4], -1);
    EXPECT_EQ(array.GetSize(), 33);
    EXPECT_EQ(array[0], "text number 3");
    EXPECT_EQ(array[4], "text number 3");
    EXPECT_EQ(array[32], "text number 3");
}

TEST(StringArray, SortOrdersBytesAscendingOrDescending)
{
    const struct
    {
        const char* initial;
        bool ascending;
        const char* expected;
    } cases[] = {
        {"b,a,c", false, "c,b,a"},
        {"b,a,c", true, "a,b,c"},
        {"\xE0,z,Z,ab,a", true, "Z,a,ab,z,\xE0"},
        {"\xE0,z,Z,ab,a", false, "\xE0,z,ab,a,Z"},
        {"", true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initial << (c.ascending ? " ascending" : " descending"));
        StringArray array = Make(c.initial);
        array.Sort(c.ascending);
        EXPECT_EQ(Join(array), c.expected);
    }
}
} // namespace
