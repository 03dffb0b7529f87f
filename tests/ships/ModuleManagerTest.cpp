/*
 * Tests how a ModuleManager loads its XML databases, looks elements up by name, creates modules
 * from them and builds their pictures. The usual path is for a test to write a database into the
 * fixture's folder, load it through the manager, call a lookup or creation by name, and compare
 * both the result and the captured log. The log text is part of the checked behaviour, so a
 * changed message or one extra line breaks a test. Every test starts with a new root and an empty
 * manager, so no database carries over from one test to the next.
 */
#include "core/XMLAttribute.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "engine/TextureManager.h"
#include "gui/GUIApplication.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureRect.h"
#include "ships/ModuleFixture.h"
#include "ships/QuestObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Adds in-memory documents to the fixture, for the lookups that take a document directly and so
// need no file in the test folder.
class ModuleManagerTest : public ModuleFixture
{
protected:
    // A document parsed from the text, named after a file as a loaded database is.
    static void Parse(XML::XMLDocument& document, const std::string& text)
    {
        // A fatal assertion only leaves this helper, so after malformed text the calling test
        // still runs on with a document that did not parse.
        ASSERT_NE(document.Parse(text.data(), text.data() + text.size()), nullptr);
    }
};

// The steps build on each other: IsLoaded is asked after two, four and then one failed reload of
// the databases, so moving a load changes what the later checks see.
TEST_F(ModuleManagerTest, LoadsEachDatabaseAndReportsOneThatFails)
{
    // One file serves all four loaders although its root tag is Rockets, which shows that loading
    // does not check the root tag.
    m_folder.WriteFile("good.xml", "<Rockets/>");
    m_folder.WriteFile("broken.xml", "<Modules><QuestObject name='a'></Modules>");
    // Reading the same broken file separately yields the parser's own error text, so the expected
    // log below need not spell it out.
    XML::XMLDocument reader("broken.xml");
    reader.LoadFile();

    // A null or empty file name is refused without a log line; the expected log starts with
    // broken.xml.
    EXPECT_FALSE(m_modules->LoadModuleXML(nullptr));
    EXPECT_FALSE(m_modules->LoadModuleXML(""));
    EXPECT_FALSE(m_modules->LoadModuleXML("broken.xml"));
    EXPECT_EQ(m_modules->GetModuleDatabase(), nullptr);
    EXPECT_FALSE(m_modules->LoadCarcassXML("missing.xml"));
    EXPECT_TRUE(m_modules->LoadRocketXML("good.xml"));
    EXPECT_TRUE(m_modules->LoadShipDescriptionsXML("good.xml"));
    // Rockets and ship descriptions alone are not enough; the answer turns true once modules and
    // carcasses are loaded too.
    EXPECT_FALSE(m_modules->IsLoaded());
    EXPECT_TRUE(m_modules->LoadModuleXML("good.xml"));
    EXPECT_TRUE(m_modules->LoadCarcassXML("good.xml"));
    EXPECT_TRUE(m_modules->IsLoaded());
    // A failed reload leaves the database absent.
    EXPECT_FALSE(m_modules->LoadRocketXML("broken.xml"));
    EXPECT_FALSE(m_modules->IsLoaded());
    // The module database was still loaded here, since only the rocket reload failed, so the null
    // below comes from Release.
    m_modules->Release();
    EXPECT_EQ(m_modules->GetModuleDatabase(), nullptr);

    // Three failures are logged, in call order: the broken modules, the missing carcasses and the
    // broken rocket reload. Successful loads add nothing.
    EXPECT_EQ(
        LoggedText(),
        std::string(
            "(ERROR) PilotManager::LoadModuleXML('broken.xml'): FAILED to load file - XML reports: '") +
            reader.GetErrorText() +
            "'\n(ERROR) PilotManager::LoadCarcassXML('missing.xml'): FAILED to load file - XML reports: "
            "'Failed to open file'\n"
            "(ERROR) PilotManager::LoadRocketXML('broken.xml'): FAILED to load file - XML reports: '" +
            reader.GetErrorText() + "'\n");
}

TEST_F(ModuleManagerTest, FindsElementsByNameWithoutRegardToCase)
{
    XML::XMLDocument document("db.xml");
    // The order and spelling of these four children decide the results: the first relic has its
    // attribute in capitals, the second has another tag, and KEY comes before key to show which
    // duplicate wins.
    Parse(document, "<Db><QuestObject NAME='Relic'/><Other name='relic'/><QuestObject name='KEY'/>"
                    "<QuestObject name='key'/></Db>");
    const XML::XMLElement* root = document.FirstChildElement();
    const XML::XMLElement* relic = root->FirstChildElement();
    const XML::XMLElement* other = root->NextChildElement(relic);
    const XML::XMLElement* key = root->NextChildElement(other);

    // The lookup of the databases takes the attribute "name" in any case, the first match wins.
    EXPECT_EQ(ModuleManager::FindElementByName(&document, "rElIc"), relic);
    // Both KEY and key match, and the earlier element is returned.
    EXPECT_EQ(ModuleManager::FindElementByName(&document, "Key"), key);
    // The child lookup takes "name" as spelled, and the tag too.
    EXPECT_EQ(ModuleManager::FindChildElementByName(root, "QuestObject", "RELIC"), nullptr);
    // The attribute's value is still compared without regard to case: RELIC finds 'relic'.
    EXPECT_EQ(ModuleManager::FindChildElementByName(root, "Other", "RELIC"), other);
    EXPECT_EQ(ModuleManager::FindChildElementByName(root, "questobject", "key"), nullptr);
    EXPECT_EQ(ModuleManager::FindChildElementByName(root, "QuestObject", "key"), key);
    // Without a tag argument any tag will do. The first child is passed over because its attribute
    // is spelled NAME, so the Other element is found.
    EXPECT_EQ(ModuleManager::FindChildElementByName(root, "relic"), other);
    // An empty tag is not a wildcard: it finds nothing, just like an empty name or a null parent.
    EXPECT_EQ(ModuleManager::FindChildElementByName(root, "QuestObject", ""), nullptr);
    EXPECT_EQ(ModuleManager::FindChildElementByName(root, "", "key"), nullptr);
    EXPECT_EQ(ModuleManager::FindChildElementByName(nullptr, "key"), nullptr);
    // Misses of the child lookup are silent, unlike those of the database lookup tested next.
    EXPECT_EQ(LoggedText(), "");
}

TEST_F(ModuleManagerTest, ALookupThatFailsSaysWhy)
{
    XML::XMLDocument document("db.xml");
    Parse(document, "<Db><QuestObject name='relic'/></Db>");
    // Never loaded, so it has no root element; the lookup reports it the same way as a null
    // document.
    const XML::XMLDocument empty("empty.xml");
    EXPECT_EQ(ModuleManager::FindElementByName(&document, ""), nullptr);
    EXPECT_EQ(ModuleManager::FindElementByName(&document, nullptr), nullptr);
    EXPECT_EQ(ModuleManager::FindElementByName(nullptr, "relic"), nullptr);
    EXPECT_EQ(ModuleManager::FindElementByName(&empty, "relic"), nullptr);
    // The name must reach the log as plain text. If it were used as a format string, its
    // specifiers would be interpreted instead of printed.
    EXPECT_EQ(ModuleManager::FindElementByName(&document, "%s%n"), nullptr);
    EXPECT_EQ(LoggedText(), "(ERROR) ModuleManager::FindElementByName - object name is EMPTY\n"
                            "(ERROR) ModuleManager::FindElementByName - object name is EMPTY\n"
                            "(ERROR) ModuleManager::FindElementByName('relic') - file not opened\n"
                            "(ERROR) ModuleManager::FindElementByName('relic') - file not opened\n"
                            "(ERROR) ModuleManager::FindElementByName('%s%n') - element with specified name "
                            "not found in file 'db.xml'\n");
}

TEST_F(ModuleManagerTest, CreatesAModuleNamedInLowerCase)
{
    // The two costs differ, 250 against the default 100, so the cost check shows that the values
    // come from the right element.
    LoadModules("<QuestObject NAME='Relic'>" + ModuleChildren("250") +
                "</QuestObject><QuestObject name='Key'>" + ModuleChildren() + "</QuestObject>");
    BaseModule* module = m_modules->CreateModule("RELIC");
    ASSERT_NE(module, nullptr);
    auto* relic = RTTI_cast<QuestObject>(module);
    ASSERT_NE(relic, nullptr);
    // The request says RELIC and the database Relic, yet the object carries the name in lower
    // case.
    EXPECT_STREQ(relic->GetName().c_str(), "relic");
    EXPECT_EQ(relic->GetCost(), 250);
    EXPECT_STREQ(relic->GetShortName().c_str(), "Crate");
    EXPECT_EQ(relic->GetHitPoints(), 30.0f);
    EXPECT_EQ(relic->GetMass(), 2.0f);
    // No child element gives an attach type, so this value does not come from the database text.
    EXPECT_EQ(relic->GetAttachType(), ONLY_FIGHTER);
    EXPECT_NE(relic->GetUniqID(), UniqID());
    EXPECT_EQ(relic->GetRefCount(), 1);
    EXPECT_FALSE(relic->IsDead());
    // No carcass database is loaded in this test, so the name has to be found among the modules.
    AbstractModule* key = m_modules->CreateCarcassOrModule("KEY");
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key->GetName().c_str(), "key");
    // Which database holds a name is asked of the attribute "name" as spelled, quietly.
    EXPECT_EQ(m_modules->CreateCarcassOrModule("Relic"), nullptr);
    // An unknown name is answered with null and no log line, whereas CreateModule logs its whole
    // chain for the same miss.
    EXPECT_EQ(m_modules->CreateCarcassOrModule("absent"), nullptr);
    EXPECT_EQ(LoggedText(), "");
}

// Each failure logs one line per level of the call chain, answers null and leaves no live object.
TEST_F(ModuleManagerTest, AFailedCreationLogsItsChainAndLeavesNothingAlive)
{
    // The element 'nocost' has nine of the ten children, lacking only the cost. The other two are
    // complete, so their failure can only come from their tags.
    LoadModules("<QuestObject name='nocost'><short_name/><hint/><short_desc/><long_desc/><mesh_name/>"
                "<flat_image/><hit_points/><mass/><disable_trade/></QuestObject>"
                "<BaseModule name='abstract'>" +
                ModuleChildren() + "</BaseModule><Nothing name='unknown'>" + ModuleChildren() + "</Nothing>");
    XML::XMLDocument built("built.xml");
    Parse(built, "<Db><QuestObject name='blank'>" + ModuleChildren() + "</QuestObject></Db>");
    // A tag with a trailing blank cannot come from the reader, which ends a tag at the blank.
    const_cast<XML::XMLElement*>(built.FirstChildElement()->FirstChildElement())->SetValue("QuestObject ");

    // Each row is one failing creation with the exact log it must leave. Only 'nocost' gets as far
    // as an existing object, which then fails to read its properties and is killed; the others
    // stop before an object is made.
    const struct
    {
        const char* name;
        const XML::XMLDocument* document; // null: CreateModule on the module database
        int dead;                         // objects made and killed
        // Messages run from the innermost call outwards, as each level reports after the one it
        // called has failed.
        std::string log;
    } cases[] = {
        {"nocost", nullptr, 1,
         "(ERROR) ModuleManager::CreateGameObject('nocost'): FAILED to load properties from XML (XML "
         "reports: "
         "'No error')\n(ERROR) ModuleManager::CreateObject('nocost') - game object not created!\n"
         "(ERROR) ModuleManager::CreateModule('nocost') - module not created\n"},
        {"abstract", nullptr, 0,
         "(ERROR) ModuleManager::CreateGameObject('abstract') - cannot create class instance!\n"
         "(ERROR) ModuleManager::CreateObject('abstract') - game object not created!\n"
         "(ERROR) ModuleManager::CreateModule('abstract') - module not created\n"},
        {"unknown", nullptr, 0,
         "(ERROR) ModuleManager::CreateGameObject('unknown') - element with specified name is not "
         "Is_A(CLSID_GameObject): className = 'Nothing'\n"
         "(ERROR) ModuleManager::CreateObject('unknown') - game object not created!\n"
         "(ERROR) ModuleManager::CreateModule('unknown') - module not created\n"},
        {"blank", &built, 0,
         "(ERROR) ModuleManager::CreateGameObject('blank') - element with specified name is not "
         "Is_A(CLSID_GameObject): className = 'QuestObject '\n"
         "(ERROR) ModuleManager::CreateObject('blank') - game object not created!\n"},
        {"absent", nullptr, 0,
         "(ERROR) ModuleManager::FindElementByName('absent') - element with specified name not found in file "
         "'modules.xml'\n(ERROR) ModuleManager::CreateGameObject('absent') - element with specified name not "
         "found in file 'modules.xml'\n(ERROR) ModuleManager::CreateObject('absent') - game object not "
         "created!\n"
         "(ERROR) ModuleManager::CreateModule('absent') - module not created\n"},
        {"", nullptr, 0,
         "(ERROR) ModuleManager::FindElementByName - object name is EMPTY\n"
         "(ERROR) ModuleManager::CreateGameObject('') - element with specified name not found in file "
         "'modules.xml'\n(ERROR) ModuleManager::CreateObject('') - game object not created!\n"
         "(ERROR) ModuleManager::CreateModule('') - module not created\n"},
    };
    // A running total, because the trash is not emptied between rows: after 'nocost' it stays at 1
    // through the remaining five.
    int dead = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reopening the log gives each row only its own lines to compare.
        LogOpen("LOGfile.txt");
        // Going through CreateObject directly skips the outermost level, so the expected log of
        // 'blank' has no CreateModule line.
        if (c.document != nullptr)
            EXPECT_EQ(m_modules->CreateObject(c.document, c.name), nullptr);
        else
            EXPECT_EQ(m_modules->CreateModule(c.name), nullptr);
        EXPECT_EQ(LoggedText(), c.log);
        dead += c.dead;
        EXPECT_EQ(LiveObjects(), 0);
        EXPECT_EQ(DeadInTrash(), dead);
    }
}

// The three log lines all come from CreateModule; CreateCarcassOrModule stays silent without a
// database as well.
TEST_F(ModuleManagerTest, WithoutADatabaseNothingIsCreated)
{
    EXPECT_EQ(m_modules->CreateModule("relic"), nullptr);
    EXPECT_EQ(m_modules->CreateCarcassOrModule("relic"), nullptr);
    EXPECT_EQ(LoggedText(), "(ERROR) ModuleManager::CreateGameObject('relic') - XML file not opened!\n"
                            "(ERROR) ModuleManager::CreateObject('relic') - game object not created!\n"
                            "(ERROR) ModuleManager::CreateModule('relic') - module not created\n");
}

TEST_F(ModuleManagerTest, AnObjectFindsItsDatabaseElementAgain)
{
    // The wanted element comes second, so a lookup that simply returned the first child would
    // fail.
    LoadModules("<QuestObject name='other'>" + ModuleChildren() + "</QuestObject><QuestObject name='relic'>" +
                ModuleChildren() + "</QuestObject>");
    BaseModule* relic = m_modules->CreateModule("Relic");
    ASSERT_NE(relic, nullptr);
    const XML::XMLElement* element = m_modules->FindElementOfObject(relic);
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->FindAttribute(String("name"), true)->GetValue().c_str(), "relic");
    // Compares pointers: the lookup must return the very element the object refers to, not an
    // equal one.
    EXPECT_EQ(relic->GetXMLElement(), element);
    // This object was not created from a database and has no element there, so the answer is null.
    GameObject plain;
    EXPECT_EQ(m_modules->FindElementOfObject(&plain), nullptr);
    EXPECT_EQ(m_modules->FindElementOfObject(nullptr), nullptr);
}

TEST_F(ModuleManagerTest, PicturesComeInFourSizes)
{
    // The fixture's root has neither a texture manager nor a GUI, so this test adds them; without
    // the GUI no picture is made, as the last test shows.
    g_Root->Set(std::make_unique<TextureManager>());
    GUIApplication* gui = g_Root->Set(std::make_unique<GUIApplication>());
    gui->Init(nullptr);
    // Only what the pictures log counts.
    LogClose();
    LogOpen("LOGfile.txt");
    // The size doubles with the index from 32, so index 2 gives 128. An index outside 0 to 3 gives
    // size 0 and the bare texture name without a folder, but still a picture.
    const struct
    {
        int32_t index;
        int32_t size;
        const char* texture;
        const char* coords;
    } cases[] = {
        {0, 32, "INTERFACE\\MODULE\\32\\relic.dds", "INTERFACE\\image_32.tuv"},
        {1, 64, "INTERFACE\\MODULE\\64\\relic.dds", "INTERFACE\\image_64.tuv"},
        {2, 128, "INTERFACE\\MODULE\\128\\relic.dds", "INTERFACE\\image_128.tuv"},
        {3, 256, "INTERFACE\\MODULE\\256\\relic.dds", "INTERFACE\\image_256.tuv"},
        {4, 0, "relic.dds", "INTERFACE\\image_0.tuv"},
        {-1, 0, "relic.dds", "INTERFACE\\image_0.tuv"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        const std::unique_ptr<GUITextureRect> picture = m_modules->GetModuleImage("relic", c.index);
        ASSERT_NE(picture, nullptr);
        // Fatal, because part 0 is read right below.
        ASSERT_EQ(picture->GetPartCount(), 1);
        const GUITexture* texture = picture->GetPart(0).GetTexture();
        EXPECT_STREQ(texture->GetTextureFile().c_str(), c.texture);
        EXPECT_STREQ(texture->GetCoordFile().c_str(), c.coords);
        EXPECT_EQ(picture->GetPart(0).GetRect(), (GUIRect{0, 0, c.size, c.size}));
    }
    // Hull pictures follow the same size rule, index 1 giving 64, but take their texture from the
    // CARCASS folder.
    const std::unique_ptr<GUITextureRect> hull = m_modules->GetCarcassImage("hull", 1);
    ASSERT_NE(hull, nullptr);
    EXPECT_STREQ(hull->GetPart(0).GetTexture()->GetTextureFile().c_str(), "INTERFACE\\CARCASS\\64\\hull.dds");
    // A missing name or object gives no picture at all, unlike a bad index, and logs nothing.
    EXPECT_EQ(m_modules->GetModuleImage("", 0), nullptr);
    EXPECT_EQ(m_modules->GetModuleImage(nullptr, 0), nullptr);
    EXPECT_EQ(m_modules->GetObjectImage(nullptr, 0), nullptr);
    EXPECT_EQ(LoggedText(), "");
}

TEST_F(ModuleManagerTest, PicturesNeedTheGUI)
{
    // The fixture sets no GUIApplication, so the request ends in null and one line from the root's
    // own check.
    EXPECT_EQ(m_modules->GetModuleImage("relic", 0), nullptr);
    EXPECT_EQ(LoggedText(),
              "(ERROR) class Root: error in expression: ((g_Root->g_GUIApplication)) == FALSE\n");
}
} // namespace
