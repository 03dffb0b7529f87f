#pragma once
// The GUI's keyword parsers share one rule: the text is upper-cased, an empty text
// gives 0, and every keyword of the parser's table found anywhere in it (as a
// substring) adds its value with a bitwise OR, so any separator between keywords
// works.

#include <cstddef>
#include <cstdint>

struct GUIKeyword
{
    const char* text;
    int32_t value;
};

// The OR of the values of the table's keywords that the upper-cased text holds.
int32_t ParseGUIFlags(const char* text, const GUIKeyword* table, size_t count);

template <size_t N> int32_t ParseGUIFlags(const char* text, const GUIKeyword (&table)[N])
{
    return ParseGUIFlags(text, table, N);
}
