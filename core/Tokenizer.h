#pragma once
// Cuts a text into tokens at configurable separator strings, honours quote strings
// and stops at terminator strings. Each token remembers the separators around it
// and its quote, which the rich-text markup uses to read its tags.

#include "core/DynamicArray.h"
#include "core/HashString.h"
#include "core/String.h"

// The string set that Tokenizer::operator<<(const char*) adds to.
enum class TokenSet
{
    Separators = 0,
    Quotes = 1,
    Terminators = 2,
};

struct Token
{
    String m_text;
    // The separator that ended the previous token; empty at the start.
    String m_separatorBefore;
    // The separator that ended this token; empty at the end of the text or a terminator.
    String m_separatorAfter;
    // The quote that last opened or closed a quoted run inside this token; empty for none.
    String m_quote;
};

class Tokenizer
{
public:
    // Option bits of Tokenize.
    static constexpr int kQuotes = 1;
    static constexpr int kTerminators = 2;

    // Three empty sets; separators selected.
    Tokenizer() = default;

    // Selects the set that the following strings go to; returns this Tokenizer.
    Tokenizer& operator<<(TokenSet set);
    // Appends the string to the selected set unless the set holds it; null and "" are ignored.
    // Returns this Tokenizer, so a configuration is written as one chain.
    Tokenizer& operator<<(const char* text);

    // Cuts the text into tokens, replacing the contents of out. Quotes count with kQuotes in the
    // options, terminators with kTerminators; with skipEmpty, tokens with empty text are left out.
    // False, with out empty, for an empty text or when all three sets are empty.
    bool Tokenize(const String& text, DynamicArray<Token>& out, int options = 0,
                  bool skipEmpty = false) const;

private:
    static constexpr int kSetCount = 3;

    const DynamicArray<HashString>& GetSet(TokenSet set) const { return m_sets[static_cast<int>(set)]; }
    // The index of the first string of the set found at the position of the text; -1 for none.
    int Match(TokenSet set, const String& text, int position) const;
    // The string at the index of the set; the empty String for -1.
    const String& GetString(TokenSet set, int index) const;

    DynamicArray<HashString> m_sets[kSetCount];
    TokenSet m_selected = TokenSet::Separators;
};
