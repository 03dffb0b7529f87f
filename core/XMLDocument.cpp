#include "core/XMLDocument.h"

#include "core/XMLParse.h"

#include <iterator>
#include <memory>

namespace XML
{
namespace
{
constexpr const char* kErrorTexts[] = {
    "No error",
    "Error",
    "Failed to open file",
    "Memory allocation failed.",
    "Error parsing Element.",
    "Failed to read Element name",
    "Error reading Element value.",
    "Error reading Attributes.",
    "Error: empty tag.",
    "Error reading end tag.",
    "Error parsing Unknown.",
    "Error parsing Comment.",
    "Error parsing Declaration.",
    "Error document empty.",
};
} // namespace

XMLDocument::XMLDocument(const char* fileName)
{
    if (fileName != nullptr)
    {
        SetValue(String(fileName));
        SetName(GetValue());
    }
}

const char* XMLDocument::Parse(const char* p, const char* end)
{
    if (p == nullptr || p >= end)
    {
        m_error = kErrorDocumentEmpty;
        return nullptr;
    }
    for (p = Lexer::SkipSpaces(p, end); p < end; p = Lexer::SkipSpaces(p, end))
    {
        if (*p != '<')
            break;
        p = ParseChild(p, end);
        if (p == nullptr)
            return nullptr;
    }
    return p;
}

std::unique_ptr<XMLNode> XMLDocument::Clone() const
{
    auto clone = std::make_unique<XMLDocument>();
    CopyInto(*clone);
    return clone;
}

void XMLDocument::CopyInto(XMLDocument& target) const
{
    CopyNodeInto(target);
    target.m_error = m_error;
}

const char* XMLDocument::GetErrorText() const
{
    constexpr int count = static_cast<int>(std::size(kErrorTexts));
    return m_error >= 0 && m_error < count ? kErrorTexts[m_error] : kErrorTexts[kError];
}
} // namespace XML
