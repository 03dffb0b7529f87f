/*
 * Checks the table of named colours: how it is read from XML, how a name is looked up, and how INI
 * values reach it through g_StandartColors. The fixture puts a Root with the test's file system in
 * g_Root; Load then writes a colour file and reads it into m_colors, and the tests compare
 * colours, return values and the captured log. Reading returns 0 when a definition stops it, and
 * the colours read up to there stay in the table. A table puts itself in g_StandartColors while it
 * lives, so tables have to be destroyed in the reverse order of their making.
 */
#include "gui/GUIStandartColors.h"
#include "core/INIFile.h"
#include "tests/gui/GUIFixture.h"

#include <string>

namespace
{
// The table is a member, so it is made before SetUp creates the Root and destroyed after TearDown
// has deleted it; neither step may need g_Root.
class GUIStandartColorsTest : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        g_Root = new Root();
        g_Root->SetVFS(&m_vfs);
    }
    void TearDown() override
    {
        // The Root holds a pointer to m_vfs, so it goes before the base is torn down. Clearing the
        // global keeps a later test from finding a deleted Root.
        delete g_Root;
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }
    // Writes the colour file and reads it into the test's own table.
    int32_t Load(const std::string& defines)
    {
        // The file name is the same at each call, so a second Load within a test replaces the
        // definitions of the first.
        m_folder.WriteFile("colors.xml", "<?xml version=\"1.0\"?>\n<Colors>\n" + defines + "</Colors>\n");
        return m_colors.LoadFromXML("colors.xml");
    }
    static std::string Define(const std::string& name, const std::string& attributes)
    {
        // The attributes are pasted in as they are, which lets a test leave some out or give empty
        // ones.
        return "<ColorDefine><name>" + name + "</name><color " + attributes + "/></ColorDefine>\n";
    }

    GUIStandartColors m_colors;
};

// Channels are compared one by one, so a failure tells which one differs.
void ExpectColor(const Color& color, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(color.r, r);
    EXPECT_FLOAT_EQ(color.g, g);
    EXPECT_FLOAT_EQ(color.b, b);
    EXPECT_FLOAT_EQ(color.a, a);
}

TEST_F(GUIStandartColorsTest, AttributesGiveTheColourAndNamesIgnoreCaseAndBlanks)
{
    // The empty x, y, z and p, q, s attributes bring the element to four attributes, the number
    // that the r, g, b, a form has too. Without them the colour is not taken: FewAttributes asks
    // for RED and comes out white.
    ASSERT_EQ(Load(Define("  intstd ", "r=\"0.25\" g=\"0.5\" b=\"0.75\" a=\"0.5\"") +
                   Define("Green", "hex=\"ff00ff00\" x=\"\" y=\"\" z=\"\"") +
                   Define("Named", "std=\" yellow \" p=\"\" q=\"\" s=\"\"") +
                   Define("FewAttributes", "std=\"RED\"") +
                   Define("EmptyAlpha", "r=\"0\" g=\"0\" b=\"0\" a=\"\"") +
                   Define("Twice", "std=\"RED\" p=\"\" q=\"\" s=\"\"") +
                   Define("twice", "std=\"BLUE\" p=\"\" q=\"\" s=\"\"") +
                   // An unknown word repeats the colour read before it.
                   Define("Carried", "std=\"PURPLE\" p=\"\" q=\"\" s=\"\"")),
              1);
    ExpectColor(m_colors.GetColor("IntStd"), 0.25f, 0.5f, 0.75f, 0.5f);
    ExpectColor(m_colors.GetColor(" INTSTD"), 0.25f, 0.5f, 0.75f, 0.5f);
    // The hex digits are read as alpha, red, green, blue: ff 00 ff 00 is opaque green.
    ExpectColor(m_colors.GetColor("green"), 0, 1, 0, 1);
    ExpectColor(m_colors.GetColor("named"), 1, 1, 0, 1);
    ExpectColor(m_colors.GetColor("FewAttributes"), 1, 1, 1, 1);
    // One empty channel spoils the whole colour: white comes back, not black with a default alpha.
    ExpectColor(m_colors.GetColor("EmptyAlpha"), 1, 1, 1, 1);
    // Twice and twice are one name, and the later definition, BLUE, replaces the first. Carried
    // follows it and so repeats blue.
    ExpectColor(m_colors.GetColor("TWICE"), 0, 0, 1, 1);
    ExpectColor(m_colors.GetColor("Carried"), 0, 0, 1, 1);
    // None of the odd definitions above leaves a line in the log.
    EXPECT_EQ(LoggedText(), "");
}

TEST_F(GUIStandartColorsTest, AnUnknownNameIsWhiteAndLoggedAtEveryCall)
{
    ASSERT_EQ(Load(Define("Known", "std=\"RED\" p=\"\" q=\"\" s=\"\"")), 1);
    EXPECT_FALSE(m_colors.HasColor("Unknown"));
    // The message quotes the name as passed, with its leading blank, although the lookup ignores
    // it. HasColor above logged nothing: there are two messages for the two GetColor calls.
    ExpectColor(m_colors.GetColor(" Unknown"), 1, 1, 1, 1);
    ExpectColor(m_colors.GetColor(" Unknown"), 1, 1, 1, 1);
    EXPECT_EQ(LoggedText(), "(ERROR) GUIStandartColors: standart color not found: ' Unknown'\n"
                            "(ERROR) GUIStandartColors: standart color not found: ' Unknown'\n");
}

TEST_F(GUIStandartColorsTest, AnIncompleteDefinitionStopsTheReadingKeepingTheOnesBefore)
{
    // Set by hand before the reading, to show that a load empties the table first.
    m_colors.SetColor("Stale", Color(1, 0, 0, 1));
    EXPECT_EQ(Load(Define("First", "std=\"RED\" p=\"\" q=\"\" s=\"\"") +
                   "<ColorDefine><name>NoColor</name></ColorDefine>\n" +
                   Define("After", "std=\"RED\" p=\"\" q=\"\" s=\"\"")),
              0);
    EXPECT_TRUE(m_colors.HasColor("First"));
    EXPECT_FALSE(m_colors.HasColor("NoColor"));
    EXPECT_FALSE(m_colors.HasColor("After"));
    EXPECT_FALSE(m_colors.HasColor("Stale"));
    // Other elements are passed over; a definition without a name element stops too.
    EXPECT_EQ(Load("<Other/>" + Define("Kept", "std=\"RED\" p=\"\" q=\"\" s=\"\"") +
                   "<colordefine><color std=\"RED\" p=\"\" q=\"\" s=\"\"/></colordefine>"),
              0);
    // The lower-case colordefine counts as a definition: had it been passed over like Other, the
    // reading would have returned 1.
    EXPECT_TRUE(m_colors.HasColor("Kept"));
}

TEST_F(GUIStandartColorsTest, AMissingFileIsLoggedAndLeavesTheTableEmpty)
{
    m_colors.SetColor("Stale", Color(1, 0, 0, 1));
    // The result is 1 here as after a full reading, so the missing file is told by the log and not
    // by the return value.
    EXPECT_EQ(m_colors.LoadFromXML("DATA\\GUI\\missing.xml"), 1);
    EXPECT_FALSE(m_colors.HasColor("Stale"));
    EXPECT_EQ(LoggedText(),
              "(ERROR) GUIStandartColors::LoadFromXML - error opening file ('DATA\\GUI\\missing.xml')\n");
}

TEST_F(GUIStandartColorsTest, INIColourValuesNameTheColoursWhileTheTableLives)
{
    INIFile ini;
    ASSERT_TRUE(ParseINI(ini, "[S]\nnamed= intstd\nnumbers=0.5 0.5 0.5\n"));
    const Color fallback(0, 0, 0, 0);
    {
        // The inner table takes over from m_colors as the global one and gives the place back at
        // the closing brace.
        GUIStandartColors colors;
        EXPECT_EQ(g_StandartColors, &colors);
        colors.SetColor("IntStd", Color(0.1f, 0.2f, 0.3f, 0.4f));
        ExpectColor(ini.GetColor("S", "named", fallback), 0.1f, 0.2f, 0.3f, 0.4f);
        // Three numbers leave the alpha at 1.
        ExpectColor(ini.GetColor("S", "numbers", fallback), 0.5f, 0.5f, 0.5f, 1);
    }
    // The table made before it is back, and it does not know the name.
    EXPECT_EQ(g_StandartColors, &m_colors);
    // An unknown name in an INI value gives the caller's fallback, unlike GetColor, which gives
    // white; the all-zero fallback tells the two apart.
    ExpectColor(ini.GetColor("S", "named", fallback), 0, 0, 0, 0);
}

// Runs without the fixture on the data folder of the source tree, so it sets up its own file
// system and Root.
TEST(GUIStandartColorsDemo, TheDemoFileDefinesEveryNameTheCodeAsksFor)
{
    VFS vfs(KESTRANE_SOURCE_DIR "/data");
    ASSERT_TRUE(vfs.Init(nullptr));
    ASSERT_TRUE(vfs.AddToSearchPath(KESTRANE_SOURCE_DIR "/data", true));
    Root root;
    root.SetVFS(&vfs);
    g_Root = &root;
    GUIStandartColors colors;
    const int32_t result = colors.LoadFromXML("GUI\\StandartColors.xml");
    // The Root is a local, so the global is cleared before the ASSERT below can leave the test.
    g_Root = nullptr;
    ASSERT_EQ(result, 1);
    // A name missing from the file would be drawn white with an error logged at every lookup, so a
    // new name in use belongs in this list too.
    for (const char* name : {"ButtonNormal",
                             "ColorGroupBase",
                             "ColorGroup1",
                             "ColorGroup2",
                             "ColorGroup3",
                             "ColorGroup4",
                             "ColorGroup5",
                             "ColorGroup6",
                             "ColorGroupNoSelect",
                             "ColorSystem",
                             "ColorRocket",
                             "ColorTurret",
                             "ColorSmallGun",
                             "ColorBigGun",
                             "ColorFighter",
                             "ColorCargo",
                             "IntStd",
                             "StdFon",
                             "StdFonHilight",
                             "RamkaDisabled",
                             "MoneyText",
                             "MoneyTextDisabled",
                             "ItemCount",
                             "ItemCountHilight",
                             "RocketCount",
                             "PerkEnabled",
                             "PerkDisabled",
                             "PerkOnMouse",
                             "PerkSelect",
                             "PerkTextEnabled",
                             "PerkTextDisabled",
                             "PerkTextFullDisabled",
                             "Yellow"})
        EXPECT_TRUE(colors.HasColor(name)) << name;
    ExpectColor(colors.GetColor("Yellow"), 1, 1, 0, 1);
    // The file's colour comes in steps of 1/255: green 208 is about 0.816 and blue 64 about 0.251.
    ExpectColor(colors.GetColor("PerkSelect"), 1, 208 / 255.0f, 64 / 255.0f, 1);
}
} // namespace
