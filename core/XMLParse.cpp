#include "core/XMLParse.h"

#include "core/Cp1251.h"
#include "core/String.h"

#include <cstring>

namespace XML
{
namespace Lexer
{
namespace
{
struct Entity
{
    std::string_view text;
    char character;
};

constexpr Entity kEntities[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
};

// "&#x", two hexadecimal digits, and one more character that stands for ";".
constexpr std::ptrdiff_t kHexEntityLength = 6;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    // The letters, ASCII and CP1251, are the bytes that have another case.
    return Cp1251::ToUpper(c) != c || Cp1251::ToLower(c) != c;
}

bool IsNameCharacter(char c)
{
    return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.' || c == ':';
}
} // namespace

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsBlank(const char* text)
{
    while (IsSpace(*text))
        ++text;
    return *text == '\0';
}

bool IsNameStart(char c)
{
    return c == '_' || IsLetter(c);
}

const char* SkipSpaces(const char* p, const char* end)
{
    while (p < end && IsSpace(*p))
        ++p;
    return p;
}

bool Matches(const char* p, const char* end, std::string_view keyword, bool restExact)
{
    if (keyword.empty() || end - p < static_cast<std::ptrdiff_t>(keyword.size()))
        return false;
    if (Cp1251::ToLower(p[0]) != Cp1251::ToLower(keyword[0]))
        return false;
    for (size_t i = 1; i < keyword.size(); ++i)
    {
        const bool same =
            restExact ? p[i] == keyword[i] : Cp1251::ToLower(p[i]) == Cp1251::ToLower(keyword[i]);
        if (!same)
            return false;
    }
    return true;
}

const char* ReadName(const char* p, const char* end, std::string& name)
{
    if (p >= end || !IsNameStart(*p))
        return nullptr;
    const char* first = p;
    while (p < end && IsNameCharacter(*p))
        ++p;
    name.assign(first, p);
    return p;
}

const char* ReadCharacter(const char* p, const char* end, std::string& text)
{
    if (*p != '&')
    {
        text += *p;
        return p + 1;
    }
    for (const Entity& entity : kEntities)
    {
        if (end - p >= static_cast<std::ptrdiff_t>(entity.text.size()) &&
            std::memcmp(p, entity.text.data(), entity.text.size()) == 0)
        {
            text += entity.character;
            return p + entity.text.size();
        }
    }
    // A hex reference needs all its characters before the end of the text; the
    // byte 0 would end the text, so it is not decoded either.
    if (end - p >= kHexEntityLength && p[1] == '#' && p[2] == 'x')
    {
        const int high = HexDigitValue(p[3]);
        const int low = HexDigitValue(p[4]);
        if (high >= 0 && low >= 0 && (high | low) != 0)
        {
            text += static_cast<char>(high * 16 + low);
            return p + kHexEntityLength;
        }
    }
    text += '&';
    return p + 1;
}

void InternName(const String& name, HashString& asWritten, HashString& lowerCase)
{
    String trimmed = name;
    trimmed.TrimSpaces();
    asWritten = HashString(trimmed);
    trimmed.ToLower();
    lowerCase = HashString(trimmed);
}

HashString LookupName(const String& name, bool caseSensitive)
{
    String trimmed = name;
    trimmed.TrimSpaces();
    if (!caseSensitive)
        trimmed.ToLower();
    return HashString(trimmed);
}
} // namespace Lexer
} // namespace XML
