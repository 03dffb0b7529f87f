/*
 * Parses and clones the nodes that hold a value and no children. Each parser collects its
 * characters in the scratch string, stores them with SetValue and returns the position from which
 * the caller goes on. A comment or text that meets the end of the input is still accepted, while
 * unknown markup needs its ">".
 */
#include "core/XMLLeafNodes.h"

#include "core/XMLDocument.h"
#include "core/XMLParse.h"

#include <string>

namespace XML
{
namespace
{
// CopyInto is not virtual, so the template calls it on the concrete class.
template <class Node> std::unique_ptr<XMLNode> CloneOf(const Node& node)
{
    auto clone = std::make_unique<Node>();
    node.CopyInto(*clone);
    return clone;
}
} // namespace

const char* XMLComment::Parse(const char* p, const char* end)
{
    if (!Lexer::Matches(p, end, "<!--", false))
    {
        SetError(XMLDocument::kErrorParsingComment);
        return nullptr;
    }
    p += 4;
    std::string& text = Lexer::ScratchText();
    while (p < end && !Lexer::Matches(p, end, "-->", false))
    {
        // Runs stop at every dash so that the loop can test for "-->" there: "a--b-->" gives the
        // value "a--b".
        if (*p == '-' || *p == '&')
            p = Lexer::ReadCharacter(p, end, text);
        else
            p = Lexer::AppendUntil(
                p, end, [](char c) { return c == '-' || c == '&'; }, text);
    }
    SetValue(text.c_str());
    // p stands on "-->", or at the end when the comment was never closed.
    return p < end ? p + 3 : p;
}

std::unique_ptr<XMLNode> XMLComment::Clone() const
{
    return CloneOf(*this);
}

const char* XMLText::Parse(const char* p, const char* end)
{
    std::string& text = Lexer::ScratchText();
    bool blankPending = false;
    for (p = Lexer::SkipSpaces(p, end); p < end && *p != '<';)
    {
        if (Lexer::IsSpace(*p))
        {
            blankPending = true;
            ++p;
            continue;
        }
        // The blank is written only once another character follows, which drops trailing
        // whitespace: "a  b " becomes "a b".
        if (blankPending)
            text += ' ';
        blankPending = false;
        // Whitespace decoded from an entity is appended directly, so it is not collapsed.
        if (*p == '&')
            p = Lexer::ReadCharacter(p, end, text);
        else
            p = Lexer::AppendUntil(
                p, end, [](char c) { return c == '<' || c == '&' || Lexer::IsSpace(c); }, text);
    }
    SetValue(text.c_str());
    return p;
}

std::unique_ptr<XMLNode> XMLText::Clone() const
{
    return CloneOf(*this);
}

const char* XMLUnknown::Parse(const char* p, const char* end)
{
    if (p >= end || *p != '<')
    {
        SetError(XMLDocument::kErrorParsingUnknown);
        return nullptr;
    }
    const char* first = ++p;
    // The first ">" ends the markup, even inside quotes; "<!X y>" has the value "!X y".
    while (p < end && *p != '>')
        ++p;
    if (p >= end)
    {
        SetError(XMLDocument::kErrorParsingUnknown);
        return nullptr;
    }
    SetValue(Lexer::ScratchText().assign(first, p).c_str());
    return p + 1;
}

std::unique_ptr<XMLNode> XMLUnknown::Clone() const
{
    return CloneOf(*this);
}
} // namespace XML
