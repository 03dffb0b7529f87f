#include "core/GameObject.h"
#include "core/XMLAttribute.h"
#include "core/XMLElement.h"
#include "engine/Engine3D.h"
#include "game/DemoPictures.h"
#include "game/GameFixture.h"
#include "gui/GUIApplication.h"
#include "gui/GUITextureRect.h"
#include "ships/AbstractModule.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"
#include "ships/ShipDescription.h"
#include "ships/hulls/BaseCarcass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The "name" of every element under the database's root.
std::vector<std::string> ElementNames(const XML::XMLDocument* database)
{
    std::vector<std::string> names;
    const XML::XMLElement* root = database != nullptr ? database->FirstChildElement() : nullptr;
    for (const XML::XMLElement* element = root ? root->FirstChildElement() : nullptr; element != nullptr;
         element = root->NextChildElement(element))
    {
        const XML::XMLAttribute* name = element->FindAttribute(String("name"), false);
        names.emplace_back(name != nullptr ? name->GetValue().c_str() : "");
    }
    return names;
}

class ModuleDatabasesTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("");
        StartRun();
        // Hulls build their meshes, whose parts take their buffers from the device.
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.SetInstance(this);
        engine.SetDisplayParams(64, 64, 32);
        ASSERT_EQ(engine.Init(), 0);
    }
    ModuleManager& Modules() { return *Root::GetModuleManager(); }
};

// The demo databases stay valid as they grow: every element of every database is made by its name.
TEST_F(ModuleDatabasesTest, TheDemoDatabasesLoadAndEveryElementIsMade)
{
    TheGame().LoadModuleDatabases();
    ASSERT_TRUE(Modules().IsLoaded());
    for (const XML::XMLDocument* database : {Modules().GetCarcassDatabase(), Modules().GetModuleDatabase()})
    {
        for (const std::string& name : ElementNames(database))
        {
            AbstractModule* object = Modules().CreateCarcassOrModule(name.c_str());
            ASSERT_NE(object, nullptr) << name;
            EXPECT_FALSE(object->GetShortName().IsEmpty()) << name;
            object->Kill();
        }
    }
    for (const std::string& name : ElementNames(Modules().GetRocketDatabase()))
    {
        GameObject* object = Modules().CreateGameObject(Modules().GetRocketDatabase(), name.c_str());
        ASSERT_NE(object, nullptr) << name;
        object->Kill();
    }
    for (const std::string& name : ElementNames(Modules().GetShipDescriptionDatabase()))
    {
        ShipDescription description(name.c_str());
        EXPECT_TRUE(description.StoredVariable::LoadFromXML(
            Modules().GetShipDescriptionDatabase()->FirstChildElement()))
            << name;
        // Every module of the description fits its hull.
        BaseCarcass* ship = Modules().CreateCarcassFromDesc(name.c_str());
        ASSERT_NE(ship, nullptr) << name;
        ship->Kill();
    }
    EXPECT_GE(ElementNames(Modules().GetModuleDatabase()).size(), 2u);
    EXPECT_GE(ElementNames(Modules().GetShipDescriptionDatabase()).size(), 3u);
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}

// Each database is read once per run; one that fails is reported and the others are still read.
TEST_F(ModuleDatabasesTest, AMissingDatabaseIsReportedAndTheRestLoad)
{
    std::filesystem::remove(m_folder.Path() / "DATA" / "GAME" / "rockets.xml");
    TheGame().LoadModuleDatabases();
    EXPECT_FALSE(Modules().IsLoaded());
    EXPECT_NE(Modules().GetShipDescriptionDatabase(), nullptr);
    ExpectInOrder(Entries(),
                  {"(ERROR) PilotManager::LoadRocketXML('DATA\\GAME\\rockets.xml'): FAILED to load file "
                   "- XML reports: 'Failed to open file'\n",
                   "(ERROR) Game::InitGame(): error in LoadRocketXML!\n"});
    m_folder.WriteFile("DATA/GAME/rockets.xml", "<Rockets/>");
    TheGame().LoadModuleDatabases();
    EXPECT_TRUE(Modules().IsLoaded());
    // Once all are loaded nothing is read again, not even a file that broke since.
    m_folder.WriteFile("DATA/GAME/modules.xml", "<Modules>");
    const std::string before = Entries();
    TheGame().LoadModuleDatabases();
    EXPECT_TRUE(Modules().IsLoaded());
    EXPECT_EQ(Entries(), before);
}

// Every demo module and every hull with a picture shows it at the four sizes: a DDS of that size
// and its one-cell file.
TEST_F(ModuleDatabasesTest, TheDemoModuleAndHullPicturesExistInEverySize)
{
    TheGame().LoadModuleDatabases();
    GUIApplication* gui = Root::GetGUIApplication();
    ASSERT_NE(gui, nullptr);
    gui->Init(nullptr);
    std::vector<std::string> names = ElementNames(Modules().GetModuleDatabase());
    for (const std::string& name : ElementNames(Modules().GetCarcassDatabase()))
        names.push_back(name);
    for (const std::string& name : names)
    {
        AbstractModule* module = Modules().CreateCarcassOrModule(name.c_str());
        ASSERT_NE(module, nullptr) << name;
        // Space objects and portals have no picture: the screens never show them.
        if (module->GetFlatImage().IsEmpty() && !module->IsKindOf(BaseModule::GetStaticClassID()))
        {
            module->Kill();
            continue;
        }
        for (int32_t index = 0; index < 4; ++index)
        {
            SCOPED_TRACE(name + " " + std::to_string(index));
            const std::unique_ptr<GUITextureRect> picture = Modules().GetObjectImage(module, index);
            ASSERT_NE(picture, nullptr);
            ExpectDemoPicture(m_vfs, *picture, 32u << index);
        }
        module->Kill();
    }
}
} // namespace
