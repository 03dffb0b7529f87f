/*
 * Builds the catalogue of special-action definitions and specializations from two XML files.
 * LoadSpecialsDatabases asks the manager held by Root to load them; LoadXMLDocuments parses both
 * files before it replaces either list, then fills the definitions and after them the
 * specializations. Definitions are made by the class factory from their tags and kept in file
 * order, while specializations are stored by kind. A new load destroys the former definitions, so
 * pointers from FindByInternalName must not be kept across it.
 */
#include "pilots/SpecialsManager.h"

#include "core/ClassFactory.h"
#include "core/Log.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "game/Root.h"
#include "pilots/BaseSpecialAction.h"

#include <cstring>

namespace
{
// The document's first element when its tag is exactly the name.
const XML::XMLElement* RootNamed(const XML::XMLDocument& document, const char* name)
{
    // Only the first element is looked at, and case matters. The pointer leads into the document,
    // so it is good only while the document lives.
    const XML::XMLElement* root = document.FirstChildElement();
    return root != nullptr && std::strcmp(root->GetName().c_str(), name) == 0 ? root : nullptr;
}
} // namespace

SpecialsManager::SpecialsManager(const char* specializationsFile, const char* specialsFile)
{
    // With either name null the catalogue starts empty and can be filled later by
    // LoadXMLDocuments. The result of a load made here is dropped, so a caller that needs it must
    // make that call itself.
    if (specializationsFile != nullptr && specialsFile != nullptr)
        LoadXMLDocuments(specializationsFile, specialsFile);
}

SpecialsManager::~SpecialsManager() = default;

bool SpecialsManager::LoadXMLDocuments(const char* specializationsFile, const char* specialsFile)
{
    if (specializationsFile == nullptr || specialsFile == nullptr)
        return false;
    // Both files are parsed before either result is tested, so errors in both are logged in one
    // run, and a failure in one leaves the present catalogue untouched.
    const std::unique_ptr<XML::XMLDocument> specials = LoadDocument(specialsFile);
    const std::unique_ptr<XML::XMLDocument> specializations = LoadDocument(specializationsFile);
    if (specials == nullptr || specializations == nullptr)
        return false;
    // The specializations are not loaded when the specials fail. When only the specializations
    // fail, the new definitions stay in place.
    return LoadSpecials(specials.get()) && LoadSpecializations(specializations.get());
}

std::unique_ptr<XML::XMLDocument> SpecialsManager::LoadDocument(const char* fileName)
{
    // A null or empty name gives null without a log line, unlike a file that fails to load.
    if (fileName == nullptr || fileName[0] == '\0')
        return nullptr;
    auto document = std::make_unique<XML::XMLDocument>(fileName);
    if (!document->LoadFile())
    {
        LogError("SpecialsManager::LoadDocument('%s'): FAILED to load document - XML reports: '%s'\n",
                 fileName, document->GetErrorText());
        return nullptr;
    }
    return document;
}

bool SpecialsManager::LoadSpecials(const XML::XMLDocument* document)
{
    if (document == nullptr)
    {
        LogError("SpecialsManager::LoadSpecials(XML::XMLDocument*): FAILED to load document - no file "
                 "specified\n");
        return false;
    }
    const XML::XMLElement* root = RootNamed(*document, "Specials");
    if (root == nullptr)
    {
        LogError("SpecialsManager::LoadSpecials(XML::XMLDocument*): FAILED to load document - root element "
                 "\"Specials\" absent\n");
        return false;
    }
    // Cleared only after the root has been accepted, so a wrong document keeps the earlier
    // definitions.
    m_definitions.clear();
    for (const XML::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = root->NextChildElement(element))
    {
        std::unique_ptr<BaseSpecialAction> definition = CreateSpecialAction(element);
        if (definition == nullptr)
        {
            LogError("SpecialsManager::LoadSpecials(XML::XMLDocument*): FAILED to load document - unexpected "
                     "element encountered\n");
            // Stops at the first bad element; the definitions made before it remain in the
            // catalogue.
            return false;
        }
        // Appending keeps file order, which decides the match when two definitions share an
        // internal name.
        m_definitions.push_back(std::move(definition));
    }
    return true;
}

bool SpecialsManager::LoadSpecializations(const XML::XMLDocument* document)
{
    if (document == nullptr)
    {
        LogError("SpecialsManager::LoadSpecializations(XML::XMLDocument*): FAILED to load document - no file "
                 "specified\n");
        return false;
    }
    // The tag must be in lower case throughout, unlike the Specials root of the other file.
    const XML::XMLElement* root = RootNamed(*document, "specializations");
    if (root == nullptr)
    {
        LogError("SpecialsManager::LoadSpecializations(XML::XMLDocument*): FAILED to load document - root "
                 "element \"Specializations\" absent\n");
        return false;
    }
    m_specializations.clear();
    for (const XML::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = root->NextChildElement(element))
    {
        // A fresh record for each element, so nothing carries over from the one before when
        // InitParams stops early.
        Specialization specialization;
        specialization.InitParams(element);
        // A later element of the same kind replaces the earlier one. Records left at kind 0, by an
        // unknown tag or a failed text, share one key, so only the last of them remains.
        m_specializations.insert_or_assign(specialization.GetKind(), specialization);
    }
    return true;
}

std::unique_ptr<BaseSpecialAction> SpecialsManager::CreateSpecialAction(const XML::XMLElement* element)
{
    if (element == nullptr)
        return nullptr;
    std::unique_ptr<SerializableObject> object =
        ClassFactory::Instance().CreateInstance(ClassID(element->GetName().GetString()));
    // The factory also makes classes that are not actions: an element tagged AtLeast would yield a
    // prerequisite, which is refused here and deleted by its unique_ptr.
    if (object == nullptr || !object->IsKindOf(BaseSpecialAction::GetStaticClassID()))
        return nullptr;
    std::unique_ptr<BaseSpecialAction> action(static_cast<BaseSpecialAction*>(object.release()));
    // A definition whose parameters fail stays: InitParams has said why.
    action->InitParams(element);
    return action;
}

const BaseSpecialAction* SpecialsManager::FindByInternalName(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    // Compares the names one by one in file order, so the first of several equal names wins.
    for (const auto& definition : m_definitions)
    {
        if (definition->GetInternalName() == text)
            return definition.get();
    }
    return nullptr;
}

bool LoadSpecialsDatabases()
{
    SpecialsManager* specials = Root::GetSpecialsManager();
    // A missing manager returns false without a message; only a failed load prints one.
    if (specials == nullptr)
        return false;
    // The specializations file comes first in the arguments although the specials are loaded
    // first. With the two swapped, LoadSpecials would refuse the document at its root tag.
    if (specials->LoadXMLDocuments("DATA\\GAME\\specializations.xml", "DATA\\GAME\\specials.xml"))
        return true;
    LogErrorToStderr("Game::InitGame(): error in GetSpecialsManager().LoadXMLDocuments!\n");
    return false;
}
