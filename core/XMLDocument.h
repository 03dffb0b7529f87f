#pragma once
// A whole XML document read through the virtual file system. The reader never
// logs: a failed load leaves an error id whose text the caller logs.

#include "core/XMLNode.h"
#include "core/XMLNodeMemory.h"

namespace XML
{
class XMLDocument final : public XMLNode
{
public:
    // The error ids; GetErrorText gives their texts.
    enum Error : int
    {
        kNoError = 0,
        kError = 1,
        kErrorOpeningFile = 2,
        kErrorOutOfMemory = 3,
        kErrorParsingElement = 4,
        kErrorFailedToReadElementName = 5,
        kErrorReadingElementValue = 6,
        kErrorReadingAttributes = 7,
        kErrorEmptyTag = 8,
        kErrorReadingEndTag = 9,
        kErrorParsingUnknown = 10,
        kErrorParsingComment = 11,
        kErrorParsingDeclaration = 12,
        kErrorDocumentEmpty = 13,
    };

    // An empty document; the file name, when given, is remembered for LoadFile.
    explicit XMLDocument(const char* fileName = nullptr);
    // Deletes the children while their node memory still exists.
    ~XMLDocument() override;

    // Deletes the children and clears the error, then reads and parses the named file (null: the
    // remembered one, else the name is remembered). True when no error is left; a missing name,
    // a file that cannot be opened or read, or an empty file give error 2.
    bool LoadFile(const char* fileName = nullptr);
    // Parses the text [p, end) into top-level children; null on failure with the error left
    // here (13 for an empty text). Parsing stops quietly at text outside markup.
    const char* Parse(const char* p, const char* end) override;
    int GetType() const override { return kDocumentNode; }
    std::unique_ptr<XMLNode> Clone() const override;
    // Makes the target a copy of this document, its error id included.
    void CopyInto(XMLDocument& target) const;

    // The error id, 0 when there is none.
    int GetError() const { return m_error; }
    // The text of the error id.
    const char* GetErrorText() const;
    // Sets the error id (a later error overwrites an earlier one).
    void SetError(int errorId) { m_error = errorId; }

private:
    // A given name becomes the value and the name; null keeps the remembered one.
    void RememberFileName(const char* fileName);

    int m_error = kNoError;
    // Where parsing makes the nodes below this document instead of an allocation per node;
    // freed whole with the document or by LoadFile.
    XMLNodeMemory m_nodeMemory;
    friend class XMLNode;
};
} // namespace XML
