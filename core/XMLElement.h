#pragma once
// An XML element: a tag, its attributes in the order first seen, and its children.

#include "core/XMLAttribute.h"
#include "core/XMLNode.h"

#include <vector>

namespace XML
{
class XMLElement final : public XMLNode
{
public:
    // Elements nested deeper than this fail with error 4, so that a hostile
    // document cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    XMLElement() = default;
    // An element whose attributes are kept in the given memory (a document's node memory).
    explicit XMLElement(std::pmr::memory_resource* memory) : m_attributes(memory) {}

    // Parses the element, its attributes, content and end tag; the position after it, or null
    // on failure with the error (4 to 9) left in the document.
    const char* Parse(const char* p, const char* end) override;
    int GetType() const override { return kElementNode; }
    std::unique_ptr<XMLNode> Clone() const override;
    // Makes the target a copy of this element: value, names, children and attributes.
    void CopyInto(XMLElement& target) const;

    // The attribute of that name with its blanks trimmed: compared as written when caseSensitive
    // is set, else lower-cased on both sides; null when none.
    const XMLAttribute* FindAttribute(const String& name, bool caseSensitive) const;
    // The number of attributes.
    int GetAttributeCount() const { return static_cast<int>(m_attributes.size()); }
    // The attribute at the index, or null for an invalid index.
    const XMLAttribute* GetAttribute(int index) const
    {
        return index >= 0 && index < GetAttributeCount() ? &m_attributes[static_cast<size_t>(index)]
                                                         : nullptr;
    }

private:
    // Reads the attributes up to "/", ">" or the end of the text, left at the returned position;
    // null on failure (the attributes read so far are kept).
    const char* ParseAttributes(const char* p, const char* end);
    // Reads the content after ">" up to the end tag ("</" is left at the returned position);
    // null on failure.
    const char* ParseContent(const char* p, const char* end);
    // Adds a parsed attribute: a repeated name keeps its first spelling and takes the new value.
    static void AddAttribute(std::vector<XMLAttribute>& attributes, const XMLAttribute& attribute);

    std::pmr::vector<XMLAttribute> m_attributes;
};
} // namespace XML
