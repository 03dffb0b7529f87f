#pragma once
// The "<?xml ... ?>" declaration. Its texts are kept but not acted on: the
// reader takes the document's bytes as they are, whatever the encoding says.

#include "core/XMLNode.h"

namespace XML
{
class XMLDeclaration final : public XMLNode
{
public:
    // Reads the declaration up to ">" (or the end of the text), storing version, encoding and
    // standalone and skipping other words; null on failure with error 12.
    const char* Parse(const char* p, const char* end) override;
    int GetType() const override { return kDeclarationNode; }
    std::unique_ptr<XMLNode> Clone() const override;
    // Makes the target a copy of this declaration, its three texts included.
    void CopyInto(XMLDeclaration& target) const;

    // The version text, empty when not given.
    const String& GetVersion() const { return m_version; }
    // The encoding text, empty when not given.
    const String& GetEncoding() const { return m_encoding; }
    // The standalone text, empty when not given.
    const String& GetStandalone() const { return m_standalone; }

private:
    String m_version;
    String m_encoding;
    String m_standalone;
};
} // namespace XML
