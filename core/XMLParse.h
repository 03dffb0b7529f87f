#pragma once
// The lexical rules shared by the XML node parsers. The text is a range
// [p, end) of CP1251 bytes; every helper stays inside it.

#include "core/HashString.h"

#include <string>
#include <string_view>

namespace XML
{
namespace Lexer
{
// Blank, tab, line feed, vertical tab, form feed or carriage return.
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// True when the NUL-terminated text holds nothing but whitespace.
bool IsBlank(const char* text);
// A letter (ASCII or CP1251) or "_": what a name starts with.
bool IsNameStart(char c);
// The first position at or after p that is not whitespace.
const char* SkipSpaces(const char* p, const char* end);
// True when the text at p begins with the keyword. The first character is compared without
// regard to case; the others exactly when restExact is set, else also without regard to case.
bool Matches(const char* p, const char* end, std::string_view keyword, bool restExact);
// True when the text at p is "</", the name in any letter case, and ">".
bool MatchesEndTag(const char* p, const char* end, std::string_view name);
// Reads a name (a letter or "_", then letters, digits, "_", "-", "." and ":"), viewed in the
// text; the position after it, or null when no name starts at p.
const char* ReadName(const char* p, const char* end, std::string_view& name);
// Appends the character at p (p < end) to text, decoding an entity that starts there;
// the position after what was read.
const char* ReadCharacter(const char* p, const char* end, std::string& text);
// Appends the bytes from p up to the first one for which stop is true, or up to end, in one
// piece; the position of that byte.
template <class Stop> const char* AppendUntil(const char* p, const char* end, Stop stop, std::string& text)
{
    const char* first = p;
    while (p < end && !stop(*p))
        ++p;
    text.append(first, p);
    return p;
}
// This thread's text buffer for reading one value, emptied: reused, so that reading a value
// allocates nothing of its own. Valid until the next call; no value is read while another is.
std::string& ScratchText();
// Interns a name twice, its blanks and tabs trimmed: as written and lower-cased. While a
// RecentNames exists on the thread, names met before come from it, without the cache's lock.
void InternName(std::string_view name, HashString& asWritten, HashString& lowerCase);
// Keeps the names a document's parse interns, for as long as it lives (one per parse): a
// document repeats a few names many times. Dropped at its end, so that the interned names'
// counts are as they would be without it.
class RecentNames
{
public:
    RecentNames();
    ~RecentNames();
    RecentNames(const RecentNames&) = delete;
    RecentNames& operator=(const RecentNames&) = delete;
};
// The interned form of a name to look up: trimmed, and lower-cased unless caseSensitive is set.
HashString LookupName(const String& name, bool caseSensitive);
} // namespace Lexer
} // namespace XML
