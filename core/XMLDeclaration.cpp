/*
 * Reads the XML declaration into three texts and copies it. Parsing goes word by word: a known
 * keyword is handed to a temporary XMLAttribute, whose value goes into the matching member, and
 * other words are skipped until ">" or the end of the text. Copying takes the part shared by all
 * nodes from CopyNodeInto and adds the three texts.
 */
#include "core/XMLDeclaration.h"

#include "core/XMLAttribute.h"
#include "core/XMLDocument.h"
#include "core/XMLParse.h"

#include <string_view>

namespace XML
{
const char* XMLDeclaration::Parse(const char* p, const char* end)
{
    if (!Lexer::Matches(p, end, "<?xml", true))
    {
        SetError(XMLDocument::kErrorParsingDeclaration);
        return nullptr;
    }
    struct Keyword
    {
        std::string_view name;
        // Names the member that receives the value, so one loop serves all three keywords.
        String XMLDeclaration::*text;
    };
    const Keyword keywords[] = {
        {"version", &XMLDeclaration::m_version},
        {"encoding", &XMLDeclaration::m_encoding},
        {"standalone", &XMLDeclaration::m_standalone},
    };

    for (p = Lexer::SkipSpaces(p + 5, end); p < end; p = Lexer::SkipSpaces(p, end))
    {
        if (*p == '>')
            return p + 1;
        const Keyword* found = nullptr;
        for (const Keyword& keyword : keywords)
        {
            if (Lexer::Matches(p, end, keyword.name, true))
                found = &keyword;
        }
        if (found == nullptr)
        {
            // The question mark before the final ">" is skipped here as an unknown word; stopping
            // at ">" leaves that character for the test at the top of the loop.
            while (p < end && !Lexer::IsSpace(*p) && *p != '>')
                ++p;
            continue;
        }
        XMLAttribute attribute(GetDocument());
        p = attribute.Parse(p, end);
        if (p == nullptr)
        {
            // Replaces the error 7 that attribute.Parse has just left in the document.
            SetError(XMLDocument::kErrorParsingDeclaration);
            return nullptr;
        }
        this->*found->text = attribute.GetValue();
    }
    return p;
}

std::unique_ptr<XMLNode> XMLDeclaration::Clone() const
{
    auto clone = std::make_unique<XMLDeclaration>();
    CopyInto(*clone);
    return clone;
}

void XMLDeclaration::CopyInto(XMLDeclaration& target) const
{
    CopyNodeInto(target);
    target.m_version = m_version;
    target.m_encoding = m_encoding;
    target.m_standalone = m_standalone;
}
} // namespace XML
