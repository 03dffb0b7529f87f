#pragma once
// One of the eight branches the special actions are grouped into, with the
// name and description "DATA\GAME\specializations.xml" gives it.

#include "core/String.h"
#include "pilots/SpecialActionTypes.h"

namespace XML
{
class XMLElement;
}

class Specialization
{
public:
    // Name and description "not initialized", kind 0.
    Specialization() = default;
    Specialization(const Specialization& other) = default;
    Specialization& operator=(const Specialization& other) = default;
    virtual ~Specialization() = default;

    // Reads "name" and "description", each of which must hold text, then takes the kind from the
    // element's own tag (exact case; any other tag gives 0). False (logged) when a text fails;
    // the record keeps what it had.
    bool InitParams(const XML::XMLElement* element);

    const String& GetName() const { return m_name; }
    const String& GetDescription() const { return m_description; }
    SpecializationKind GetKind() const { return m_kind; }

private:
    String m_name = "not initialized";
    String m_description = "not initialized";
    SpecializationKind m_kind = kSpecializationNone;
};
