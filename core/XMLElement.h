#pragma once
// An XML element: a tag, its attributes in the order first seen, and its children.

#include "core/XMLAttribute.h"
#include "core/XMLNode.h"

namespace XML
{
class XMLElement final : public XMLNode
{
public:
    // Elements nested deeper than this fail with error 4, so that a hostile
    // document cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    XMLElement() = default;
    // Deletes the attributes (the children go with the node).
    ~XMLElement() override;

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
    int GetAttributeCount() const { return m_attributes.GetCount(); }
    // The attribute at the index, or null for an invalid index.
    const XMLAttribute* GetAttribute(int index) const { return m_attributes.GetItem(index); }

private:
    // Reads the content after ">" up to the end tag ("</" is left at the returned position);
    // null on failure.
    const char* ParseContent(const char* p, const char* end);
    // Stores a parsed attribute: a repeated name keeps its first spelling and takes the new value.
    void AddAttribute(std::unique_ptr<XMLAttribute> attribute);
    void DeleteAttributes();

    IndexedList<XMLAttribute> m_attributes; // owned
};
} // namespace XML
