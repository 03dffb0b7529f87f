#pragma once
// Game text is CP1251 bytes end to end. These helpers convert case with the
// project's own tables (never the C locale) and translate to and from UTF-8
// where text meets Linux: text input, file names and the log.

#include <array>
#include <string>
#include <string_view>

namespace Cp1251
{
// The case tables behind ToUpper and ToLower, indexed by byte; inline so that name lookups
// can fold text at the cost of a table read per character.
extern const std::array<unsigned char, 256> kUpperTable;
extern const std::array<unsigned char, 256> kLowerTable;

// Upper case of a CP1251 character: ASCII and Cyrillic letters; any other byte unchanged.
inline char ToUpper(char c)
{
    return static_cast<char>(kUpperTable[static_cast<unsigned char>(c)]);
}
// Lower case of a CP1251 character: ASCII and Cyrillic letters; any other byte unchanged.
inline char ToLower(char c)
{
    return static_cast<char>(kLowerTable[static_cast<unsigned char>(c)]);
}
// Upper-cases a text in place.
void ToUpper(std::string& text);
// Lower-cases a text in place.
void ToLower(std::string& text);

// The UTF-8 form of a CP1251 text; the one unassigned byte 0x98 becomes U+FFFD.
std::string ToUtf8(std::string_view cp1251);
// The CP1251 form of a UTF-8 text; characters CP1251 lacks and malformed bytes become '?'.
std::string FromUtf8(std::string_view utf8);
// UTF-8 for a text that may mix UTF-8 and CP1251: valid UTF-8 sequences are kept,
// every other byte is read as CP1251.
std::string MixedToUtf8(std::string_view text);
} // namespace Cp1251
