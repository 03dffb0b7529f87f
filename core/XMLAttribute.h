#pragma once
// One attribute of an XML element: a name, kept as written and lower-cased, and its value.

#include "core/HashString.h"
#include "core/String.h"

namespace XML
{
class XMLDocument;

class XMLAttribute final
{
public:
    // An attribute that reports parse errors to the document (which may be null).
    explicit XMLAttribute(XMLDocument* document) : m_document(document) {}

    // Parses name = value at p (before end); the position after the value, or null on failure
    // (error 7 in the document). Quoted values have their entities decoded; unquoted ones end at
    // whitespace, "/" or ">".
    const char* Parse(const char* p, const char* end);

    // Sets both interned names from the text, its blanks trimmed.
    void SetName(const String& name);
    // Sets the value.
    void SetValue(const String& value) { m_value = value; }
    // The name as written.
    const HashString& GetName() const { return m_name; }
    // The lower-case name.
    const HashString& GetLowerName() const { return m_lowerName; }
    // The value.
    const String& GetValue() const { return m_value; }

private:
    XMLDocument* m_document;
    HashString m_name;
    HashString m_lowerName;
    String m_value;
};
} // namespace XML
