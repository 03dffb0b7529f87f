/*
 * Reads names, keywords, end tags and characters out of CP1251 text and turns names into interned
 * strings. The reading functions take the current position and the end and return the next
 * position, so a parser chains them by passing each result on. InternName and LookupName trim and
 * lower-case through the same helpers, which is what makes their results comparable. The recent
 * names and the scratch text are kept per thread, so they need no lock.
 */
#include "core/XMLParse.h"

#include "core/Cp1251.h"
#include "core/String.h"

#include <algorithm>
#include <array>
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

// Names are trimmed of blanks and tabs only, as String::TrimSpaces does.
bool IsBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Hands use a NUL-terminated copy of the name without its leading and trailing blanks and tabs,
// made on the stack for the usual short names, so interning an existing name allocates nothing.
template <class Use> void WithTrimmedCopy(std::string_view name, Use&& use)
{
    while (!name.empty() && IsBlankOrTab(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && IsBlankOrTab(name.back()))
        name.remove_suffix(1);
    char local[256];
    std::string spill;
    char* text = local;
    // 255 characters and the closing NUL fill the local buffer; a name of 256 or more goes to the
    // heap string.
    if (name.size() >= sizeof(local))
    {
        spill.resize(name.size());
        text = spill.data();
    }
    std::memcpy(text, name.data(), name.size());
    text[name.size()] = '\0';
    use(text);
}

// The names kept by RecentNames, in slots picked by length and end letters.
struct RecentName
{
    std::string text; // as met, untrimmed
    HashString asWritten;
    HashString lowerCase;
};
struct RecentNameSlots
{
    std::array<RecentName, 64> slots;
    int users = 0;
};
thread_local RecentNameSlots t_recentNames;

RecentName& RecentSlot(std::string_view name)
{
    // The name must not be empty, as its end letters are read. The casts keep CP1251 bytes above
    // 127 from turning negative. "Name" gives 4 * 31 + 78 * 7 + 101 = 771, which is slot 3 of 64;
    // names that share a slot replace each other.
    const size_t pick = name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
                        static_cast<unsigned char>(name.back());
    return t_recentNames.slots[pick % t_recentNames.slots.size()];
}

void ToLowerInPlace(char* text)
{
    for (; *text != '\0'; ++text)
        *text = Cp1251::ToLower(*text);
}
} // namespace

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

bool MatchesEndTag(const char* p, const char* end, std::string_view name)
{
    // The 3 are "</" and ">", so "name" needs 7 bytes. The ">" must follow the name directly:
    // "</name >" is no match.
    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(name.size()) + 3;
    if (end - p < length || p[0] != '<' || p[1] != '/' || p[length - 1] != '>')
        return false;
    return std::equal(name.begin(), name.end(), p + 2,
                      [](char a, char b) { return Cp1251::ToLower(a) == Cp1251::ToLower(b); });
}

const char* ReadName(const char* p, const char* end, std::string_view& name)
{
    // On null, name is left as the caller had it.
    if (p >= end || !IsNameStart(*p))
        return nullptr;
    const char* first = p;
    while (p < end && IsNameCharacter(*p))
        ++p;
    name = std::string_view(first, static_cast<size_t>(p - first));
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
        // Entities match in exact case and with their ";", so "&LT;" and "&lt" fall through to the
        // plain "&" at the end.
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
        // "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
        const int high = HexDigitValue(p[3]);
        const int low = HexDigitValue(p[4]);
        if (high >= 0 && low >= 0 && (high | low) != 0)
        {
            text += static_cast<char>(high * 16 + low);
            return p + kHexEntityLength;
        }
    }
    // Only the "&" is used up, so the characters after it are read as ordinary text by the next
    // calls.
    text += '&';
    return p + 1;
}

std::string& ScratchText()
{
    thread_local std::string text;
    text.clear();
    return text;
}

void InternName(std::string_view name, HashString& asWritten, HashString& lowerCase)
{
    RecentName* recent = nullptr;
    // An unused slot holds an empty text, which an empty name would match, so empty names skip the
    // slots.
    if (t_recentNames.users > 0 && !name.empty())
    {
        recent = &RecentSlot(name);
        // Compared untrimmed, so " a" and "a" count as different entries although they intern to
        // the same names.
        if (recent->text == name)
        {
            asWritten = recent->asWritten;
            lowerCase = recent->lowerCase;
            return;
        }
    }
    WithTrimmedCopy(name,
                    [&](char* text)
                    {
                        // The name as written must be interned before the buffer is lower-cased in
                        // place.
                        asWritten = HashString(text);
                        ToLowerInPlace(text);
                        lowerCase = HashString(text);
                    });
    if (recent != nullptr)
        *recent = RecentName{std::string(name), asWritten, lowerCase};
}

RecentNames::RecentNames()
{
    ++t_recentNames.users;
}

RecentNames::~RecentNames()
{
    // The slots are emptied when the last user on the thread goes; one that ends while another
    // lives leaves them filled.
    if (--t_recentNames.users > 0)
        return;
    for (RecentName& recent : t_recentNames.slots)
    {
        recent.text.clear();
        recent.asWritten = HashString();
        recent.lowerCase = HashString();
    }
}

HashString LookupName(const String& name, bool caseSensitive)
{
    HashString wanted;
    WithTrimmedCopy({name.c_str(), static_cast<size_t>(name.GetLength())},
                    [&](char* text)
                    {
                        // Lower-casing here yields the string that InternName puts in lowerCase;
                        // without it the result matches asWritten.
                        if (!caseSensitive)
                            ToLowerInPlace(text);
                        wanted = HashString(text);
                    });
    return wanted;
}
} // namespace Lexer
} // namespace XML
