/*
 * Reads one ship record in two ways: the hull name is a registered stored variable, while the
 * repeated module elements are collected by hand in OnLoaded.
 */
#include "ships/ShipDescription.h"

#include "core/XMLElement.h"
#include "ships/ModuleManager.h"

ShipDescription::ShipDescription(const char* name) : m_name(name)
{
    SetVariableName("ShipDescription");
    AddVariable(m_carcass, "carcass");
}

void ShipDescription::Assign(const ShipDescription& other)
{
    m_name = other.m_name;
    m_carcass.AssignFrom(other.m_carcass);
    m_modules = other.m_modules;
}

const XML::XMLElement* ShipDescription::FindXMLElement(const XML::XMLNode* parent)
{
    return ModuleManager::FindChildElementByName(parent, "ShipDescription", m_name.c_str());
}

bool ShipDescription::OnLoaded(const XML::XMLElement& element)
{
    // Reading the same object again must replace the old list, not extend it.
    m_modules.clear();
    for (const XML::XMLElement* module = element.FindChildElement("module", true); module != nullptr;
         module = element.FindChildElement(module, "module", true))
    {
        for (int i = 0; i < module->GetChildCount(); ++i)
        {
            const XML::XMLNode* child = module->GetChild(i);
            if (child->GetType() == XML::XMLNode::kTextNode)
            {
                m_modules.push_back(child->GetValue());
                // The first text node is the module's name; an element without text adds no entry.
                break;
            }
        }
    }
    return true;
}
