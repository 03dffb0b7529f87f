/*
 * Feeds parameter text to ParameterList and checks the names and values it then holds, along with
 * their positions. The table test builds two strings of index:name=value entries, one from the
 * list through Show and one from the expected column, and compares them. The other tests cover
 * letter case in lookups, adding and replacing with Set, and whether parsing starts from an empty
 * list.
 */
#include "core/ParameterList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ParameterParseCase
{
    const char* text;
    // The parameters in order, written as name=value separated by "|".
    const char* expected;
};

// The list read back through its public lookups, in order of first appearance.
std::string Show(const ParameterList& list, const char* text)
{
    std::string shown;
    for (std::string remaining = text; !remaining.empty();)
    {
        const size_t bar = remaining.find('|');
        const std::string entry = remaining.substr(0, bar);
        remaining = bar == std::string::npos ? "" : remaining.substr(bar + 1);
        const std::string name = entry.substr(0, entry.find('='));
        const int index = list.IndexOf(HashString(name.c_str()));
        shown += (shown.empty() ? "" : "|") + std::to_string(index) + ":" + name + "=" +
                 list.GetValue(name.c_str()).c_str();
    }
    return shown;
}

TEST(ParameterList, ParsesNamesValuesQuotesAndComments)
{
    // A name without a value is stored once something follows it: -x alone gives an empty list,
    // while -x -y gives -x with an empty value and drops -y. A semicolon outside quotes ends the
    // text.
    const ParameterParseCase cases[] = {
        {"-loadlevel:demo", "-loadlevel=demo"},
        {"-loadlevel = demo", "-loadlevel=demo"},
        {"-loadlevel= demo", "-loadlevel=demo"},
        {"-loadlevel =demo", "-loadlevel=demo"},
        {"a b=c", "a=|b=c"},
        {"name=\"two words\"", "name=two words"},
        {"-x", ""},
        {"-x -y", "-x="},
        {"a=1;b=2", "a=1"},
        {"a=\"1;2\" b=3", "a=1;2|b=3"},
        {"-LoadLevel:X", "-loadlevel=X"},
        {"a=1 b=2 A=3", "a=3|b=2"},
        {"a\t=\r\n1\fb:2", "a=1|b=2"},
        {"path=\"C:\\data\\x y\" next=1", "path=C:\\data\\x y|next=1"},
        {"a=\"\" b=c", "a=|b=c"},
        {"a:\"\" b:c", "a=|b=c"},
        {"\"two words\"=v", "two words=v"},
        {"", ""},
        {"  ;a=1", ""},
    };
    for (const ParameterParseCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        ParameterList list;
        list.ParseText(c.text);
        std::string expected;
        int index = 0;
        for (std::string remaining = c.expected; !remaining.empty(); ++index)
        {
            const size_t bar = remaining.find('|');
            expected +=
                (expected.empty() ? "" : "|") + std::to_string(index) + ":" + remaining.substr(0, bar);
            remaining = bar == std::string::npos ? "" : remaining.substr(bar + 1);
        }
        // Show walks only the expected names, so an extra entry in the list is caught by this
        // count alone.
        EXPECT_EQ(list.GetCount(), index);
        EXPECT_EQ(Show(list, c.expected), expected);
    }
}

TEST(ParameterList, LooksNamesUpWithoutRegardToCase)
{
    ParameterList list;
    list.ParseText("-LoadLevel:x");
    EXPECT_TRUE(list.Has("-loadlevel"));
    EXPECT_TRUE(list.Has("-LOADLEVEL"));
    EXPECT_EQ(list.GetValue("-LOADLEVEL"), "x");
    EXPECT_EQ(list.IndexOf(HashString("-loadlevel")), 0);
    // IndexOf compares the hash as given, and names are kept under the hash of their lower-case
    // form, so a hash of the mixed-case spelling finds nothing.
    EXPECT_EQ(list.IndexOf(HashString("-LoadLevel")), -1);
    EXPECT_FALSE(list.Has("-other"));
    EXPECT_FALSE(list.Has(""));
    EXPECT_EQ(list.GetValue("-other"), "");
    EXPECT_EQ(list.GetValue(""), "");
}

TEST(ParameterList, SetReplacesOrAppendsAndRefusesAnEmptyName)
{
    ParameterList list;
    EXPECT_FALSE(list.Set("", "v"));
    EXPECT_TRUE(list.Set("First", "1"));
    EXPECT_TRUE(list.Set("second", "2"));
    // Replaces the value of First in place, so the count stays at 2 and the position at 0.
    EXPECT_TRUE(list.Set("FIRST", "3"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.IndexOf(HashString("first")), 0);
    EXPECT_EQ(list.GetValue("first"), "3");
}

TEST(ParameterList, ParseKeepsOrClearsTheList)
{
    ParameterList list;
    list.Parse("a=1", false);
    list.Parse("b=2", true);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetValue("a"), "1");
    list.Parse("c=3", false);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.Has("a"));
    // Null text still clears the list, taking the count from 1 to 0.
    list.ParseText(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}
} // namespace
