#include "core/XMLAttribute.h"

#include "core/XMLDocument.h"
#include "core/XMLParse.h"

#include <string>

namespace XML
{
const char* XMLAttribute::Parse(const char* p, const char* end)
{
    std::string name;
    p = Lexer::ReadName(Lexer::SkipSpaces(p, end), end, name);
    if (p != nullptr)
    {
        SetName(String(name.c_str()));
        p = Lexer::SkipSpaces(p, end);
    }
    if (p == nullptr || p >= end || *p != '=')
    {
        if (m_document != nullptr)
            m_document->SetError(XMLDocument::kErrorReadingAttributes);
        return nullptr;
    }
    p = Lexer::SkipSpaces(p + 1, end);

    std::string value;
    if (p < end && (*p == '"' || *p == '\''))
    {
        const char quote = *p++;
        while (p < end && *p != quote)
            p = Lexer::ReadCharacter(p, end, value);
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
        while (p < end && !Lexer::IsSpace(*p) && *p != '/' && *p != '>')
            value += *p++;
    }
    m_value = String(value.c_str());
    return p;
}

void XMLAttribute::SetName(const String& name)
{
    Lexer::InternName(name, m_name, m_lowerName);
}
} // namespace XML
