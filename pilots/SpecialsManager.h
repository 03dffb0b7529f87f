#pragma once
// The catalogue of special actions and the table of pilot specializations, read
// from "DATA\GAME\specials.xml" (root "Specials": one definition per element,
// made by the class its tag names) and "DATA\GAME\specializations.xml" (root
// "specializations": one record per element, kept by kind). Pilots keep clones
// of the definitions; the catalogue owns the definitions themselves.

#include "pilots/Specialization.h"

#include <map>
#include <memory>
#include <vector>

class BaseSpecialAction;

namespace XML
{
class XMLDocument;
class XMLElement;
} // namespace XML

class SpecialsManager
{
public:
    // Reads both files when both names are given; the root passes two nulls.
    SpecialsManager(const char* specializationsFile, const char* specialsFile);
    virtual ~SpecialsManager();
    SpecialsManager(const SpecialsManager&) = delete;
    SpecialsManager& operator=(const SpecialsManager&) = delete;

    // Reads the specials, then (only when they were read) the specializations; false without a
    // message for a null name, false when a file cannot be opened or read.
    bool LoadXMLDocuments(const char* specializationsFile, const char* specialsFile);
    // The document of the file, or null (logged when the file does not parse).
    std::unique_ptr<XML::XMLDocument> LoadDocument(const char* fileName);
    // Replaces the definitions with those of the document; false (logged) for a wrong root, and
    // at the first element that makes no action, keeping the definitions read before it.
    bool LoadSpecials(const XML::XMLDocument* document);
    // Replaces the specializations with those of the document; false (logged) for a wrong root.
    bool LoadSpecializations(const XML::XMLDocument* document);
    // One definition of the element's class with its parameters read (also when they fail); null
    // for a tag that names no creatable special action.
    std::unique_ptr<BaseSpecialAction> CreateSpecialAction(const XML::XMLElement* element);

    // The first definition whose internal name is exactly the text, or null.
    const BaseSpecialAction* FindByInternalName(const char* text) const;
    // The definitions in file order.
    const std::vector<std::unique_ptr<BaseSpecialAction>>& GetDefinitions() const { return m_definitions; }
    // The specializations by kind.
    const std::map<int32_t, Specialization>& GetSpecializations() const { return m_specializations; }

private:
    std::vector<std::unique_ptr<BaseSpecialAction>> m_definitions;
    std::map<int32_t, Specialization> m_specializations;
};

// Reads the specializations and the specials of "DATA\GAME", the failure logged with the game's text
// and told on stderr; the level loading calls it once per run. False when they could not be read.
bool LoadSpecialsDatabases();
