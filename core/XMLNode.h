#pragma once
// The nodes of a parsed XML document. Every node keeps its name interned twice,
// as written and lower-cased, so that children and attributes can be looked up
// with or without regard to case at the cost of a pointer comparison.

#include "core/HashString.h"
#include "core/String.h"

#include <memory>
#include <memory_resource>
#include <new>
#include <type_traits>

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
    // A node is made on the heap by new, or by parsing in its document's node memory, which the
    // document frees whole; a mark in front of the node says which, so that deleting a node gives
    // its memory back to the heap only when it came from there.
    // (Not inlined, so that the compiler checks new against delete as a pair.)
    [[gnu::noinline]] static void* operator new(std::size_t size);
    [[gnu::noinline]] static void operator delete(void* node);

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
    int GetChildCount() const { return m_childCount; }
    // The child at the index in document order, or null for an invalid index. A loop over the
    // indexes takes one step per child: the walk starts where the last one ended.
    const XMLNode* GetChild(int index) const;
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
    // Makes a node in the node memory (null: on the heap).
    template <class Node> static std::unique_ptr<XMLNode> MakeNode(std::pmr::memory_resource* memory)
    {
        if (memory == nullptr)
            return std::make_unique<Node>();
        void* place = AllocateIn(*memory, sizeof(Node));
        if constexpr (std::is_constructible_v<Node, std::pmr::memory_resource*>)
            return std::unique_ptr<XMLNode>(::new (place) Node(memory));
        else
            return std::unique_ptr<XMLNode>(::new (place) Node); // every member has its initialiser
    }
    // Room for a node of the size in the node memory, marked as made there.
    static void* AllocateIn(std::pmr::memory_resource& memory, std::size_t size);
    // The node memory of this node's document, where parsing makes the nodes; null without a
    // document (nodes are then made on the heap).
    std::pmr::memory_resource* GetNodeMemory();
    // Creates the node for the markup at p, unparsed, in the node memory: a declaration, an
    // element, a comment or an unknown node; null when no "<" stands at p.
    static std::unique_ptr<XMLNode> CreateNode(const char* p, const char* end,
                                               std::pmr::memory_resource* memory);
    // Creates the node for the markup at p in the node memory, appends it and parses it; the
    // position after it, or null when no node could be made or it failed to parse (it is kept as
    // far as it got).
    const char* ParseChild(const char* p, const char* end, std::pmr::memory_resource* memory);
    // Leaves the error id in the document of this node, when it has one.
    void SetError(int errorId);
    // The number of nodes above this one.
    int GetDepth() const;

private:
    // Takes the child out of the list of children; it keeps its parent pointer.
    void Unlink(XMLNode* child);

    XMLNode* m_parent = nullptr;
    // The children, owned, linked through their sibling pointers, so that a parsed tree needs
    // no allocation besides its nodes.
    XMLNode* m_firstChild = nullptr;
    XMLNode* m_lastChild = nullptr;
    XMLNode* m_previousSibling = nullptr;
    XMLNode* m_nextSibling = nullptr;
    int m_childCount = 0;
    // The child GetChild reached last, and its index (-1: none).
    mutable const XMLNode* m_cursor = nullptr;
    mutable int m_cursorIndex = -1;
    HashString m_name;
    HashString m_lowerName;
    String m_value;
};
} // namespace XML
