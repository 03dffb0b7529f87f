/*
 * Loads a file into memory and turns its text into a tree of nodes below the document. LoadFile
 * clears the old tree, remembers the name, reads the bytes and passes them to Parse, which lets
 * ParseChild build one top-level node after another in m_nodeMemory. Failing nodes leave their
 * error id in m_error, which decides the result of LoadFile and selects the text in GetErrorText.
 */
#include "core/XMLDocument.h"

#include "core/FileStream.h"
#include "core/XMLParse.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace XML
{
namespace
{
// Indexed by XMLDocument::Error, so the order must follow the enum: entry 7 belongs to
// kErrorReadingAttributes.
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
    RememberFileName(fileName);
}

XMLDocument::~XMLDocument()
{
    // The base destructor deletes children too, but it runs only after m_nodeMemory, a member of
    // this class, is gone.
    DeleteChildren();
}

bool XMLDocument::LoadFile(const char* fileName)
{
    // The children go first, because deleting a node reads the mark in front of it, which lies in
    // the memory released next.
    DeleteChildren();
    m_nodeMemory.Release();
    m_error = kNoError;
    RememberFileName(fileName);
    if (GetValue().IsEmpty())
    {
        m_error = kErrorOpeningFile;
        return false;
    }
    FileStreamIn file(GetValue().c_str());
    const int size = file.Size();
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) : 0);
    if (size <= 0 || !file.Read(text.data(), static_cast<unsigned>(size)))
    {
        m_error = kErrorOpeningFile;
        return false;
    }
    // The text ends at the first NUL, as it would for any C string.
    const char* begin = text.data();
    const char* nul = static_cast<const char*>(std::memchr(begin, '\0', text.size()));
    // A file whose first byte is NUL gives an empty range, which Parse reports as error 13.
    Parse(begin, nul != nullptr ? nul : begin + text.size());
    return m_error == kNoError;
}

const char* XMLDocument::Parse(const char* p, const char* end)
{
    if (p == nullptr || p >= end)
    {
        m_error = kErrorDocumentEmpty;
        return nullptr;
    }
    const Lexer::RecentNames recentNames;
    for (p = Lexer::SkipSpaces(p, end); p < end; p = Lexer::SkipSpaces(p, end))
    {
        if (*p != '<')
            break;
        p = ParseChild(p, end, &m_nodeMemory);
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

void XMLDocument::RememberFileName(const char* fileName)
{
    if (fileName == nullptr)
        return;
    SetValue(String(fileName));
    SetName(GetValue());
}

const char* XMLDocument::GetErrorText() const
{
    constexpr int count = static_cast<int>(std::size(kErrorTexts));
    // An id outside the table, such as -1 or 14, gives the text "Error".
    return m_error >= 0 && m_error < count ? kErrorTexts[m_error] : kErrorTexts[kError];
}
} // namespace XML
