#pragma once
// The nodes of a parsed XML document. Every node keeps its name interned twice,
// as written and lower-cased, so that children and attributes can be looked up
// with or without regard to case at the cost of a pointer comparison.

#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/String.h"

#include <memory>

namespace XML
{
class XMLDocument;
class XMLElement;

class XMLNode
{
public:
    // The node types GetType reports.
    enum Type : int
    {
        kPlainNode = 1,
        kDocumentNode = 2,
        kElementNode = 3,
        kCommentNode = 4,
        kUnknownNode = 5,
        kTextNode = 6,
        kDeclarationNode = 7,
    };

    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;
    // Deletes the children and leaves the parent's child list.
    virtual ~XMLNode();

    // Parses the node from the text at p (before end); the position after it, or null on failure,
    // with the error left in the document.
    virtual const char* Parse(const char* p, const char* end) = 0;
    // The node type (Type).
    virtual int GetType() const = 0;
    // A deep copy of the node and everything below it, without a parent.
    virtual std::unique_ptr<XMLNode> Clone() const = 0;

    // Sets both interned names from the text, its blanks trimmed.
    void SetName(const String& name);
    // Sets the value: the tag of an element, the text of a text node, the file name of a document.
    void SetValue(const String& value);
    // The same from a NUL-terminated text, without a String in between (null gives the empty text).
    void SetValue(const char* value);
    // The name as written (the null handle when the node has none).
    const HashString& GetName() const { return m_name; }
    // The lower-case name.
    const HashString& GetLowerName() const { return m_lowerName; }
    // The value.
    const String& GetValue() const { return m_value; }

    // The parent, or null for a node outside a tree.
    const XMLNode* GetParent() const { return m_parent; }
    // The number of children.
    int GetChildCount() const { return m_children.GetCount(); }
    // The child at the index in document order, or null for an invalid index.
    const XMLNode* GetChild(int index) const { return m_children.GetItem(index); }
    // Appends a child, which this node then owns; returns it.
    XMLNode* AppendChild(std::unique_ptr<XMLNode> child);
    // Deletes all children.
    void DeleteChildren();

    // The first child element, or null.
    const XMLElement* FirstChildElement() const;
    // The next child element after the given child (null: the first), or null when there is none
    // or the node is not a child of this one.
    const XMLElement* NextChildElement(const XMLNode* child) const;
    // The first child element whose name equals the name with its blanks trimmed: as written when
    // caseSensitive is set, else lower-cased on both sides; null when none.
    const XMLElement* FindChildElement(const String& name, bool caseSensitive) const;
    const XMLElement* FindChildElement(const char* name, bool caseSensitive) const;
    // The same search among the children after the given one (null: from the first); null when
    // none matches or the given node is not a child of this one.
    const XMLElement* FindChildElement(const XMLNode* after, const String& name, bool caseSensitive) const;
    const XMLElement* FindChildElement(const XMLNode* after, const char* name, bool caseSensitive) const;

    // The nearest document up the parent chain, this node included; null when none.
    XMLDocument* GetDocument();
    const XMLDocument* GetDocument() const;

protected:
    XMLNode() = default;

    // Copies the value, both names and clones of the children into the target, whose
    // children are deleted first.
    void CopyNodeInto(XMLNode& target) const;
    // Creates the node for the markup at p, unparsed: a declaration, an element, a comment or an
    // unknown node; null when no "<" stands at p.
    static std::unique_ptr<XMLNode> CreateNode(const char* p, const char* end);
    // Creates the node for the markup at p, appends it and parses it; the position after it, or
    // null when no node could be made or it failed to parse (it is kept as far as it got).
    const char* ParseChild(const char* p, const char* end);
    // Leaves the error id in the document of this node, when it has one.
    void SetError(int errorId);
    // The number of nodes above this one.
    int GetDepth() const;

private:
    XMLNode* m_parent = nullptr;
    IndexedList<XMLNode> m_children; // owned
    HashString m_name;
    HashString m_lowerName;
    String m_value;
};
} // namespace XML
