#pragma once
// A whole ship by one name: the hull and the modules to fit into it, in the
// order they are fitted. A record of the ship-description database:
//
//   <ShipDescription name="..."><carcass>hull</carcass><module>gun</module>...</ShipDescription>
//
// Only the hull name is a stored variable, so a save of the record holds only
// it; the module list is rebuilt from XML alone.

#include "core/StoredVariables.h"
#include "core/String.h"
#include "core/VarStruct.h"

#include <vector>

class ShipDescription final : public VarStruct
{
public:
    // An empty description of that name.
    explicit ShipDescription(const char* name);
    // Copies the name, the hull name and the module list.
    void Assign(const ShipDescription& other);

    // The child of parent tagged "ShipDescription" whose "name" is the description's name
    // without regard to case; null when there is none.
    const XML::XMLElement* FindXMLElement(const XML::XMLNode* parent) override;
    // Rebuilds the module list from the element's "module" children, in document order; true.
    bool OnLoaded(const XML::XMLElement& element) override;

    const String& GetName() const { return m_name; }
    const String& GetCarcassName() const { return m_carcass.Get(); }
    const std::vector<String>& GetModules() const { return m_modules; }

private:
    String m_name;
    StoredString m_carcass{String()};
    std::vector<String> m_modules;
};
