#include "core/XMLElement.h"

#include "core/XMLDocument.h"
#include "core/XMLLeafNodes.h"
#include "core/XMLParse.h"

#include <string>
#include <string_view>

namespace XML
{
XMLElement::~XMLElement()
{
    DeleteAttributes();
}

const char* XMLElement::Parse(const char* p, const char* end)
{
    if (p >= end || *p != '<' || GetDepth() > kMaxDepth)
    {
        SetError(XMLDocument::kErrorParsingElement);
        return nullptr;
    }
    std::string_view name;
    p = Lexer::ReadName(Lexer::SkipSpaces(p + 1, end), end, name);
    if (p == nullptr)
    {
        SetError(XMLDocument::kErrorFailedToReadElementName);
        return nullptr;
    }
    SetValue(std::string(name).c_str());
    SetName(GetValue());

    for (;;)
    {
        p = Lexer::SkipSpaces(p, end);
        if (p >= end)
        {
            SetError(XMLDocument::kErrorReadingAttributes);
            return nullptr;
        }
        if (*p == '/')
        {
            if (p + 1 < end && p[1] == '>')
                return p + 2;
            SetError(XMLDocument::kErrorEmptyTag);
            return nullptr;
        }
        if (*p == '>')
        {
            p = ParseContent(p + 1, end);
            if (p == nullptr)
                return nullptr;
            if (Lexer::MatchesEndTag(p, end, name))
                return p + name.size() + 3;
            SetError(XMLDocument::kErrorReadingEndTag);
            return nullptr;
        }
        auto attribute = std::make_unique<XMLAttribute>(GetDocument());
        p = attribute->Parse(p, end);
        if (p == nullptr)
        {
            SetError(XMLDocument::kErrorParsingElement);
            return nullptr;
        }
        AddAttribute(std::move(attribute));
    }
}

const char* XMLElement::ParseContent(const char* p, const char* end)
{
    p = Lexer::SkipSpaces(p, end);
    while (p < end)
    {
        if (*p == '<')
        {
            if (Lexer::Matches(p, end, "</", false))
                return p;
            p = ParseChild(p, end);
            if (p == nullptr)
                return nullptr;
        }
        else
        {
            auto text = std::make_unique<XMLText>();
            p = text->Parse(p, end);
            if (!Lexer::IsBlank(text->GetValue().c_str()))
                AppendChild(std::move(text));
        }
        p = Lexer::SkipSpaces(p, end);
    }
    SetError(XMLDocument::kErrorReadingElementValue);
    return nullptr;
}

void XMLElement::AddAttribute(std::unique_ptr<XMLAttribute> attribute)
{
    for (int i = 0; i < m_attributes.GetCount(); ++i)
    {
        XMLAttribute* existing = m_attributes.GetItem(i);
        if (existing->GetLowerName() == attribute->GetLowerName())
        {
            existing->SetValue(attribute->GetValue());
            return;
        }
    }
    if (m_attributes.Append(attribute.get()))
        attribute.release();
}

const XMLAttribute* XMLElement::FindAttribute(const String& name, bool caseSensitive) const
{
    const HashString wanted = Lexer::LookupName(name, caseSensitive);
    for (int i = 0; i < m_attributes.GetCount(); ++i)
    {
        const XMLAttribute* attribute = m_attributes.GetItem(i);
        if ((caseSensitive ? attribute->GetName() : attribute->GetLowerName()) == wanted)
            return attribute;
    }
    return nullptr;
}

std::unique_ptr<XMLNode> XMLElement::Clone() const
{
    auto clone = std::make_unique<XMLElement>();
    CopyInto(*clone);
    return clone;
}

void XMLElement::CopyInto(XMLElement& target) const
{
    if (&target == this)
        return;
    CopyNodeInto(target);
    target.DeleteAttributes();
    for (int i = 0; i < m_attributes.GetCount(); ++i)
    {
        const XMLAttribute* source = m_attributes.GetItem(i);
        auto copy = std::make_unique<XMLAttribute>(target.GetDocument());
        copy->SetName(source->GetName().GetString());
        copy->SetValue(source->GetValue());
        if (target.m_attributes.Append(copy.get()))
            copy.release();
    }
}

void XMLElement::DeleteAttributes()
{
    m_attributes.DeleteAll();
}
} // namespace XML
