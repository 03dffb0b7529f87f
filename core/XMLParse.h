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
bool IsSpace(char c);
// True when the NUL-terminated text holds nothing but whitespace.
bool IsBlank(const char* text);
// A letter (ASCII or CP1251) or "_": what a name starts with.
bool IsNameStart(char c);
// The first position at or after p that is not whitespace.
const char* SkipSpaces(const char* p, const char* end);
// True when the text at p begins with the keyword. The first character is compared without
// regard to case; the others exactly when restExact is set, else also without regard to case.
bool Matches(const char* p, const char* end, std::string_view keyword, bool restExact);
// Reads a name (a letter or "_", then letters, digits, "_", "-", "." and ":") into name;
// the position after it, or null when no name starts at p.
const char* ReadName(const char* p, const char* end, std::string& name);
// Appends the character at p (p < end) to text, decoding an entity that starts there;
// the position after what was read.
const char* ReadCharacter(const char* p, const char* end, std::string& text);
// Interns a name twice, its blanks trimmed: as written and lower-cased.
void InternName(const String& name, HashString& asWritten, HashString& lowerCase);
// The interned form of a name to look up: trimmed, and lower-cased unless caseSensitive is set.
HashString LookupName(const String& name, bool caseSensitive);
} // namespace Lexer
} // namespace XML
