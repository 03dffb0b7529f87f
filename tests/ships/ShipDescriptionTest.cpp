/*
 * Reads ship descriptions from a small XML text and checks which hull and modules come out and
 * what survives a save. The fixture parses the text anew before each test and hands out its root
 * element, in which a description finds its own entry by name. A load from XML fills hull and
 * modules, whereas the binary record carries the hull alone, so a description restored from it has
 * no modules. Assigning one description to another, by contrast, takes everything.
 */
#include "ships/ShipDescription.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The first entry repeats "gun_a" and has two modules without text, one empty and one with just a
// comment. The last two entries fail for different reasons: one has no hull, the other has the
// wrong element name.
const char kDescriptions[] = "<ShipDescriptions>"
                             "<ShipDescription name='Raider'><carcass>fighter_a</carcass>"
                             "<module>gun_a</module><module>shield_a</module><module>gun_a</module>"
                             "<module/><module><!-- none --></module></ShipDescription>"
                             "<ShipDescription name='bare'><carcass>hull_b</carcass></ShipDescription>"
                             "<ShipDescription name='nohull'><module>gun_a</module></ShipDescription>"
                             "<Other name='other'><carcass>hull_c</carcass></Other>"
                             "</ShipDescriptions>";

class ShipDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The array's size includes the closing zero, which is left out of the range to parse.
        ASSERT_NE(m_document.Parse(kDescriptions, kDescriptions + sizeof(kDescriptions) - 1), nullptr);
    }
    const XML::XMLElement* Descriptions() const { return m_document.FirstChildElement(); }

    XML::XMLDocument m_document{"ShipDescriptions.xml"};
};

TEST_F(ShipDescriptionTest, ReadsTheHullAndTheModulesInOrder)
{
    // "RAIDER" finds 'Raider', so case does not matter. Repeated modules stay, those without text
    // are skipped, and a failed read leaves hull and modules empty.
    const struct
    {
        const char* name;
        bool read;
        const char* carcass;
        std::vector<std::string> modules;
    } cases[] = {
        {"RAIDER", true, "fighter_a", {"gun_a", "shield_a", "gun_a"}},
        {"bare", true, "hull_b", {}},
        {"nohull", false, "", {}},
        {"other", false, "", {}},
        {"absent", false, "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShipDescription description(c.name);
        EXPECT_EQ(description.StoredVariable::LoadFromXML(Descriptions()), c.read);
        EXPECT_STREQ(description.GetCarcassName().c_str(), c.carcass);
        std::vector<std::string> modules;
        for (const String& module : description.GetModules())
            modules.emplace_back(module.c_str());
        EXPECT_EQ(modules, c.modules);
    }
}

TEST_F(ShipDescriptionTest, ASaveKeepsOnlyTheHullName)
{
    ShipDescription raider("raider");
    ASSERT_TRUE(raider.StoredVariable::LoadFromXML(Descriptions()));
    MemoryStream saved(0);
    ASSERT_TRUE(raider.Save(saved));
    const std::vector<unsigned char> bytes = Drain(saved);
    // The string record of "carcass": has-default flag, value, default.
    const std::vector<unsigned char> expected = {0,   0,   0,   0,   9,   0,   0, 0, 'f', 'i', 'g',
                                                 'h', 't', 'e', 'r', '_', 'a', 0, 0, 0,   0};
    // The record has 21 bytes: four for the flag, four for the length 9 with the low byte first,
    // the nine letters, and four for the length of an empty default.
    EXPECT_EQ(bytes, expected);

    ShipDescription loaded("raider");
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_STREQ(loaded.GetCarcassName().c_str(), "fighter_a");
    EXPECT_TRUE(loaded.GetModules().empty());

    ShipDescription copy("");
    // The name comes along as well, in the spelling given to the constructor and not the 'Raider'
    // of the XML.
    copy.Assign(raider);
    EXPECT_STREQ(copy.GetName().c_str(), "raider");
    EXPECT_STREQ(copy.GetCarcassName().c_str(), "fighter_a");
    EXPECT_EQ(copy.GetModules().size(), 3u);
}
} // namespace
