/*
 * Checks how a game object finds the XML element that describes it: the tag is compared with the
 * object's variable name, the "name" attribute with its own name. The fixture puts a log file into
 * a temporary folder through the VFS and parses a small document, so a failed search can be
 * checked by its log line.
 */
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/TempFolder.h"
#include "core/VFS.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// A game object described by <Rocket name="..."> elements.
class Rocket final : public GameObject
{
public:
    Rocket() { SetVariableName("Rocket"); }
};

class GameObjectXMLTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        LogOpen("LOGfile.txt");
        // Only the last element fits a Rocket called "dart": the first has another name, the
        // second another tag. Both its tag and its name differ from the object's in case.
        const char* text =
            "<Rockets><Rocket name='Spark'/><Missile name='Dart'/><rocket name='DART'/></Rockets>";
        ASSERT_NE(m_document.Parse(text, text + strlen(text)), nullptr);
    }
    void TearDown() override
    {
        LogClose();
        EngineFixture::TearDown();
    }
    const XML::XMLElement* Rockets() const { return m_document.FindChildElement("Rockets", true); }

    // Members are built in declaration order, and m_vfs takes its path from m_folder, so the
    // folder must stay first.
    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
    XML::XMLDocument m_document{"rockets.xml"};
};

TEST_F(GameObjectXMLTest, TheElementIsFoundByTagAndNameWithoutRegardToCase)
{
    auto* rocket = new Rocket();
    rocket->SetName("dart");
    const XML::XMLElement* element = rocket->FindXMLElement(Rockets());
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->FindAttribute("name", false)->GetValue().c_str(), "DART");
}

TEST_F(GameObjectXMLTest, AMissingElementIsLoggedWithTheObjectTheTagAndTheFile)
{
    auto* rocket = new Rocket();
    rocket->SetName("Comet");
    EXPECT_EQ(rocket->FindXMLElement(Rockets()), nullptr);
    // Closes the log before reading it; TearDown then calls LogClose a second time.
    LogClose();
    const std::string log = m_folder.ReadFile("LOGfile.txt");
    EXPECT_NE(log.find("(ERROR) GameObject::FindXMLElement() - объект 'Comet' (XMLNode='Rocket') не найден в "
                       "файле 'rockets.xml'!\n"),
              std::string::npos)
        << log;
}
} // namespace
