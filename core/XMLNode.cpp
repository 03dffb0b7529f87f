/*
 * Keeps the node tree with its child lists, searches and copies, and picks the node class for a
 * piece of markup. A parent owns its children through sibling links, which AppendChild and Unlink
 * keep in step with the child count. Parsing goes through ParseChild, which creates a node,
 * attaches it and only then calls its Parse, so that the node can reach the document through its
 * parents for errors, depth and memory. Nodes parsed under a document lie in its memory and nodes
 * made with new on the heap; operator delete tells them apart by a mark in front of the node.
 */
#include "core/XMLNode.h"

#include "core/XMLDeclaration.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "core/XMLLeafNodes.h"
#include "core/XMLParse.h"

#include <cstddef>
#include <cstdlib>

namespace XML
{
XMLNode::~XMLNode()
{
    DeleteChildren();
    // DeleteChildren clears the parent pointer beforehand, so this step serves a node that is
    // deleted directly.
    if (m_parent != nullptr)
        m_parent->Unlink(this);
}

namespace
{
// Where a node was made, marked in the first byte of a header in front of it.
enum class NodeOrigin : unsigned char
{
    kHeap,
    // operator delete leaves such a block alone; it goes when the document's memory is released.
    kDocumentMemory,
};
// The mark needs one byte, but the header takes a whole alignment unit so that the node behind it
// stays suitably aligned.
constexpr std::size_t kNodeHeaderSize = alignof(std::max_align_t);

void* MarkOrigin(void* block, NodeOrigin origin)
{
    *static_cast<NodeOrigin*>(block) = origin;
    return static_cast<unsigned char*>(block) + kNodeHeaderSize;
}
} // namespace

void* XMLNode::operator new(std::size_t size)
{
    // make_unique of a node class ends up here too, because the derived classes inherit this
    // operator; clones are therefore heap nodes.
    return MarkOrigin(::operator new(kNodeHeaderSize + size), NodeOrigin::kHeap);
}

void XMLNode::operator delete(void* node)
{
    // The destructor has already run, but the header lies outside the node object, so the mark can
    // still be read.
    void* block = static_cast<unsigned char*>(node) - kNodeHeaderSize;
    if (*static_cast<NodeOrigin*>(block) == NodeOrigin::kHeap)
        ::operator delete(block);
}

void* XMLNode::AllocateIn(std::pmr::memory_resource& memory, std::size_t size)
{
    return MarkOrigin(memory.allocate(kNodeHeaderSize + size, alignof(std::max_align_t)),
                      NodeOrigin::kDocumentMemory);
}

void XMLNode::SetName(const String& name)
{
    Lexer::InternName({name.c_str(), static_cast<size_t>(name.GetLength())}, m_name, m_lowerName);
}

void XMLNode::SetValue(const String& value)
{
    m_value = value;
}

void XMLNode::SetValue(const char* value)
{
    m_value = value;
}

XMLNode* XMLNode::AppendChild(std::unique_ptr<XMLNode> child)
{
    // The child must not be in another list, since its links are overwritten without unlinking it
    // there. Appending shifts no index, so the GetChild cursor stays valid.
    XMLNode* node = child.release();
    if (node == nullptr)
        return nullptr;
    node->m_parent = this;
    node->m_previousSibling = m_lastChild;
    node->m_nextSibling = nullptr;
    (m_lastChild != nullptr ? m_lastChild->m_nextSibling : m_firstChild) = node;
    m_lastChild = node;
    ++m_childCount;
    return node;
}

void XMLNode::Unlink(XMLNode* child)
{
    (child->m_previousSibling != nullptr ? child->m_previousSibling->m_nextSibling : m_firstChild) =
        child->m_nextSibling;
    (child->m_nextSibling != nullptr ? child->m_nextSibling->m_previousSibling : m_lastChild) =
        child->m_previousSibling;
    child->m_previousSibling = nullptr;
    child->m_nextSibling = nullptr;
    --m_childCount;
    // Removal shifts the later indexes, and the cursor may be the removed child itself, so it is
    // forgotten.
    m_cursor = nullptr;
    m_cursorIndex = -1;
}

void XMLNode::DeleteChildren()
{
    while (m_lastChild != nullptr)
    {
        XMLNode* child = m_lastChild;
        Unlink(child);
        // Without a parent the child's destructor does not unlink it again, which would lower the
        // count twice.
        child->m_parent = nullptr;
        delete child;
    }
}

const XMLNode* XMLNode::GetChild(int index) const
{
    if (index < 0 || index >= m_childCount)
        return nullptr;
    // Walk from the nearest known child: the first, the last or the one reached last time.
    const XMLNode* node = m_firstChild;
    int at = 0;
    // With 10 children, index 7 is 7 steps from the first and 2 from the last, so the walk starts
    // at the last; a cursor at 6 would be nearer still, with 1 step.
    if (index > m_childCount - 1 - index)
    {
        node = m_lastChild;
        at = m_childCount - 1;
    }
    if (m_cursor != nullptr && std::abs(index - m_cursorIndex) < std::abs(index - at))
    {
        node = m_cursor;
        at = m_cursorIndex;
    }
    for (; at < index; ++at)
        node = node->m_nextSibling;
    for (; at > index; --at)
        node = node->m_previousSibling;
    // Written even by this const method, so calls on one node from several threads need a lock.
    m_cursor = node;
    m_cursorIndex = index;
    return node;
}

const XMLElement* XMLNode::FirstChildElement() const
{
    return NextChildElement(nullptr);
}

const XMLElement* XMLNode::NextChildElement(const XMLNode* child) const
{
    const XMLNode* node = m_firstChild;
    if (child != nullptr)
    {
        // A node of another parent would lead the search through that parent's children.
        if (child->m_parent != this)
            return nullptr;
        node = child->m_nextSibling;
    }
    for (; node != nullptr; node = node->m_nextSibling)
    {
        if (node->GetType() == kElementNode)
            return static_cast<const XMLElement*>(node);
    }
    return nullptr;
}

const XMLElement* XMLNode::FindChildElement(const String& name, bool caseSensitive) const
{
    return FindChildElement(nullptr, name, caseSensitive);
}

const XMLElement* XMLNode::FindChildElement(const char* name, bool caseSensitive) const
{
    return FindChildElement(nullptr, String(name), caseSensitive);
}

const XMLElement* XMLNode::FindChildElement(const XMLNode* after, const char* name, bool caseSensitive) const
{
    return FindChildElement(after, String(name), caseSensitive);
}

const XMLElement* XMLNode::FindChildElement(const XMLNode* after, const String& name,
                                            bool caseSensitive) const
{
    const HashString wanted = Lexer::LookupName(name, caseSensitive);
    for (const XMLElement* element = NextChildElement(after); element != nullptr;
         element = NextChildElement(element))
    {
        if ((caseSensitive ? element->GetName() : element->GetLowerName()) == wanted)
            return element;
    }
    return nullptr;
}

XMLDocument* XMLNode::GetDocument()
{
    for (XMLNode* node = this; node != nullptr; node = node->m_parent)
    {
        // GetType tells the concrete class, which is what makes the static_cast valid.
        if (node->GetType() == kDocumentNode)
            return static_cast<XMLDocument*>(node);
    }
    return nullptr;
}

const XMLDocument* XMLNode::GetDocument() const
{
    for (const XMLNode* node = this; node != nullptr; node = node->m_parent)
    {
        if (node->GetType() == kDocumentNode)
            return static_cast<const XMLDocument*>(node);
    }
    return nullptr;
}

void XMLNode::CopyNodeInto(XMLNode& target) const
{
    if (&target == this)
        return;
    // This node must not lie below the target, or it would be deleted here before it is read.
    target.DeleteChildren();
    // Clone is virtual, so each child copies its own class with everything below it, and
    // AppendChild then gives the detached clone its new parent.
    for (const XMLNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        target.AppendChild(child->Clone());
    target.m_value = m_value;
    target.m_name = m_name;
    target.m_lowerName = m_lowerName;
}

std::pmr::memory_resource* XMLNode::GetNodeMemory()
{
    XMLDocument* document = GetDocument();
    return document != nullptr ? &document->m_nodeMemory : nullptr;
}

std::unique_ptr<XMLNode> XMLNode::CreateNode(const char* p, const char* end,
                                             std::pmr::memory_resource* memory)
{
    if (p >= end || *p != '<')
        return nullptr;
    if (Lexer::Matches(p, end, "<?xml", true))
        return MakeNode<XMLDeclaration>(memory);
    if (p + 1 < end && Lexer::IsNameStart(p[1]))
        return MakeNode<XMLElement>(memory);
    if (Lexer::Matches(p, end, "<!--", false))
        return MakeNode<XMLComment>(memory);
    // Whatever else starts with "<" lands here, even a lone "<" at the end of the text, for which
    // XMLUnknown::Parse then sets error 10.
    return MakeNode<XMLUnknown>(memory);
}

const char* XMLNode::ParseChild(const char* p, const char* end, std::pmr::memory_resource* memory)
{
    // A null from CreateNode passes through AppendChild to the test below. The tree owns the node
    // from here on, so one that fails to parse stays attached until the children are deleted.
    XMLNode* child = AppendChild(CreateNode(p, end, memory));
    if (child == nullptr)
        return nullptr;
    return child->Parse(p, end);
}

void XMLNode::SetError(int errorId)
{
    // Outside a document the id is dropped, and only the null returned by the parser tells of the
    // failure.
    if (XMLDocument* document = GetDocument())
        document->SetError(errorId);
}

int XMLNode::GetDepth() const
{
    int depth = 0;
    // Counting starts at the parent, so a node without one has depth 0.
    for (const XMLNode* node = m_parent; node != nullptr; node = node->m_parent)
        ++depth;
    return depth;
}
} // namespace XML
