#pragma once
// The XML nodes that carry only a value: comments, text and markup the reader
// does not understand. They never have children of their own.

#include "core/XMLNode.h"

namespace XML
{
// "<!--" ... "-->": the text between, entities decoded, whitespace kept.
class XMLComment final : public XMLNode
{
public:
    // Parses the comment; the position after "-->" (or the end of the text), or null with
    // error 11 when no "<!--" stands at p.
    const char* Parse(const char* p, const char* end) override;
    int GetType() const override { return kCommentNode; }
    std::unique_ptr<XMLNode> Clone() const override;
    // Makes the target a copy of this comment.
    void CopyInto(XMLComment& target) const { CopyNodeInto(target); }
};

// Text inside an element, its whitespace collapsed and entities decoded.
class XMLText final : public XMLNode
{
public:
    // Reads up to the next "<" (left at the returned position) or the end of the text;
    // leading and trailing whitespace dropped, inner runs of it become one blank. Never fails.
    const char* Parse(const char* p, const char* end) override;
    int GetType() const override { return kTextNode; }
    std::unique_ptr<XMLNode> Clone() const override;
    // Makes the target a copy of this text.
    void CopyInto(XMLText& target) const { CopyNodeInto(target); }
};

// Any other "<" ... ">" markup; its raw content is the value.
class XMLUnknown final : public XMLNode
{
public:
    // Reads up to ">"; the position after it, or null with error 10 when there is no "<" at p
    // or no ">" before the end.
    const char* Parse(const char* p, const char* end) override;
    int GetType() const override { return kUnknownNode; }
    std::unique_ptr<XMLNode> Clone() const override;
    // Makes the target a copy of this node.
    void CopyInto(XMLUnknown& target) const { CopyNodeInto(target); }
};
} // namespace XML
