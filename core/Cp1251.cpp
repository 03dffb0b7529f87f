/*
 * Converts text between CP1251 and UTF-8 and changes the case of CP1251 text through tables
 * computed at compile time. Conversions go through a Unicode code point: ToCodePoint and
 * AppendUtf8 lead one way, DecodeUtf8 and FromCodePoint the other. FromUtf8 puts '?' for whatever
 * it cannot decode or represent, while MixedToUtf8 keeps valid UTF-8 and reads the remaining bytes
 * as CP1251.
 */
#include "core/Cp1251.h"

#include <array>
#include <cstdint>

namespace
{
// Unicode code points of the bytes 0x80..0xBF; 0xC0..0xFF map to U+0410..U+044F.
constexpr std::array<char32_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
};

// Upper/lower pairs outside the two contiguous alphabets.
struct CasePair
{
    unsigned char upper;
    unsigned char lower;
};
constexpr CasePair kExtraPairs[] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

// Both tables start as the identity, so a byte without a case partner maps to itself; the letter
// ranges and the extra pairs then overwrite their own slots.
struct CaseTables
{
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};

    constexpr CaseTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            upper[i] = static_cast<unsigned char>(i);
            lower[i] = static_cast<unsigned char>(i);
        }
        for (int i = 'a'; i <= 'z'; ++i)
        {
            upper[i] = static_cast<unsigned char>(i - 32);
            lower[i - 32] = static_cast<unsigned char>(i);
        }
        // The main Cyrillic alphabet has the same distance of 32 as ASCII: 0xE0 pairs with 0xC0,
        // and 0xFF with 0xDF.
        for (int i = 0xE0; i <= 0xFF; ++i)
        {
            upper[i] = static_cast<unsigned char>(i - 32);
            lower[i - 32] = static_cast<unsigned char>(i);
        }
        for (const CasePair& pair : kExtraPairs)
        {
            upper[pair.lower] = pair.upper;
            lower[pair.upper] = pair.lower;
        }
    }
};
constexpr CaseTables kCase;
} // namespace

namespace Cp1251
{
// constinit guarantees initialisation at compile time, so code run by other static initialisers
// can already use these tables.
constinit const std::array<unsigned char, 256> kUpperTable = kCase.upper;
constinit const std::array<unsigned char, 256> kLowerTable = kCase.lower;
} // namespace Cp1251

namespace
{

char32_t ToCodePoint(unsigned char c)
{
    if (c < 0x80)
        return c;
    if (c < 0xC0)
        return kHighHalf[c - 0x80];
    // For example, 0xE0 gives 0x0410 + 0x20 = U+0430.
    return 0x0410 + (c - 0xC0);
}

// The CP1251 byte of a code point, or '?' when CP1251 has none.
char FromCodePoint(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<char>(0xC0 + (cp - 0x0410));
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
    {
        // 0xFFFD marks the byte 0x98, which has no character; excluding it makes U+FFFD in the
        // input come out as '?' and not as 0x98.
        if (kHighHalf[i] == cp && cp != 0xFFFD)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Three bytes are enough because ToCodePoint yields nothing above 0xFFFF. U+0410 becomes 0xD0
// 0x90.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at text[pos]; returns its length, or 0
// when the bytes there are not a valid multi-byte sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& cp)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 are left out since they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return 0;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead.
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: 0xD0 0x90 gives (0x10 << 6) | 0x10 = 0x0410.
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms, such as 0xE0 0x80 0x80 for zero, as well as surrogates and values
    // beyond Unicode. By now cp has been written, so callers must go by the returned length.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

namespace Cp1251
{
void ToUpper(std::string& text)
{
    for (char& c : text)
        c = ToUpper(c);
}

void ToLower(std::string& text)
{
    for (char& c : text)
        c = ToLower(c);
}

std::string ToUtf8(std::string_view cp1251)
{
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251)
        AppendUtf8(out, ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string FromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();)
    {
        const auto c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80)
        {
            out += static_cast<char>(c);
            ++pos;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(utf8, pos, cp);
        out += length ? FromCodePoint(cp) : '?';
        // After a bad byte only that byte is skipped, so a valid character right behind it is
        // still decoded. A valid sequence without a CP1251 byte is consumed whole and gives a
        // single '?'.
        pos += length ? length : 1;
    }
    return out;
}

std::string MixedToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
    {
        const auto c = static_cast<unsigned char>(text[pos]);
        char32_t cp = 0;
        // UTF-8 is tried first, so CP1251 bytes that happen to form a valid sequence are kept as
        // UTF-8: 0xD0 0x90 stays one character, U+0410, not two.
        const std::size_t length = c < 0x80 ? 1 : DecodeUtf8(text, pos, cp);
        if (length)
        {
            out.append(text.substr(pos, length));
            pos += length;
        }
        else
        {
            AppendUtf8(out, ToCodePoint(c));
            ++pos;
        }
    }
    return out;
}
} // namespace Cp1251
