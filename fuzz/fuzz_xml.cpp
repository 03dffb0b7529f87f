// Feeds arbitrary bytes to the XML reader as a loaded file's text, then walks
// and copies whatever tree it built.

#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
void Walk(const XML::XMLNode& node)
{
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        const XML::XMLNode* child = node.GetChild(i);
        node.FindChildElement(child->GetValue(), false);
        node.FindChildElement(child, child->GetValue(), true);
        node.NextChildElement(child);
        if (child->GetType() == XML::XMLNode::kElementNode)
        {
            const auto* element = static_cast<const XML::XMLElement*>(child);
            for (int a = 0; a < element->GetAttributeCount(); ++a)
            {
                element->FindAttribute(element->GetAttribute(a)->GetName().GetString(), true);
                element->FindAttribute(element->GetAttribute(a)->GetValue(), false);
            }
        }
        Walk(*child);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A loaded file's text ends at its first NUL.
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(text, '\0', size);
    const char* end = nul != nullptr ? static_cast<const char*>(nul) : text + size;

    XML::XMLDocument document;
    document.Parse(text, end);
    document.GetErrorText();
    Walk(document);
    const auto clone = document.Clone();
    Walk(*clone);
    return 0;
}
