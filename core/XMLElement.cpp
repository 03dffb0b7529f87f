/*
 * Parses an element from its opening "<" to its end tag, and searches and copies its attributes.
 * Parse reads the tag name, then the attributes, then either "/>" or the content, where ParseChild
 * leads back into Parse for nested elements. A null from ParseAttributes or ParseContent is passed
 * up with the error unchanged, so the document keeps the id set where parsing failed. Depth, error
 * and node memory are found through the parents, so the element has to be in the tree before it is
 * parsed.
 */
#include "core/XMLElement.h"

#include "core/XMLDocument.h"
#include "core/XMLLeafNodes.h"
#include "core/XMLParse.h"

#include <string_view>

namespace XML
{
const char* XMLElement::Parse(const char* p, const char* end)
{
    // A top-level element has the document above it and so depth 1; depth 256 is still accepted,
    // 257 fails.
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
    // The scratch string supplies the terminating NUL that a string_view does not promise.
    SetValue(Lexer::ScratchText().assign(name).c_str());
    SetName(GetValue());

    p = ParseAttributes(p, end);
    if (p == nullptr)
        return nullptr;
    if (p >= end)
    {
        SetError(XMLDocument::kErrorReadingAttributes);
        return nullptr;
    }
    if (*p == '/')
    {
        // The ">" must follow the slash directly: "<a/ >" gives error 8.
        if (p + 1 < end && p[1] == '>')
            return p + 2;
        SetError(XMLDocument::kErrorEmptyTag);
        return nullptr;
    }
    p = ParseContent(p + 1, end);
    if (p == nullptr)
        return nullptr;
    // The 3 stands for "</" and ">": with the name item, "</item>" takes 4 + 3 = 7 characters.
    if (Lexer::MatchesEndTag(p, end, name))
        return p + name.size() + 3;
    SetError(XMLDocument::kErrorReadingEndTag);
    return nullptr;
}

const char* XMLElement::ParseAttributes(const char* p, const char* end)
{
    // Collected here first (after any the element has), so that the element stores them in one
    // block of the right size.
    thread_local std::vector<XMLAttribute> parsed;
    parsed.assign(m_attributes.begin(), m_attributes.end());
    XMLDocument* document = GetDocument();
    for (p = Lexer::SkipSpaces(p, end); p < end && *p != '/' && *p != '>'; p = Lexer::SkipSpaces(p, end))
    {
        XMLAttribute attribute(document);
        p = attribute.Parse(p, end);
        if (p == nullptr)
        {
            // Overwrites the error 7 from attribute.Parse with 4. Breaking out instead of
            // returning lets the attributes read so far be stored below.
            SetError(XMLDocument::kErrorParsingElement);
            break;
        }
        AddAttribute(parsed, attribute);
    }
    m_attributes.assign(parsed.begin(), parsed.end());
    // Clearing keeps the capacity for the next element parsed on this thread.
    parsed.clear();
    return p;
}

const char* XMLElement::ParseContent(const char* p, const char* end)
{
    std::pmr::memory_resource* memory = GetNodeMemory();
    p = Lexer::SkipSpaces(p, end);
    while (p < end)
    {
        if (*p == '<')
        {
            if (Lexer::Matches(p, end, "</", false))
                return p;
            p = ParseChild(p, end, memory);
            if (p == nullptr)
                return nullptr;
        }
        else
        {
            // Text is parsed before it joins the tree, which works because XMLText::Parse sets no
            // error and needs no parent; a blank one is simply dropped with its unique_ptr.
            std::unique_ptr<XMLNode> text = MakeNode<XMLText>(memory);
            p = text->Parse(p, end);
            if (!Lexer::IsBlank(text->GetValue().c_str()))
                AppendChild(std::move(text));
        }
        p = Lexer::SkipSpaces(p, end);
    }
    // The end tag returns from inside the loop, so reaching this point means the text ran out
    // first.
    SetError(XMLDocument::kErrorReadingElementValue);
    return nullptr;
}

void XMLElement::AddAttribute(std::vector<XMLAttribute>& attributes, const XMLAttribute& attribute)
{
    // For a="1" A="2" one attribute remains, spelled a and with the value 2.
    for (XMLAttribute& existing : attributes)
    {
        if (existing.GetLowerName() == attribute.GetLowerName())
        {
            existing.SetValue(attribute.GetValue());
            return;
        }
    }
    attributes.push_back(attribute);
}

const XMLAttribute* XMLElement::FindAttribute(const String& name, bool caseSensitive) const
{
    const HashString wanted = Lexer::LookupName(name, caseSensitive);
    for (const XMLAttribute& attribute : m_attributes)
    {
        if ((caseSensitive ? attribute.GetName() : attribute.GetLowerName()) == wanted)
            return &attribute;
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
    // Copying onto itself would clear the attributes before they are read.
    if (&target == this)
        return;
    CopyNodeInto(target);
    target.m_attributes.clear();
    target.m_attributes.reserve(m_attributes.size());
    for (const XMLAttribute& source : m_attributes)
    {
        // Rebuilt rather than assigned, so that the copy refers to the target's document (null for
        // a detached clone) and not to the source's.
        XMLAttribute& copy = target.m_attributes.emplace_back(target.GetDocument());
        copy.SetName(source.GetName().GetString());
        copy.SetValue(source.GetValue());
    }
}
} // namespace XML
