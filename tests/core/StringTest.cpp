/*
 * Pins down the behaviour of String: its block sizes, deep copies, formatting, comparison,
 * searching, cutting, case conversion and number parsing. Most groups are tables of rows, each run
 * under a SCOPED_TRACE so that a failure names its input. Several tests first bring a string to a
 * known capacity, then change it and check both text and capacity, since moving to another block
 * is where characters could be lost. Self-referencing calls, where the argument lies in the
 * string's own block, are checked for assignment, appending, formatting and splitting.
 */
#include "core/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace
{
TEST(String, EmptyTextOwnsABlockWithTerminator)
{
    const String empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetCapacity(), 32);
    EXPECT_EQ(empty.c_str()[0], '\0');
    // The cast gives the null pointer the type const char*, which selects the constructor from
    // text. Null then counts as empty text.
    EXPECT_EQ(String(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(String('\0').GetLength(), 0);
    EXPECT_EQ(String('x'), "x");
    EXPECT_TRUE(String::GetEmpty().IsEmpty());
}

struct ResizeCase
{
    int32_t startLength;
    int32_t newLength;
    int32_t expectedCapacity;
};

// The capacity must hold the length plus a terminator and comes in steps of 32. Shrinking gives
// memory back only in slacks of 128, so small changes of length do not reallocate.
TEST(String, ResizeFollowsTheCapacityRule)
{
    // Length 300 needs 301, rounded up to 320. Going to 99 needs 100 and leaves 220 spare, which
    // is one slack: 320 - 128 = 192. Going to 250 leaves only 69 spare, so the block stays. Going
    // to 0 leaves 319 spare: 320 - 256 = 64.
    const ResizeCase cases[] = {
        {0, 33, 64},                   // needed 34: one step over 32
        {0, 31, 32},                   // needed 32 fits exactly
        {300, 99, 192},                // capacity 320 gives back one slack
        {300, 250, 320}, {300, 0, 64}, // spare 319: two slacks
    };
    for (const ResizeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.startLength << " -> " << c.newLength);
        String text;
        text.Resize(c.startLength);
        if (c.startLength == 300)
        {
            // The expected capacities of the shrinking rows are counted down from 320, so they
            // mean nothing if the starting block differs.
            ASSERT_EQ(text.GetCapacity(), 320);
        }
        text.Resize(c.newLength);
        EXPECT_EQ(text.GetLength(), c.newLength);
        EXPECT_EQ(text.GetCapacity(), c.expectedCapacity);
        EXPECT_EQ(text.c_str()[c.newLength], '\0');
    }
}

TEST(String, ResizeKeepsTheLeadingCharacters)
{
    // Growing and then shrinking passes through a larger block, and the first three characters
    // must survive both steps.
    String text("abcdef");
    text.Resize(200);
    text.Resize(3);
    EXPECT_EQ(text, "abc");
}

TEST(String, TextSurvivesLeavingAndReenteringTheSmallestBlock)
{
    // 150 characters need capacity 160; three leave a spare of 156, one slack back to 32.
    String text("abc");
    // Resize sets the length but the test does not rely on what the new characters hold, so the
    // loop fills positions 3 to 149 before the text is compared.
    text.Resize(150);
    for (int32_t i = 3; i < 150; ++i)
        *text.CharPtrAt(i) = 'z';
    ASSERT_EQ(text.GetCapacity(), 160);
    // The copy is made while the text is long and read after the original has shrunk, so it must
    // own a block of its own.
    const String longCopy(text);
    text.Resize(3);
    EXPECT_EQ(text.GetCapacity(), 32);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(longCopy.GetLength(), 150);
    EXPECT_EQ(std::string(longCopy.c_str()), "abc" + std::string(147, 'z'));
}

TEST(String, CopiesAreDeep)
{
    String original("shared?");
    const String copy(original);
    String assigned;
    assigned = original;
    original.ToUpper();
    EXPECT_EQ(copy, "shared?");
    EXPECT_EQ(assigned, "shared?");
    // This compares the two addresses, not the texts, so it proves that the blocks are separate.
    EXPECT_NE(copy.c_str(), original.c_str());
}

TEST(String, AssignmentFromItsOwnCharacters)
{
    String text;
    text.Resize(300);
    for (int32_t i = 0; i < 300; ++i)
        *text.CharPtrAt(i) = static_cast<char>('a' + i % 26);
    // The tail lies in the block that the shrinking assignment reallocates.
    text = text.CharPtrAt(295);
    // Character 295 is the letter at 295 % 26 = 9, which is "j", and the remaining five characters
    // run to "n". They come out right only if they are copied before the old block is released.
    EXPECT_EQ(text, "jklmn");
    // Here the source is the start of the string's own block, so the assignment must leave the
    // text as it was.
    text = text.c_str();
    EXPECT_EQ(text, "jklmn");
}

TEST(String, AppendAndConcatenate)
{
    String text("ab");
    text.Append("cd");
    text += String("e");
    EXPECT_EQ(text, "abcde");
    EXPECT_EQ(text.GetLength(), 5);
    // The argument is the string itself, so its length has to be taken before the append changes
    // it: 5 characters become 10, not more.
    text.Append(text);
    EXPECT_EQ(text, "abcdeabcde");
    EXPECT_EQ(String("x") + "y" + String("z"), "xyz");
    EXPECT_EQ(String() + String(), "");
}

TEST(String, FormatReplacesAndAppendFormatAppends)
{
    String text("old");
    text.Format("%s_MenuItem%d", "menu", 3);
    EXPECT_EQ(text, "menu_MenuItem3");
    text.AppendFormat("/%d", 7);
    EXPECT_EQ(text, "menu_MenuItem3/7");
    // A String may be formatted from its own text.
    text.Format("[%s]", text.c_str());
    EXPECT_EQ(text, "[menu_MenuItem3/7]");
}

TEST(String, FormatCutsAt8191Characters)
{
    // 9000 characters exceed the limit on one formatted piece, which is cut without an error.
    const std::string longText(9000, 'q');
    String text;
    text.Format("%s", longText.c_str());
    EXPECT_EQ(text.GetLength(), 8191);
    EXPECT_EQ(std::string(text.c_str()), longText.substr(0, 8191));

    String appended("ab");
    appended.AppendFormat("%s", longText.c_str());
    // The limit applies to the formatted piece alone, so the two characters already in the string
    // come on top of it.
    EXPECT_EQ(appended.GetLength(), 2 + 8191);
}

TEST(String, FormatBufferIsPerThread)
{
    // Each thread formats 5000 copies of its own letter, well under the 8191 limit, so the full
    // text can be compared. With a buffer shared between threads, letters of the other thread
    // could appear in the result. The loop stops at the first mismatch.
    auto work = [](char letter, bool* ok)
    {
        const std::string expected(5000, letter);
        for (int i = 0; i < 300 && *ok; ++i)
        {
            String text;
            text.Format("%s", expected.c_str());
            *ok = std::string(text.c_str()) == expected;
        }
    };
    // Each thread writes only its own flag, and the flags are read after both joins, so the test
    // itself has no data race.
    bool firstOk = true;
    bool secondOk = true;
    std::thread first(work, 'a', &firstOk);
    std::thread second(work, 'b', &secondOk);
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
}

struct FromFloatCase
{
    float value;
    int32_t decimals;
    const char* expected;
};

TEST(String, FromFloatDropsDecimalsOfWholeNumbers)
{
    // The decision to drop decimals is made on the rounded text: 1.999 prints as 2.00 and becomes
    // "2", and -0.001 becomes "0" without a minus sign. -4.25 is exact in binary, so at one
    // decimal it is a tie, which goes to the even digit: -4.2. With zero decimals 2.6 still rounds
    // to 3.
    const FromFloatCase cases[] = {
        {2.0f, 2, "2"},
        {2.5f, 2, "2.50"},
        {1.999f, 2, "2"}, // printed as 2.00 first
        {3.0f, 1, "3"},
        {3.0f, 0, "3"},
        {2.6f, 0, "3"},
        {-0.001f, 2, "0"},
        {-4.25f, 1, "-4.2"},
        {3e9f, 2, "3000000000"}, // beyond int32: no "%d"
        {-5e9f, 1, "-5000000000"},
        {std::numeric_limits<float>::infinity(), 2, "inf"},
    };
    for (const FromFloatCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
        EXPECT_EQ(String::FromFloat(c.value, c.decimals), c.expected);
    }
}

TEST(String, ComparisonIsByUnsignedBytes)
{
    EXPECT_TRUE(String("abc") < String("abd"));
    EXPECT_TRUE(String("ab") < String("abc"));
    EXPECT_TRUE(String("z") < String("\xE0")); // CP1251 letters sort after ASCII
    EXPECT_TRUE(String("\xE0") > String("z"));
    EXPECT_FALSE(String("abc") < String("abc"));
    // CompareStrings is expected to give exactly -1, 0 or 1, not just a value of the right sign.
    EXPECT_EQ(CompareStrings("a", "b"), -1);
    EXPECT_EQ(CompareStrings("b", "b"), 0);
    // FF is 255 as an unsigned byte and therefore above "b"; read as a signed char it would be -1
    // and sort below it.
    EXPECT_EQ(CompareStrings("\xFF", "b"), 1);
    EXPECT_EQ(CompareStringsReversed("a", "b"), 1);
}

TEST(String, EqualityWithNullText)
{
    // A typed variable makes the comparison use the const char* overload. Null equals an empty
    // string and differs from any other.
    const char* none = nullptr;
    EXPECT_TRUE(String() == none);
    EXPECT_FALSE(String("a") == none);
    EXPECT_TRUE(String("a") == "a");
    EXPECT_TRUE(String("a") != "A");
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_FALSE(String("abc") == String("ab"));
}

// The search covers the text from start to its end. With reverse set it still covers that same
// tail, but gives the last match in it instead of the first.
struct FindCase
{
    const char* text;
    char c;
    int32_t start;
    bool reverse;
    int32_t expected;
};

TEST(String, FindCharFromCoversTheTail)
{
    // In "abcabc" a reverse search for "b" from 0 gives 4, but from 5 the tail is only "c" and the
    // result is -1. Results are positions in the whole text, not in the tail. A negative start
    // finds nothing.
    const FindCase cases[] = {
        {"abcabc", 'b', 0, false, 1},   {"abcabc", 'b', 2, false, 4},  {"abcabc", 'b', 0, true, 4},
        {"abcabc", 'b', 5, true, -1},   {"abcabc", 'a', 6, false, -1}, // start at the length
        {"abcabc", 'a', -1, false, -1}, {"", 'a', 0, false, -1},
    };
    for (const FindCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.c << " from " << c.start);
        EXPECT_EQ(String(c.text).FindCharFrom(c.c, c.start, c.reverse), c.expected);
    }
}

TEST(String, FindVariants)
{
    const String text("DATA\\GUI\\main.scr");
    EXPECT_EQ(text.FindChar('\\'), 4);
    EXPECT_EQ(text.FindLastChar('\\'), 8);
    EXPECT_EQ(text.FindChar('#'), -1);
    EXPECT_EQ(text.FindLastChar('#'), -1);
    EXPECT_EQ(text.Find("GUI"), 5);
    EXPECT_EQ(text.Find("DATA"), 0);
    EXPECT_EQ(text.Find("gui"), -1);
    // Null is accepted as a search text and simply not found.
    EXPECT_EQ(text.Find(nullptr), -1);
}

struct SubCase
{
    const char* text;
    int32_t start;
    int32_t count;
    const char* expected;
};

TEST(String, MidCutsAndCountsFromTheEnd)
{
    // A negative start counts from the end: -3 on six characters starts at 3 and gives "def", with
    // the count of 10 cut to what is left. -9 would land before the text and starts at 0 instead.
    // A zero or negative count gives an empty string.
    const SubCase cases[] = {
        {"abcdef", 1, 2, "bc"},    {"abcdef", 0, 0, ""},    {"abcdef", 2, -1, ""},
        {"abcdef", -3, 10, "def"}, {"abcdef", 4, 10, "ef"}, {"abcdef", 9, 2, ""}, // past the end: empty
        {"abcdef", -9, 2, "ab"},                                                  // before the start: clamped
    };
    for (const SubCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.start << "," << c.count);
        EXPECT_EQ(String(c.text).Mid(c.start, c.count), c.expected);
    }
}

TEST(String, LeftAndRight)
{
    const String text("abc");
    EXPECT_EQ(text.Left(2), "ab");
    EXPECT_EQ(text.Left(10), "abc");
    EXPECT_EQ(text.Left(-1), "");
    EXPECT_EQ(text.Right(2), "bc");
    EXPECT_EQ(text.Right(10), "abc");
    EXPECT_EQ(text.Right(0), "");
    // Both calls return new strings and leave the source as it was.
    EXPECT_EQ(text, "abc");
}

TEST(String, CharPtrAtCountsNegativeFromTheEnd)
{
    String text("abcd");
    EXPECT_EQ(*text.CharPtrAt(0), 'a');
    // -1 means length - 1, the last character before the terminator. The pointer is writable, so
    // -2 in a text of four changes index 2.
    EXPECT_EQ(*text.CharPtrAt(-1), 'd');
    *text.CharPtrAt(-2) = 'X';
    EXPECT_EQ(text, "abXd");
}

struct SplitCase
{
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
};

TEST(String, SplitFileName)
{
    // The folder ends at the last backslash, or at the last slash if there is no backslash. The
    // extension starts after the last dot behind that separator, so "c.d.e" splits into "c.d" and
    // "e". Neither the separator nor the final dot is part of a result.
    const SplitCase cases[] = {
        {"DATA\\GUI\\main.scr", "DATA\\GUI", "main", "scr"},
        {"a/b\\c.d.e", "a/b", "c.d", "e"}, // a backslash wins over a later slash
        {"data/gui/x.ini", "data/gui", "x", "ini"},
        {"noext", "", "noext", ""},
        {"dir\\", "dir", "", ""},
        {"\\root.txt", "", "root", "txt"},
        {"v1.2\\readme", "v1.2", "readme", ""}, // a dotted folder gives no extension
        {"Sector 7.final", "", "Sector 7", "final"},
        {"", "", "", ""},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The outputs start as "x" so that a part expected to be empty must really be written, not
        // just left alone.
        String folder("x");
        String name("x");
        String extension("x");
        String(c.path).SplitFileName(&folder, &name, &extension);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
    }
    String onlyName;
    // Null marks a part the caller does not want.
    String("a\\b.c").SplitFileName(nullptr, &onlyName, nullptr);
    EXPECT_EQ(onlyName, "b");
    String self("a\\b.c");
    // The output is the string being split, so its parts have to be found before it is
    // overwritten.
    self.SplitFileName(nullptr, nullptr, &self);
    EXPECT_EQ(self, "c");
}

TEST(String, CaseConversionCoversCp1251Letters)
{
    // ASCII, А/а, Я/я, Ё/ё, І/і, Ї/ї, then digits and punctuation that stay.
    String text("abcXYZ\xC0\xE0\xDF\xFF\xA8\xB8\xB2\xB3\xAF\xBF"
                "09_!");
    // The conversion runs on a temporary copy, so text still holds both cases for ToLower below.
    // The literals are split before "09_!" because a hex escape takes in all hex digits that
    // follow it, and the 0 and 9 would become part of the last byte.
    EXPECT_EQ(String(text).ToUpper(), "ABCXYZ\xC0\xC0\xDF\xDF\xA8\xA8\xB2\xB2\xAF\xAF"
                                      "09_!");
    EXPECT_EQ(text.ToLower(), "abcxyz\xE0\xE0\xFF\xFF\xB8\xB8\xB3\xB3\xBF\xBF"
                              "09_!");
    EXPECT_EQ(text, "abcxyz\xE0\xE0\xFF\xFF\xB8\xB8\xB3\xB3\xBF\xBF"
                    "09_!"); // in place
}

TEST(String, ReplaceReturnsTheLength)
{
    String path("DATA\\AI\\AI.ini");
    // The result is the length of the text, 14, not the number of characters replaced, which is 2.
    EXPECT_EQ(path.Replace('\\', '/'), 14);
    EXPECT_EQ(path, "DATA/AI/AI.ini");
}

struct TrimCase
{
    const char* text;
    const char* expected;
};

TEST(String, TrimSpacesRemovesBlanksAndTabsOnly)
{
    // Blanks inside the text stay, a text of blanks only becomes empty, and a newline is not
    // trimmed even at the ends.
    const TrimCase cases[] = {
        {" \ta b\t ", "a b"}, {"   ", ""}, {"", ""}, {"ab", "ab"}, {"\na\n", "\na\n"},
    };
    for (const TrimCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        String text(c.text);
        text.TrimSpaces();
        EXPECT_EQ(text, c.expected);
    }
}

TEST(String, TrimCharRemovesFromBothEnds)
{
    // A run of the character is removed at either end, and one between other characters stays.
    const TrimCase cases[] = {
        {"\"quoted\"", "quoted"},
        {"\"\"\"", ""},
        {"a\"b", "a\"b"},
        {"\"\"x", "x"},
    };
    for (const TrimCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        String text(c.text);
        text.TrimChar('"');
        EXPECT_EQ(text, c.expected);
    }
}

TEST(String, TrimmingGivesMemoryBack)
{
    String text;
    text.Resize(300);
    for (int32_t i = 0; i < 300; ++i)
        *text.CharPtrAt(i) = ' ';
    *text.CharPtrAt(150) = 'a';
    *text.CharPtrAt(151) = 'b';
    ASSERT_EQ(text.GetCapacity(), 320);
    text.TrimSpaces();
    EXPECT_EQ(text, "ab");
    // "ab" needs 3 of the 320, which leaves 317 spare: two slacks of 128 go back and 64 remain.
    EXPECT_EQ(text.GetCapacity(), 64);
}

struct IntCase
{
    const char* text;
    int32_t expected;
};

TEST(String, ToIntReadsDecimalHexAndOctal)
{
    // The prefix picks the base: 0x or 0X for hex, a leading 0 for octal, otherwise decimal.
    // Reading stops at the first character that is not a digit of that base, so "12abc" gives 12
    // and "09" gives 0. Text with no digits gives 0.
    const IntCase cases[] = {
        {"010", 8},         {"0x1A", 26},   {"0X1a", 26},
        {"abc", 0},         {"", 0},        {" -12", -12},
        {"+7", 7},          {"12abc", 12},  {"09", 0}, // octal stops at 9
        {"0x", 0},          {"-0x10", -16}, {"2147483647", 2147483647},
        {"4294967295", -1}, // 32 bits wrap
    };
    for (const IntCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).ToInt(), c.expected);
    }
}

struct FloatCase
{
    const char* text;
    float expected;
};

TEST(String, ToFloatReadsDecimalNumbersOnly)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The longest valid decimal number at the start counts, after leading blanks. An exponent
    // without digits is ignored, so "1e" is 1. Text without a number gives 0, and so do the words
    // inf and nan. A value too large for a float becomes infinity with its sign, and one too small
    // becomes 0.
    const FloatCase cases[] = {
        {"1.5", 1.5f},   {"  -2.25e1", -22.5f}, {".5", 0.5f},   {"5.", 5.0f},
        {"1e", 1.0f},    {"3e+2x", 300.0f},     {"abc", 0.0f},  {"", 0.0f},
        {".", 0.0f},     {"-", 0.0f},           {"0x10", 0.0f}, // hex is not read
        {"inf", 0.0f},   {"nan", 0.0f},         {"1e40", inf},  {"-1e40", -inf},
        {"1e-50", 0.0f}, {"0.1 0.2", 0.1f},
    };
    for (const FloatCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).ToFloat(), c.expected);
    }
}
} // namespace
