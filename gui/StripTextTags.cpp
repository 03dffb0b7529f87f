/*
 * Cuts the text at its separators and joins the pieces again, leaving out each piece that stands
 * between "</" and "/>".
 */
#include "gui/StripTextTags.h"

#include "core/DynamicArray.h"
#include "core/Tokenizer.h"

String StripTextTags(const String& text)
{
    Tokenizer tokenizer;
    // "\r\n" before "\r": the first separator that fits wins.
    tokenizer << TokenSet::Separators << "|"
              << "\r\n"
              << "\r"
              << "\n"
              << "</"
              << "/>"
              << "\t"
              << "@tab@";
    DynamicArray<Token> tokens;
    String result;
    if (!tokenizer.Tokenize(text, tokens))
        return result;
    for (int i = 0; i < tokens.GetSize(); ++i)
    {
        const Token& token = tokens[i];
        if (token.m_separatorBefore == "</" && token.m_separatorAfter == "/>")
            continue;
        // The separator is not part of m_text, so a blank or bar is put back here; line ends have
        // no branch and vanish: "a|b\r\nc" gives "a|bc".
        if (token.m_separatorBefore == "\t" || token.m_separatorBefore == "@tab@")
            result.Append(" ");
        else if (token.m_separatorBefore == "|")
            result.Append("|");
        result.Append(token.m_text);
    }
    return result;
}
