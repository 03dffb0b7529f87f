/*
 * Reads one name = value pair from the text and interns its name in two forms. Parsing moves a
 * pointer through name, equals sign and value, and returns it just past the value for the caller
 * to continue from. A failure returns null and leaves an error id in the document, if there is
 * one.
 */
#include "core/XMLAttribute.h"

#include "core/XMLDocument.h"
#include "core/XMLParse.h"

#include <string>
#include <string_view>

namespace XML
{
const char* XMLAttribute::Parse(const char* p, const char* end)
{
    std::string_view name;
    p = Lexer::ReadName(Lexer::SkipSpaces(p, end), end, name);
    if (p != nullptr)
    {
        Lexer::InternName(name, m_name, m_lowerName);
        p = Lexer::SkipSpaces(p, end);
    }
    if (p == nullptr || p >= end || *p != '=')
    {
        if (m_document != nullptr)
            m_document->SetError(XMLDocument::kErrorReadingAttributes);
        return nullptr;
    }
    p = Lexer::SkipSpaces(p + 1, end);

    std::string& value = Lexer::ScratchText();
    if (p < end && (*p == '"' || *p == '\''))
    {
        // Only the same quote character closes the value, so "it's" keeps its apostrophe.
        const char quote = *p++;
        while (p < end && *p != quote)
        {
            p = Lexer::AppendUntil(
                p, end, [quote](char c) { return c == quote || c == '&'; }, value);
            if (p < end && *p == '&')
                p = Lexer::ReadCharacter(p, end, value);
        }
        // The text ran out before the closing quote.
        if (p >= end)
        {
            if (m_document != nullptr)
                m_document->SetError(XMLDocument::kErrorReadingAttributes);
            return nullptr;
        }
        ++p;
    }
    else
    {
        // The stopping character stays unread: in a=b/> the value is b and p is left on the slash.
        p = Lexer::AppendUntil(
            p, end, [](char c) { return Lexer::IsSpace(c) || c == '/' || c == '>'; }, value);
    }
    m_value = value.c_str();
    return p;
}

void XMLAttribute::SetName(const String& name)
{
    Lexer::InternName({name.c_str(), static_cast<size_t>(name.GetLength())}, m_name, m_lowerName);
}
} // namespace XML
