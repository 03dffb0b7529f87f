/*
 * Loads the pilot, perk and specials databases through the managers that Root hands out and checks
 * that what they name can really be made: pilots, perks, portraits, signs and the speakers of a
 * clip's titles. Each test begins with a prepared folder and a started run. The first two then
 * load the pilot databases themselves, while the titles test works with what the started run
 * already offers. The log is part of the result: two tests demand that it holds no error entry,
 * and the last expects one for a speaker nobody knows.
 */
#include "core/XMLAttribute.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "game/DemoPictures.h"
#include "game/GameFixture.h"
#include "game/video/VideoTitles.h"
#include "gui/GUIApplication.h"
#include "gui/GUITextureManager.h"
#include "pilots/GamePilot.h"
#include "pilots/Perk.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "script/ScriptDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class PilotDatabasesTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("");
        StartRun();
    }
};

// The demo data stays valid as it grows: the four databases load with the game's texts, every
// pilot and perk is made, and the hooks script gives the player's pilot its prices.
TEST_F(PilotDatabasesTest, TheDemoPilotsPerksAndCatalogueLoad)
{
    LoadPilotDatabases();
    LoadSpecialsDatabases();
    PilotManager& pilots = *Root::GetPilotManager();
    ASSERT_TRUE(pilots.IsLoaded());
    // An exact count, unlike the lower bounds on pilots and perks below: a specialization added to
    // the data needs this number raised. Key 0 must stay unused.
    EXPECT_EQ(Root::GetSpecialsManager()->GetSpecializations().size(), 8u);
    EXPECT_FALSE(Root::GetSpecialsManager()->GetSpecializations().contains(0));

    // The names come from the database itself, so a pilot added to the data is tested without a
    // change here. Each child of the root must carry a name attribute, as its value is read at
    // once.
    const XML::XMLElement* root = pilots.GetPilotDatabase()->FirstChildElement();
    std::vector<std::string> names;
    for (const XML::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = root->NextChildElement(element))
        names.emplace_back(element->FindAttribute(String("name"), false)->GetValue().c_str());
    EXPECT_GE(names.size(), 4u);
    for (const std::string& name : names)
    {
        GamePilot* pilot = pilots.CreatePilot(name.c_str());
        ASSERT_NE(pilot, nullptr) << name;
        EXPECT_FALSE(pilots.GetPilotCallsign(name.c_str()).IsEmpty()) << name;
        EXPECT_FALSE(pilot->GetFaceTexture().IsEmpty()) << name;
        // The player's pilot has to stay alive, because the purchases below look him up by name.
        if (name != "Hero")
            pilot->Kill();
    }
    EXPECT_GE(pilots.GetPerkDefinitions().size(), 5u);
    for (const auto& definition : pilots.GetPerkDefinitions())
        EXPECT_NE(pilots.CreatePerk(definition->GetName().c_str()), nullptr) << definition->GetName().c_str();
    EXPECT_NE(pilots.FindPerkDefinition(HashString("Disabled")), nullptr);

    ASSERT_TRUE(Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script"));
    GamePilot* hero = PilotManager::FindPilotByName(HashString("Hero"));
    ASSERT_NE(hero, nullptr);
    // The purchases are measured against the points he starts with, so the data may change that
    // amount as long as it covers the 120.
    const float points = hero->GetPoints();
    EXPECT_FALSE(hero->BuyProperty("steady_hands"));
    EXPECT_TRUE(hero->BuyProperty("quick_reflexes"));
    // Also shows that the refused purchase before it cost nothing, since only the 120 of the
    // second one is gone.
    EXPECT_EQ(hero->GetPoints(), points - 120.0f);
    // Five points of experience come back as five points to spend: -120 + 5 = -115.
    hero->GainExperience(5.0f);
    EXPECT_EQ(hero->GetPoints(), points - 115.0f);
    EXPECT_FALSE(hero->IsFearless());
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}
// Every demo pilot shows its portrait at the four sizes and its sign, which the GUI finds in the
// short texture list it reads at its start.
TEST_F(PilotDatabasesTest, TheDemoPilotsHavePortraitsAndSigns)
{
    LoadPilotDatabases();
    GUIApplication* gui = Root::GetGUIApplication();
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(gui->Init(nullptr), 1);
    PilotManager& pilots = *Root::GetPilotManager();
    const XML::XMLElement* root = pilots.GetPilotDatabase()->FirstChildElement();
    for (const XML::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = root->NextChildElement(element))
    {
        const std::string name = element->FindAttribute(String("name"), false)->GetValue().c_str();
        for (int32_t index = 0; index < 4; ++index)
        {
            // Names the pilot and the size index in a failure, also in one reported from inside
            // ExpectDemoPicture.
            SCOPED_TRACE(name + " " + std::to_string(index));
            const std::unique_ptr<GUITextureRect> portrait =
                pilots.GetFaceImageByPilotName(name.c_str(), index);
            ASSERT_NE(portrait, nullptr);
            // The expected size doubles with the index: 32, 64, 128 and 256.
            ExpectDemoPicture(m_vfs, *portrait, 32u << index);
        }
        GamePilot* pilot = pilots.CreatePilot(name.c_str());
        ASSERT_NE(pilot, nullptr) << name;
        String texture;
        String coords;
        int32_t cell = -1;
        ASSERT_TRUE(pilot->GetSignImage(texture, coords, cell)) << name;
        EXPECT_STREQ(texture.c_str(), "GUI\\pilot_signs.dds");
        // The screens show the sign as the picture of its name.
        const std::unique_ptr<GUITextureRect> sign =
            gui->GetTextureManager()->GetTextureRect(pilot->GetSignTexture().c_str());
        ASSERT_NE(sign, nullptr) << name;
        // The cell reaches the screen by two routes, from the pilot and from the texture list, and
        // both must agree.
        EXPECT_EQ(sign->GetPartCell(0), cell);
        ExpectDemoPicture(m_vfs, *sign, 64);
        pilot->Kill();
    }
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}

// A clip's titles name their speakers by the pilot database's names; an unknown name gives a plain
// title. The pilots live as long as the titles.
TEST_F(PilotDatabasesTest, VideoTitlesMakeTheirPilots)
{
    // Three cases in one file: a known speaker, an unknown one and a title with no speaker at all.
    m_folder.WriteFile("DATA/VideoDescription/Titles/pilots.ini",
                       "[SystemInfo]\ntitles_count=3\n[Text1]\ntext=a\npilot_name=Hero\n"
                       "[Text2]\ntext=b\npilot_name=nobody\n[Text3]\ntext=c\n");
    VideoTitles titles;
    ASSERT_TRUE(titles.LoadTitles("DATA\\VideoDescription\\Titles\\pilots.ini"));
    ASSERT_EQ(titles.GetTitles().size(), 3u);
    const GamePilot* hero = PilotManager::FindPilotByName(HashString("Hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(titles.GetTitles()[0].hasPilot, 1);
    EXPECT_EQ(titles.GetTitles()[0].pilot, hero->GetUniqID());
    EXPECT_EQ(titles.GetTitles()[1].hasPilot, 0);
    EXPECT_EQ(titles.GetTitles()[2].hasPilot, 0);
    EXPECT_NE(Entries().find("(ERROR) PilotManager::CreatePilot('nobody'): FAILED"), std::string::npos);
    // The ID is copied out first, because Stop ends the pilot and the hero pointer must not be
    // used after it.
    const UniqID heroId = hero->GetUniqID();
    titles.Stop();
    EXPECT_TRUE(titles.GetTitles().empty());
    EXPECT_EQ(PilotManager::FindPilotByUID(heroId), nullptr);
}
} // namespace
