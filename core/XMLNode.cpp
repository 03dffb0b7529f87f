#include "core/XMLNode.h"

#include "core/XMLDeclaration.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "core/XMLLeafNodes.h"
#include "core/XMLParse.h"

namespace XML
{
XMLNode::~XMLNode()
{
    DeleteChildren();
    if (m_parent != nullptr)
        m_parent->m_children.Remove(this);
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
    XMLNode* node = child.get();
    if (node == nullptr || !m_children.Append(node))
        return nullptr;
    child.release();
    node->m_parent = this;
    return node;
}

void XMLNode::DeleteChildren()
{
    while (m_children.GetCount() > 0)
    {
        XMLNode* child = m_children.RemoveAt(m_children.GetCount() - 1);
        child->m_parent = nullptr;
        delete child;
    }
}

const XMLElement* XMLNode::FirstChildElement() const
{
    return NextChildElement(nullptr);
}

const XMLElement* XMLNode::NextChildElement(const XMLNode* child) const
{
    int index = 0;
    if (child != nullptr)
    {
        index = m_children.IndexOf(child);
        if (index < 0)
            return nullptr;
        ++index;
    }
    for (; index < m_children.GetCount(); ++index)
    {
        const XMLNode* node = m_children.GetItem(index);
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
    target.DeleteChildren();
    for (int i = 0; i < m_children.GetCount(); ++i)
        target.AppendChild(m_children.GetItem(i)->Clone());
    target.m_value = m_value;
    target.m_name = m_name;
    target.m_lowerName = m_lowerName;
}

std::unique_ptr<XMLNode> XMLNode::CreateNode(const char* p, const char* end)
{
    if (p >= end || *p != '<')
        return nullptr;
    if (Lexer::Matches(p, end, "<?xml", true))
        return std::make_unique<XMLDeclaration>();
    if (p + 1 < end && Lexer::IsNameStart(p[1]))
        return std::make_unique<XMLElement>();
    if (Lexer::Matches(p, end, "<!--", false))
        return std::make_unique<XMLComment>();
    return std::make_unique<XMLUnknown>();
}

const char* XMLNode::ParseChild(const char* p, const char* end)
{
    XMLNode* child = AppendChild(CreateNode(p, end));
    if (child == nullptr)
        return nullptr;
    return child->Parse(p, end);
}

void XMLNode::SetError(int errorId)
{
    if (XMLDocument* document = GetDocument())
        document->SetError(errorId);
}

int XMLNode::GetDepth() const
{
    int depth = 0;
    for (const XMLNode* node = m_parent; node != nullptr; node = node->m_parent)
        ++depth;
    return depth;
}
} // namespace XML
