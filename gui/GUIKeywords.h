#pragma once
// The GUI's keyword parsers share one rule: the text is upper-cased, an empty text
// gives 0, and every keyword of the parser's table found anywhere in it (as a
// substring) adds its value with a bitwise OR, so any separator between keywords
// works.

#include <cstddef>
#include <cstdint>

class INIFile;

// True when a reader has a file and a section to read its keys from. Inline, so that the compiler
// sees that a reading without a file (a clone's) goes no further.
inline bool ReadsSection(const INIFile* ini, const char* section)
{
    return ini != nullptr && section != nullptr && section[0] != '\0';
}

struct GUIKeyword
{
    const char* text;
    int32_t value;
};

// The OR of the values of the table's keywords that the upper-cased text holds.
int32_t ParseGUIFlags(const char* text, const GUIKeyword* table, size_t count);

// The single-choice form: the value of the first keyword of the table that the upper-cased text
// holds; the default for an empty text or when none is found.
int32_t ParseGUIChoice(const char* text, const GUIKeyword* table, size_t count, int32_t defaultValue);

template <size_t N>
int32_t ParseGUIChoice(const char* text, const GUIKeyword (&table)[N], int32_t defaultValue)
{
    return ParseGUIChoice(text, table, N, defaultValue);
}

template <size_t N> int32_t ParseGUIFlags(const char* text, const GUIKeyword (&table)[N])
{
    return ParseGUIFlags(text, table, N);
}
