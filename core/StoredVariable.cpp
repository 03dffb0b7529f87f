/*
 * Finds a variable's XML element by its name, hands it to the kind's own ReadXML, and decides
 * whether one variable may be assigned to another.
 */
#include "core/StoredVariable.h"

#include "core/Log.h"
#include "core/XMLElement.h"

const XML::XMLElement* StoredVariable::GetXMLElement()
{
    return m_element;
}

const XML::XMLElement* StoredVariable::FindXMLElement(const XML::XMLNode* parent)
{
    return parent != nullptr ? parent->FindChildElement(m_name, false) : nullptr;
}

bool StoredVariable::LoadFromXML(const XML::XMLNode* parent)
{
    if (m_name.IsEmpty())
        return true;
    if (parent == nullptr)
        return false;
    const XML::XMLElement* element = FindXMLElement(parent);
    // Remembered before the null test, so a failed lookup also drops the element of an earlier
    // load and GetXMLElement gives null.
    SetXMLElement(element);
    if (element == nullptr)
        return false;
    return ReadXML(element);
}

bool StoredVariable::CanAssignFrom(const StoredVariable& other) const
{
    if (&other == this)
    {
        LogError("StoredVariable::AssignFrom() - cannot assign variable to itself!\n");
        return false;
    }
    if (other.GetType() != GetType())
    {
        LogError("StoredVariable::AssignFrom() - cannot assign - invalid types!\n");
        return false;
    }
    return true;
}
