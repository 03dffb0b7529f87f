#pragma once
// The pilots' manager in the root: it owns the pilot database
// "DATA\GAME\pilots.xml" and the perk database "DATA\GAME\perks.xml", makes
// pilots and perk copies from them, owns the skill calculator every pilot asks,
// and builds the pilots' portraits for the screens.

#include "core/HashString.h"
#include "core/String.h"
#include "core/UniqID.h"

#include <cstdint>
#include <memory>
#include <vector>

class ClassInfoSource;
class GamePilot;
class GUITextureRect;
class Perk;
class SkillCalculator;

namespace XML
{
class XMLDocument;
class XMLElement;
} // namespace XML

class PilotManager
{
public:
    // The calculator runs the scripts when AI.ini's "useLUAPerkProcessor" says so.
    PilotManager();
    virtual ~PilotManager();
    PilotManager(const PilotManager&) = delete;
    PilotManager& operator=(const PilotManager&) = delete;

    // Replaces the pilot database with the file; false (logged, no database then) when it does
    // not parse, false at once for an empty name.
    bool LoadPilotXML(const char* path);
    // Replaces the perk database and the perk definitions read from it; false (logged) when the
    // file does not parse (the old definitions stay) or at the first perk that cannot be read
    // (the ones before it stay).
    bool LoadPerkXML(const char* path);
    // Both databases are loaded.
    bool IsLoaded() const { return m_pilots != nullptr && m_perks != nullptr; }

    // A new pilot of the database entry of the name with its id; null (logged) without a database
    // or when the entry is missing or incomplete, the half-made pilot killed.
    GamePilot* CreatePilot(const char* name);
    // A copy of the first perk definition of the trimmed name; null (logged without a database).
    std::unique_ptr<Perk> CreatePerk(const char* name) const;
    // The perk definition of the name, or null.
    const Perk* FindPerkDefinition(const HashString& name) const;

    // The live pilot of the id or name among the game objects, or null.
    static GamePilot* FindPilotByUID(UniqID id);
    static GamePilot* FindPilotByName(const HashString& name);
    // The object as a pilot when it is a kind of pilot, else null.
    static GamePilot* AsGamePilot(ClassInfoSource* object);

    // The "callsign" of the pilot's database entry; empty without a name, database, entry or value.
    String GetPilotCallsign(const char* pilotName) const;
    // The portrait of the face at the size index (0 to 3: 32 to 256 pixels), or null.
    std::unique_ptr<GUITextureRect> GetFaceImage(const char* faceName, int32_t sizeIndex) const;
    // The portrait of the "face_texture" of the pilot's database entry, or null.
    std::unique_ptr<GUITextureRect> GetFaceImageByPilotName(const char* pilotName, int32_t sizeIndex) const;
    // The portrait of the pilot's "face_texture", or null for no pilot.
    std::unique_ptr<GUITextureRect> GetPilotFaceImage(const GamePilot* pilot, int32_t sizeIndex) const;

    const SkillCalculator& GetSkillCalculator() const { return *m_calculator; }
    const XML::XMLDocument* GetPilotDatabase() const { return m_pilots.get(); }
    const XML::XMLDocument* GetPerkDatabase() const { return m_perks.get(); }
    const std::vector<std::unique_ptr<Perk>>& GetPerkDefinitions() const { return m_perkDefinitions; }

private:
    // The database's "GamePilot" element of the name (without regard to case), or null.
    const XML::XMLElement* FindPilotElement(const char* name) const;
    // The text of the entry's child element, as its string variable reads it; false when missing.
    bool ReadPilotValue(const char* pilotName, const char* key, String& value) const;

    std::unique_ptr<XML::XMLDocument> m_pilots;
    std::unique_ptr<XML::XMLDocument> m_perks;
    std::vector<std::unique_ptr<Perk>> m_perkDefinitions;
    std::unique_ptr<SkillCalculator> m_calculator;
};

// Loads the pilot and perk databases while they are not loaded and the specials catalogue, each
// failure logged with the game's text and told on stderr; every level load calls it. False when a
// database is still not loaded.
bool LoadPilotDatabases();
