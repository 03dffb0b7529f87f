/*
 * Checks how a PilotManager turns XML databases into live pilots and perk definitions, and how it
 * answers when a file, an entry or a name cannot be used. The fixture's PerkEntry and PilotEntry
 * build XML text, LoadPerks and LoadPilots hand it to m_pilots, and what the manager then finds or
 * makes is compared with that text. Perks are loaded before a pilot that names them is made, since
 * the pilot gets copies of the loaded definitions. Failures show in the returned null, false or
 * empty string, and several tests also check the log.
 */
#include "engine/TextureManager.h"
#include "gui/GUIApplication.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "pilots/Perk.h"
#include "pilots/PilotFixture.h"
#include "pilots/SkillCalculator.h"

#include <gtest/gtest.h>

namespace
{
class PilotManagerTest : public PilotFixture
{
};

TEST_F(PilotManagerTest, APilotIsMadeFromItsEntryWithItsNameAsGiven)
{
    LoadPerks(PerkEntry("calm"));
    // "other" stands before "Hero", so a search that simply took the first entry would fail the
    // checks below.
    LoadPilots(PilotEntry("other") + PilotEntry("Hero", "6,7,4,3", {"calm", "nothing_known"}, "250"));
    GamePilot* hero = Pilot("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->GetName().c_str(), "Hero");
    EXPECT_STREQ(hero->GetPropertyHookName().c_str(), "Hero");
    EXPECT_NE(hero->GetUniqID(), UniqID());
    EXPECT_STREQ(hero->GetCallsign().c_str(), "cs_Hero");
    EXPECT_STREQ(hero->GetFaceTexture().c_str(), "face_Hero");
    EXPECT_STREQ(hero->GetMappingName().c_str(), "tree");
    // Guns come second in the skills text: "6,7,4,3" gives 7.
    EXPECT_EQ(hero->GetStoredGuns(), 7);
    EXPECT_EQ(hero->GetPoints(), 250.0f);
    // The entry's perk names: a perk is copied, a name that is neither perk nor action is ignored.
    ASSERT_EQ(hero->GetPerkDefines().GetCount(), 1);
    EXPECT_STREQ(hero->GetPerkDefines().GetPerk(0).GetName().c_str(), "calm");
    // These static lookups search the live objects, not the database, so they must lead back to
    // the very pointer just made.
    EXPECT_EQ(PilotManager::FindPilotByName(HashString("Hero")), hero);
    EXPECT_EQ(PilotManager::FindPilotByUID(hero->GetUniqID()), hero);
    // The entry is found without regard to case.
    EXPECT_NE(Pilot("HERO"), nullptr);
    // The unknown perk name is passed over silently: it must not leave an error in the log.
    EXPECT_EQ(LoggedText().find("(ERROR)"), std::string::npos);
}

TEST_F(PilotManagerTest, AFailedPilotLeavesNothingAliveAndSaysWhy)
{
    // Without a database.
    EXPECT_EQ(m_pilots->CreatePilot("Hero"), nullptr);
    EXPECT_EQ(m_pilots->CreatePilot(""), nullptr);
    EXPECT_EQ(m_pilots->CreatePilot(nullptr), nullptr);
    // An unknown name, and an entry without "morale".
    std::string incomplete = PilotEntry("broken");
    // The erased length is that of the whole element with the value 5. If the fixture wrote a
    // longer or shorter value, the cut would leave stray text or reach into the next element.
    incomplete.erase(incomplete.find("<morale>"), std::string("<morale>5</morale>").size());
    LoadPilots(PilotEntry("Hero") + incomplete);
    EXPECT_EQ(m_pilots->CreatePilot("nobody"), nullptr);
    EXPECT_EQ(m_pilots->CreatePilot("broken"), nullptr);
    // "broken" fails after its entry was found, so a pilot begun for it must be gone again by now.
    EXPECT_EQ(LivePilots(), 0);
    EXPECT_EQ(PilotManager::FindPilotByName(HashString("nobody")), nullptr);
    const std::string log = LoggedText();
    // The message tells the causes apart: "not opened" while no database is loaded, "FAILED to
    // load" once the database is there but the entry is absent or incomplete.
    EXPECT_NE(log.find("(ERROR) PilotManager::CreatePilot('Hero') - XML pilot_file not opened!\n"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("(ERROR) PilotManager::CreatePilot('nobody'): FAILED to load pilot properties from XML"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("(ERROR) PilotManager::CreatePilot('broken'): FAILED"), std::string::npos) << log;
    // An empty name is refused without a word in the log.
    EXPECT_EQ(log.find("CreatePilot('')"), std::string::npos);
}

TEST_F(PilotManagerTest, DatabasesThatDoNotParseAreRefused)
{
    // Neither element is closed, so the text is not well-formed XML.
    m_folder.WriteFile("bad.xml", "<Pilots><GamePilot name=\"x\">");
    EXPECT_FALSE(m_pilots->LoadPilotXML("bad.xml"));
    EXPECT_FALSE(m_pilots->LoadPilotXML(""));
    EXPECT_EQ(m_pilots->GetPilotDatabase(), nullptr);
    // A good file goes first, so that the two failed loads have definitions they could wrongly
    // throw away.
    LoadPerks(PerkEntry("calm"));
    EXPECT_FALSE(m_pilots->LoadPerkXML("bad.xml"));
    EXPECT_FALSE(m_pilots->LoadPerkXML("missing.xml"));
    // A false IsLoaded does not mean that there are no definitions: the lookup below still finds
    // "calm".
    EXPECT_FALSE(m_pilots->IsLoaded());
    // The definitions of the last good file stay.
    EXPECT_NE(m_pilots->FindPerkDefinition(HashString("calm")), nullptr);
    const std::string log = LoggedText();
    EXPECT_NE(
        log.find("(ERROR) PilotManager::LoadPilotXML('bad.xml'): FAILED to load pilot_file - XML reports:"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("(ERROR) PilotManager::LoadPerkXML('bad.xml'): FAILED to load perk_file"),
              std::string::npos);
}

TEST_F(PilotManagerTest, PerkDefinitionsFollowTheirFile)
{
    std::string broken = PerkEntry("broken");
    broken.erase(broken.find("<upgrade_cost>"), std::string("<upgrade_cost>40</upgrade_cost>").size());
    // Four perks go in and three definitions are counted. The one without a name does not end the
    // reading, as the perks after it are still found.
    LoadPerks("<Perk><full_name>nameless</full_name></Perk>" + PerkEntry("  calm ", "", "", "first") +
              PerkEntry("calm", "", "", "second") + PerkEntry("sharp"));
    ASSERT_EQ(m_pilots->GetPerkDefinitions().size(), 3u);
    // Blanks around a name are cut, both in the file and in the asked name; the first of a name wins.
    const std::unique_ptr<Perk> copy = m_pilots->CreatePerk(" calm  ");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName().c_str(), "calm");
    EXPECT_STREQ(copy->GetFullName().c_str(), "first");
    EXPECT_EQ(m_pilots->CreatePerk("unknown"), nullptr);
    // A name of blanks is empty once they are cut, and finds nothing.
    EXPECT_EQ(m_pilots->CreatePerk("   "), nullptr);

    // A perk that cannot be read ends the reading; the ones before it stay.
    m_folder.WriteFile("perks.xml", "<Perks>" + PerkEntry("early") + broken + PerkEntry("late") + "</Perks>");
    // False speaks for the file as a whole; it does not mean that nothing was read from it.
    EXPECT_FALSE(m_pilots->LoadPerkXML("perks.xml"));
    EXPECT_NE(m_pilots->FindPerkDefinition(HashString("early")), nullptr);
    EXPECT_EQ(m_pilots->FindPerkDefinition(HashString("late")), nullptr);
    EXPECT_NE(
        LoggedText().find("(ERROR) PilotManager::LoadPerkXML('perks.xml'): FAILED to load perk 'broken' from "
                          "XML - perk not found or XML error"),
        std::string::npos);
}

TEST_F(PilotManagerTest, CreatePerkNeedsItsDatabase)
{
    EXPECT_EQ(m_pilots->CreatePerk("calm"), nullptr);
    EXPECT_EQ(m_pilots->CreatePerk(""), nullptr);
    // The whole log is compared, which also proves that the empty name added no line.
    EXPECT_EQ(LoggedText(), "(ERROR) PilotManager::CreatePerk('calm') - XML perk_file not opened!\n");
}

TEST_F(PilotManagerTest, ARequirementsListIsReadButNotCopied)
{
    // Three <perk> elements give two names, since the empty one is skipped; "dull" loses its
    // blanks.
    LoadPerks(PerkEntry("sharp", "", "<no_perk> dull </no_perk><perk>calm</perk><perk/><perk>keen</perk>"));
    const Perk* definition = m_pilots->FindPerkDefinition(HashString("sharp"));
    ASSERT_NE(definition, nullptr);
    const PerkRequirements& requirements = definition->GetRequirements();
    EXPECT_EQ(requirements.GetRockets(), 3);
    EXPECT_STREQ(requirements.GetPilotName().c_str(), "someone");
    ASSERT_EQ(requirements.GetNoPerks().size(), 1u);
    EXPECT_STREQ(requirements.GetNoPerks()[0].c_str(), "dull");
    ASSERT_EQ(requirements.GetPerks().size(), 2u);
    EXPECT_STREQ(requirements.GetPerks()[1].c_str(), "keen");
    const std::unique_ptr<Perk> copy = m_pilots->CreatePerk("sharp");
    // The copy keeps the plain numbers but has empty name lists. Code that needs the required or
    // forbidden perks has to ask the definition, not a perk from CreatePerk.
    EXPECT_EQ(copy->GetRequirements().GetElectronic(), 4);
    EXPECT_TRUE(copy->GetRequirements().GetPerks().empty());
    EXPECT_TRUE(copy->GetRequirements().GetNoPerks().empty());
}

TEST_F(PilotManagerTest, CallsignsComeFromTheDatabase)
{
    EXPECT_STREQ(m_pilots->GetPilotCallsign("Hero").c_str(), "");
    // "mute" has no elements at all. The callsign is read straight from the entry, so no pilot has
    // to be made and a missing callsign is just an empty string.
    LoadPilots(PilotEntry("Hero") + "<GamePilot name=\"mute\"/>");
    EXPECT_STREQ(m_pilots->GetPilotCallsign("hero").c_str(), "cs_Hero");
    EXPECT_STREQ(m_pilots->GetPilotCallsign("mute").c_str(), "");
    EXPECT_STREQ(m_pilots->GetPilotCallsign("nobody").c_str(), "");
    EXPECT_STREQ(m_pilots->GetPilotCallsign("").c_str(), "");
    EXPECT_STREQ(m_pilots->GetPilotCallsign(nullptr).c_str(), "");
}

TEST_F(PilotManagerTest, PortraitsAndSignsComeFromTheGUIPictures)
{
    g_Root->Set(std::make_unique<TextureManager>());
    GUIApplication* gui = g_Root->Set(std::make_unique<GUIApplication>());
    gui->Init(nullptr);
    // The key is "sign_" and the pilot's name; the values are the picture, its coordinate file and
    // the cell. "unsigned" gets no line, for the refusal at the end.
    m_folder.WriteFile("signs.ini", "[Textures]\nsign_Hero = pilot_signs, pilot_signs_cells, 2\n");
    ASSERT_EQ(gui->GetTextureManager()->ReadShortTextureFile("signs.ini"), 1);
    LoadPilots(PilotEntry("Hero") + PilotEntry("unsigned"));

    // The index picks a size that goes into both paths and the rectangle: 0 gives 32, 3 gives 256.
    // Index 4 has no size, yet a picture is still made, with the bare file name and an empty
    // rectangle.
    const struct
    {
        int32_t index;
        int32_t size;
        const char* texture;
        const char* coords;
    } cases[] = {
        {0, 32, "INTERFACE\\PILOT\\32\\face_Hero.dds", "INTERFACE\\image_32.tuv"},
        {3, 256, "INTERFACE\\PILOT\\256\\face_Hero.dds", "INTERFACE\\image_256.tuv"},
        {4, 0, "face_Hero.dds", "INTERFACE\\image_0.tuv"},
    };
    GamePilot* hero = Pilot("Hero");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Asking by name and asking by pilot must give the same picture. The list's elements are
        // const, so the unique_ptrs can only be taken by reference.
        for (const std::unique_ptr<GUITextureRect>& picture :
             {m_pilots->GetFaceImageByPilotName("Hero", c.index), m_pilots->GetPilotFaceImage(hero, c.index)})
        {
            ASSERT_NE(picture, nullptr);
            const GUITexture* texture = picture->GetPart(0).GetTexture();
            EXPECT_STREQ(texture->GetTextureFile().c_str(), c.texture);
            EXPECT_STREQ(texture->GetCoordFile().c_str(), c.coords);
            EXPECT_EQ(picture->GetPart(0).GetRect(), (GUIRect{0, 0, c.size, c.size}));
        }
    }
    EXPECT_EQ(m_pilots->GetFaceImageByPilotName("nobody", 0), nullptr);
    EXPECT_EQ(m_pilots->GetPilotFaceImage(nullptr, 0), nullptr);
    EXPECT_EQ(m_pilots->GetFaceImage("", 0), nullptr);

    String texture = "unchanged";
    String coords = "unchanged";
    int32_t cell = -1;
    ASSERT_TRUE(hero->GetSignImage(texture, coords, cell));
    EXPECT_STREQ(texture.c_str(), "GUI\\pilot_signs.dds");
    EXPECT_STREQ(coords.c_str(), "GUI\\pilot_signs_cells.tuv");
    EXPECT_EQ(cell, 2);
    // Set back by hand, so that a refused call that still wrote to its output would be noticed.
    texture = "unchanged";
    EXPECT_FALSE(Pilot("unsigned")->GetSignImage(texture, coords, cell));
    EXPECT_STREQ(texture.c_str(), "unchanged");
}

TEST_F(PilotManagerTest, OnlyPilotsAreFoundAsPilots)
{
    GameObject* other = new GameObject;
    other->SetName("Hero");
    // With an id and a pilot's name, the object can be refused only for its type.
    other->AssignUID();
    EXPECT_EQ(PilotManager::FindPilotByName(HashString("Hero")), nullptr);
    EXPECT_EQ(PilotManager::FindPilotByUID(other->GetUniqID()), nullptr);
    EXPECT_EQ(PilotManager::AsGamePilot(other), nullptr);
    EXPECT_EQ(PilotManager::AsGamePilot(nullptr), nullptr);
    GamePilot* made = new GamePilot("Hero");
    EXPECT_EQ(PilotManager::AsGamePilot(made), made);
    other->Kill();
    made->Kill();
}
} // namespace
