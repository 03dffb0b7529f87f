/*
 * Holds the pilot and perk databases and makes pilots, perk copies and portraits from them. The
 * pilot document stays parsed and is consulted again for each new pilot or single value, whereas
 * the perk file is turned once into definitions that CreatePerk copies. Both must therefore be
 * loaded before anything is created, which LoadPilotDatabases does. Live pilots are not kept here:
 * they are looked up among all game objects and filtered by class.
 */
#include "pilots/PilotManager.h"

#include "ai/AIParameters.h"
#include "core/Cp1251.h"
#include "core/Log.h"
#include "core/StoredVariables.h"
#include "core/XMLAttribute.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "game/GameSession.h"
#include "game/Root.h"
#include "gui/GUITextureRect.h"
#include "pilots/GamePilot.h"
#include "pilots/Perk.h"
#include "pilots/SkillCalculator.h"
#include "ships/ModuleManager.h"

#include <string>

namespace
{
// Folding through Cp1251 also covers Cyrillic letters, which a plain ASCII conversion would leave
// as they are. Null becomes an empty string.
std::string LowerCase(const char* text)
{
    std::string lowered = text != nullptr ? text : "";
    Cp1251::ToLower(lowered);
    return lowered;
}

// The document of the file; null when it does not parse, logged with the loader's name.
std::unique_ptr<XML::XMLDocument> LoadPilotDocument(const char* path, const char* loader,
                                                    const char* fileKind)
{
    auto document = std::make_unique<XML::XMLDocument>(path);
    if (document->LoadFile())
        return document;
    LogError("PilotManager::%s('%s'): FAILED to load %s - XML reports: '%s'\n", loader, path, fileKind,
             document->GetErrorText());
    return nullptr;
}
} // namespace

// The calculator is chosen once, so g_AIParameters has to be filled before the manager is built; a
// later change of the flag has no effect. Without parameters the stored calculator is used.
PilotManager::PilotManager()
{
    if (g_AIParameters != nullptr && g_AIParameters->m_useLUAPerkProcessor)
        m_calculator = std::make_unique<ScriptSkillCalculator>();
    else
        m_calculator = std::make_unique<StoredSkillCalculator>();
}

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the complete types.
PilotManager::~PilotManager() = default;

bool PilotManager::LoadPilotXML(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    m_pilots = LoadPilotDocument(path, "LoadPilotXML", "pilot_file");
    return m_pilots != nullptr;
}

bool PilotManager::LoadPerkXML(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    // The document is replaced before the result is tested. After a parse failure
    // FindPerkDefinition still answers from the old definitions, but CreatePerk returns null
    // because m_perks is null.
    m_perks = LoadPilotDocument(path, "LoadPerkXML", "perk_file");
    if (m_perks == nullptr)
        return false;
    m_perkDefinitions.clear();
    const XML::XMLElement* root = m_perks->FirstChildElement();
    // A document without a root element counts as loaded and leaves no definitions.
    if (root == nullptr)
        return true;
    for (const XML::XMLElement* element = root->FindChildElement("Perk", false); element != nullptr;
         element = root->FindChildElement(element, "Perk", false))
    {
        const XML::XMLAttribute* attribute = element->FindAttribute(String("name"), false);
        // An entry without a "name" attribute is skipped and does not fail the load.
        if (attribute == nullptr)
            continue;
        String name = attribute->GetValue();
        // CreatePerk trims the name it is asked for, so the stored name must be trimmed too or the
        // two would not match.
        name.TrimSpaces();
        auto perk = std::make_unique<Perk>(HashString(name));
        if (!perk->LoadFromXML(element))
        {
            LogError(
                "PilotManager::LoadPerkXML('%s'): FAILED to load perk '%s' from XML - perk not found or XML "
                "error (XML reports: '%s')\n",
                m_perks->GetValue().c_str(), name.c_str(), m_perks->GetErrorText());
            // m_perks stays set here, so IsLoaded can be true although this load returned false.
            return false;
        }
        m_perkDefinitions.push_back(std::move(perk));
    }
    return true;
}

GamePilot* PilotManager::CreatePilot(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    if (m_pilots == nullptr)
    {
        LogError("PilotManager::CreatePilot('%s') - XML pilot_file not opened!\n", name);
        return nullptr;
    }
    auto* pilot = new GamePilot(name);
    // The qualified call picks the StoredVariable version of the loader. It gets the database's
    // root element, not the pilot's own entry, so finding the entry is left to the loader;
    // LoadPerkXML, in contrast, hands each perk its own element.
    if (pilot->StoredVariable::LoadFromXML(m_pilots->FirstChildElement()))
    {
        // The id is assigned only once the properties have loaded, so a pilot that failed never
        // gets one here.
        pilot->AssignUID();
        return pilot;
    }
    LogError(
        "PilotManager::CreatePilot('%s'): FAILED to load pilot properties from XML (XML reports: '%s')\n",
        name, m_pilots->GetErrorText());
    // The layers hold the new pilot: killed, it waits in the trash for its deletion.
    pilot->Kill();
    return nullptr;
}

std::unique_ptr<Perk> PilotManager::CreatePerk(const char* name) const
{
    String trimmed = name != nullptr ? name : "";
    trimmed.TrimSpaces();
    // An empty name returns null without a log entry, even when no database is open.
    if (trimmed.IsEmpty())
        return nullptr;
    if (m_perks == nullptr)
    {
        LogError("PilotManager::CreatePerk('%s') - XML perk_file not opened!\n", trimmed.c_str());
        return nullptr;
    }
    const Perk* definition = FindPerkDefinition(HashString(trimmed));
    // The caller owns a separate copy, so changing it, for example with SetActive, leaves the
    // definition alone. An unknown name gives null without a log entry.
    return definition != nullptr ? std::make_unique<Perk>(*definition) : nullptr;
}

// The first definition of a name wins, as loading does not reject duplicates. The pointer belongs
// to the manager and dangles once LoadPerkXML has parsed a new file.
const Perk* PilotManager::FindPerkDefinition(const HashString& name) const
{
    for (const auto& perk : m_perkDefinitions)
    {
        if (perk->GetName() == name)
            return perk.get();
    }
    return nullptr;
}

GamePilot* PilotManager::FindPilotByUID(UniqID id)
{
    return AsGamePilot(FindGameObjectByUID(id));
}

GamePilot* PilotManager::FindPilotByName(const HashString& name)
{
    return AsGamePilot(FindGameObjectByName(name));
}

GamePilot* PilotManager::AsGamePilot(ClassInfoSource* object)
{
    // The lookups by id and name search every kind of game object, so an id belonging to something
    // else ends here as null.
    if (object == nullptr || !object->IsKindOf(GamePilot::GetStaticClassID()))
        return nullptr;
    return dynamic_cast<GamePilot*>(object);
}

const XML::XMLElement* PilotManager::FindPilotElement(const char* name) const
{
    const XML::XMLElement* root = m_pilots != nullptr ? m_pilots->FirstChildElement() : nullptr;
    if (root == nullptr || name == nullptr || name[0] == '\0')
        return nullptr;
    // Lowered once, ahead of the loop. "ALPHA" finds an entry named "Alpha", but spaces are not
    // trimmed here, so an entry named " Alpha" does not match.
    const std::string lowerName = LowerCase(name);
    for (const XML::XMLElement* element = root->FindChildElement("GamePilot", false); element != nullptr;
         element = root->FindChildElement(element, "GamePilot", false))
    {
        const XML::XMLAttribute* attribute = element->FindAttribute(String("name"), false);
        if (attribute != nullptr && LowerCase(attribute->GetValue().c_str()) == lowerName)
            return element;
    }
    return nullptr;
}

bool PilotManager::ReadPilotValue(const char* pilotName, const char* key, String& value) const
{
    const XML::XMLElement* element = FindPilotElement(pilotName);
    if (element == nullptr)
        return false;
    // A temporary variable named after the key does the reading, so the text is interpreted as it
    // would be for any stored string. The output parameter is written only on success.
    StoredString variable{String()};
    variable.SetVariableName(key);
    if (!variable.LoadFromXML(element))
        return false;
    value = variable.Get();
    return true;
}

String PilotManager::GetPilotCallsign(const char* pilotName) const
{
    String callsign;
    return ReadPilotValue(pilotName, "callsign", callsign) ? callsign : String();
}

std::unique_ptr<GUITextureRect> PilotManager::GetFaceImage(const char* faceName, int32_t sizeIndex) const
{
    return ModuleManager::CreateSizedImage("INTERFACE\\PILOT\\", faceName, sizeIndex);
}

std::unique_ptr<GUITextureRect> PilotManager::GetFaceImageByPilotName(const char* pilotName,
                                                                      int32_t sizeIndex) const
{
    String face;
    // Takes the face from the database and so works without a live pilot; GetPilotFaceImage uses
    // the texture the given pilot holds.
    return ReadPilotValue(pilotName, "face_texture", face) ? GetFaceImage(face.c_str(), sizeIndex) : nullptr;
}

std::unique_ptr<GUITextureRect> PilotManager::GetPilotFaceImage(const GamePilot* pilot,
                                                                int32_t sizeIndex) const
{
    return pilot != nullptr ? GetFaceImage(pilot->GetFaceTexture().c_str(), sizeIndex) : nullptr;
}

bool LoadPilotDatabases()
{
    PilotManager* pilots = Root::GetPilotManager();
    // One return serves two cases: false without a manager, true when both databases are already
    // there, which makes repeated calls cheap.
    if (pilots == nullptr || pilots->IsLoaded())
        return pilots != nullptr;
    // A failure here does not keep the perk file from being tried. If just one database is
    // missing, both files are read again.
    if (!pilots->LoadPilotXML("DATA\\GAME\\pilots.xml"))
        LogErrorToStderr("Game::InitGame(): error in GetPilotManager().LoadPilotXML!\n");
    if (!pilots->LoadPerkXML("DATA\\GAME\\perks.xml"))
        LogErrorToStderr("Game::InitGame(): error in GetPilotManager().LoadPerkXML!\n");
    // The answer depends on the documents being present, not on the two results above: a perk file
    // that parsed but held an unreadable perk is reported on stderr and can still yield true.
    return pilots->IsLoaded();
}
