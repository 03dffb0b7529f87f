/*
 * Checks case mapping of single CP1251 bytes and conversion between CP1251 and UTF-8. The case
 * tests compare tables of bytes, and the conversion tests compare whole strings, including input
 * that the target cannot hold.
 */
#include "core/Cp1251.h"

#include <gtest/gtest.h>

namespace
{
struct CaseCase
{
    unsigned char upper;
    unsigned char lower;
};

TEST(Cp1251, CaseTablesPairLettersBothWays)
{
    const CaseCase cases[] = {
        {'A', 'a'}, {'Z', 'z'}, {0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8}, {0xB2, 0xB3}, {0xAF, 0xBF},
        {0xAA, 0xBA}, {0xA1, 0xA2}, {0x80, 0x90}, {0x8A, 0x9A},
    };
    for (const CaseCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "upper 0x" << std::hex << int(c.upper));
        EXPECT_EQ(Cp1251::ToLower(char(c.upper)), char(c.lower));
        EXPECT_EQ(Cp1251::ToUpper(char(c.lower)), char(c.upper));
    }
}

TEST(Cp1251, CaseLeavesOtherBytesAlone)
{
    for (unsigned char c : {0x30, 0x5F, 0x40, 0xB9, 0x98, 0xA0})
    {
        EXPECT_EQ(Cp1251::ToLower(char(c)), char(c));
        EXPECT_EQ(Cp1251::ToUpper(char(c)), char(c));
    }
}

TEST(Cp1251, Utf8RoundTripsEveryAssignedByte)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
    {
        // 0x98 has no character assigned in CP1251, so it could not come back from UTF-8
        // unchanged.
        if (c != 0x98)
            all += char(c);
    }
    EXPECT_EQ(Cp1251::FromUtf8(Cp1251::ToUtf8(all)), all);
    EXPECT_EQ(Cp1251::ToUtf8("\xCF\xF0\xE8"), "\xD0\x9F\xD1\x80\xD0\xB8"); // "При"
}

TEST(Cp1251, FromUtf8ReplacesWhatItCannotHold)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one.
    EXPECT_EQ(Cp1251::FromUtf8("a\xE4\xB8\xAD" "b"), "a?b"); // a CJK character
    EXPECT_EQ(Cp1251::FromUtf8("a\xFF" "b"), "a?b");         // a malformed byte
    EXPECT_EQ(Cp1251::FromUtf8("\xD0"), "?");               // a cut sequence
}

// 0xE4 could start a three-byte UTF-8 sequence, but 0xE0 cannot continue it, so both bytes are
// read as CP1251.
TEST(Cp1251, MixedTextKeepsUtf8AndConvertsTheRest)
{
    // UTF-8 "Ошибка" followed by the CP1251 bytes of "да".
    EXPECT_EQ(Cp1251::MixedToUtf8("\xD0\x9E\xD1\x88 \xE4\xE0"), "\xD0\x9E\xD1\x88 \xD0\xB4\xD0\xB0");
}
} // namespace
