/*
 * Splits a text into tokens using configurable sets of separators, quotes and terminators. The <<
 * operators fill the sets beforehand: a TokenSet selects the one that the strings after it go
 * into. Tokenize then walks the text once, asking Match at each position which string starts
 * there, and collects the other characters into the current token. A token is stored with the
 * separators on both sides of it and its quote.
 */
#include "core/Tokenizer.h"

#include <cstring>

Tokenizer& Tokenizer::operator<<(TokenSet set)
{
    m_selected = set;
    return *this;
}

Tokenizer& Tokenizer::operator<<(const char* text)
{
    const HashString name(text);
    // An empty string would match everywhere with a step of 0, and the scan in Tokenize would stop
    // advancing.
    if (name.IsEmpty())
        return *this;
    DynamicArray<HashString>& set = m_sets[static_cast<int>(m_selected)];
    for (int i = 0; i < set.GetSize(); ++i)
    {
        if (set[i] == name)
            return *this;
    }
    // Order matters because Match takes the first fit: add "<=" before "<", or "<" hides it.
    set.SetSize(set.GetSize() + 1);
    set[set.GetSize() - 1] = name;
    return *this;
}

int Tokenizer::Match(TokenSet set, const String& text, int position) const
{
    // The first string that fits wins, not the longest.
    const DynamicArray<HashString>& strings = GetSet(set);
    const int rest = text.GetLength() - position;
    for (int i = 0; i < strings.GetSize(); ++i)
    {
        const int length = strings[i].GetLength();
        if (length <= rest && std::strncmp(text.c_str() + position, strings[i].c_str(), length) == 0)
            return i;
    }
    return -1;
}

const String& Tokenizer::GetString(TokenSet set, int index) const
{
    return index >= 0 ? GetSet(set)[index].GetString() : String::GetEmpty();
}

bool Tokenizer::Tokenize(const String& text, DynamicArray<Token>& out, int options, bool skipEmpty) const
{
    out.SetSize(0);
    bool anyStrings = false;
    for (const DynamicArray<HashString>& set : m_sets)
        anyStrings = anyStrings || set.GetSize() > 0;
    if (text.IsEmpty() || !anyStrings)
        return false;

    const bool useQuotes = (options & kQuotes) != 0;
    const bool useTerminators = (options & kTerminators) != 0;
    const int length = text.GetLength();
    bool quoted = false;
    String current;
    // At each token end the separator after the last token becomes the one before this token. For
    // "a,b", "a" gets none and ",", then "b" gets "," and none.
    int separatorBefore = -1;
    int separatorAfter = -1;
    int quote = -1;

    // The position after the last character is visited too: it ends the last token.
    int position = 0;
    while (position <= length)
    {
        bool tokenEnds = false;
        bool terminated = false;
        int step = 1;
        if (position == length)
        {
            tokenEnds = true;
            separatorBefore = separatorAfter;
            separatorAfter = -1;
        }
        else if (quoted)
        {
            // Only a recognised quote opens a quoted run, so quotes are recognised here.
            const int match = Match(TokenSet::Quotes, text, position);
            // Any string of the quote set closes the run, not just the one that opened it, and its
            // index replaces the opening one. Separators and terminators in between are plain
            // text.
            if (match >= 0)
            {
                quoted = false;
                quote = match;
                step = GetString(TokenSet::Quotes, match).GetLength();
            }
            else
                current += String(text.c_str()[position]);
        }
        else if (useTerminators && Match(TokenSet::Terminators, text, position) >= 0)
        {
            terminated = true;
            // A terminator right after a separator adds no empty token, even without skipEmpty,
            // whereas the end of the text does: "a," gives "a" and "".
            if (!current.IsEmpty())
            {
                tokenEnds = true;
                separatorBefore = separatorAfter;
                separatorAfter = -1;
            }
        }
        else if (const int match = useQuotes ? Match(TokenSet::Quotes, text, position) : -1; match >= 0)
        {
            // The current text is kept, so a quote may open inside a token: ab"c d" becomes abc d.
            quoted = true;
            quote = match;
            step = GetString(TokenSet::Quotes, match).GetLength();
        }
        else if (const int match = Match(TokenSet::Separators, text, position); match >= 0)
        {
            tokenEnds = true;
            separatorBefore = separatorAfter;
            separatorAfter = match;
            step = GetString(TokenSet::Separators, match).GetLength();
        }
        else
            current += String(text.c_str()[position]);

        if (tokenEnds)
        {
            if (!skipEmpty || !current.IsEmpty())
            {
                const int count = out.GetSize();
                out.SetSize(count + 1);
                out[count] = Token{current, GetString(TokenSet::Separators, separatorBefore),
                                   GetString(TokenSet::Separators, separatorAfter),
                                   GetString(TokenSet::Quotes, quote)};
            }
            current = String();
            quote = -1;
        }
        // Checked after storing, so the token before the terminator is kept and the text behind it
        // is ignored.
        if (terminated)
            break;
        // Match accepts only strings that fit in the rest, so a long step cannot jump past the end
        // position.
        position += step;
    }
    return true;
}
