/*
 * Checks how Tokenizer cuts text into tokens that remember the separators around them and the
 * quote used. A test streams strings into the tokenizer, switching with TokenSet between
 * separators, quotes and terminators, then calls Tokenize and compares the tokens. Show writes a
 * token as one string, so a failing row shows all four parts at once.
 */
#include "core/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A token written as [text][separator before][separator after][quote].
std::string Show(const Token& token)
{
    return "[" + std::string(token.m_text.c_str()) + "][" + token.m_separatorBefore.c_str() + "][" +
           token.m_separatorAfter.c_str() + "][" + token.m_quote.c_str() + "]";
}

struct TokenizeCase
{
    std::vector<const char*> separators;
    std::vector<const char*> quotes;
    std::vector<const char*> terminators;
    const char* text;
    // Quotes and terminators count only if their option is set here; otherwise their strings are
    // ordinary text.
    int options;
    bool skipEmpty;
    std::vector<std::string> expected;
};

TEST(Tokenizer, CutsTextAtSeparatorsHonouringQuotesAndTerminators)
{
    const int q = Tokenizer::kQuotes;
    const int t = Tokenizer::kTerminators;
    // Quote strings are removed and the text between them is kept whole, so x"a,b"y becomes
    // "xa,by". "<<" opened by one quote string can be closed by another, "<", and the token keeps
    // the later one. The string listed first wins: with "-" before "--", "a--b" has an empty token
    // in the middle. A terminator outside quotes ends the text, and "a,|b" gives no empty token
    // after the comma. An empty separator is ignored.
    const TokenizeCase cases[] = {
        {{","}, {}, {}, "a,,b", 0, false, {"[a][][,][]", "[][,][,][]", "[b][,][][]"}},
        {{","}, {}, {}, "a,,b", 0, true, {"[a][][,][]", "[b][,][][]"}},
        {{","}, {}, {}, ",a,", 0, false, {"[][][,][]", "[a][,][,][]", "[][,][][]"}},
        {{","}, {}, {}, "abc", 0, false, {"[abc][][][]"}},
        {{" "}, {"'"}, {}, "'a b' c", q, false, {"[a b][][ ][']", "[c][ ][][]"}},
        {{" "}, {"'"}, {}, "'a b' c", 0, false, {"['a][][ ][]", "[b'][ ][ ][]", "[c][ ][][]"}},
        {{","}, {"\""}, {}, "x\"a,b\"y,z", q, false, {"[xa,by][][,][\"]", "[z][,][][]"}},
        {{","}, {"'"}, {}, "'a,b", q, false, {"[a,b][][][']"}},
        {{","}, {"<<", "<"}, {}, "<<a,b<c", q, false, {"[a,bc][][][<]"}},
        {{","}, {}, {"|"}, "a,b|c,d", t, false, {"[a][][,][]", "[b][,][][]"}},
        {{","}, {}, {"|"}, "a,b|c,d", 0, false, {"[a][][,][]", "[b|c][,][,][]", "[d][,][][]"}},
        {{","}, {}, {"|"}, "a,|b", t, false, {"[a][][,][]"}},
        {{","}, {"'"}, {"|"}, "'a|b'|c", q | t, false, {"[a|b][][][']"}},
        {{"-", "--"}, {}, {}, "a--b", 0, false, {"[a][][-][]", "[][-][-][]", "[b][-][][]"}},
        {{"--", "-"}, {}, {}, "a--b", 0, false, {"[a][][--][]", "[b][--][][]"}},
        {{"", ","}, {}, {}, "a,b", 0, false, {"[a][][,][]", "[b][,][][]"}},
        {{}, {"'"}, {}, "a b", 0, false, {"[a b][][][]"}},
    };
    for (const TokenizeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.text << " options " << c.options << (c.skipEmpty ? " skip" : ""));
        Tokenizer tokenizer;
        // A new tokenizer takes strings as separators, so no TokenSet is needed before these.
        for (const char* s : c.separators)
            tokenizer << s;
        tokenizer << TokenSet::Quotes;
        for (const char* s : c.quotes)
            tokenizer << s;
        tokenizer << TokenSet::Terminators;
        for (const char* s : c.terminators)
            tokenizer << s;

        DynamicArray<Token> tokens;
        EXPECT_TRUE(tokenizer.Tokenize(c.text, tokens, c.options, c.skipEmpty));
        std::vector<std::string> shown;
        for (int i = 0; i < tokens.GetSize(); ++i)
            shown.push_back(Show(tokens[i]));
        EXPECT_EQ(shown, c.expected);
    }
}

TEST(Tokenizer, RefusesEmptyTextOrNoStringsAndEmptiesTheResult)
{
    DynamicArray<Token> tokens;
    Tokenizer configured;
    // Null and the repeated comma must do no harm: "a,b" still gives two tokens.
    configured << "," << nullptr << TokenSet::Separators << ",";
    EXPECT_TRUE(configured.Tokenize("a,b", tokens));
    EXPECT_EQ(tokens.GetSize(), 2);

    EXPECT_FALSE(configured.Tokenize("", tokens));
    EXPECT_EQ(tokens.GetSize(), 0);

    // Fills the result again, so that the size of 0 below shows that a refused call empties it.
    configured.Tokenize("a,b", tokens);
    const Tokenizer empty;
    EXPECT_FALSE(empty.Tokenize("a,b", tokens));
    EXPECT_EQ(tokens.GetSize(), 0);
}
} // namespace
