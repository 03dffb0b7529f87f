/*
 * Builds AIParameters against an AI.ini in a temporary program folder and compares its fields and
 * the log with what that file should give. The object reads its values while it is constructed, so
 * each test puts the file in place first and then creates the object. The key table supplies both
 * the expected log lines and the generated file, which ties these tests to the order and spelling
 * of its rows. The cases run from no keys at all, through names in inverted letter case and values
 * that do not parse, to the demo data.
 */
#include "AIiniKeys.h"

#include "ai/AIParameters.h"

#include "core/LogCapture.h"
#include "game/Root.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
// A program folder with its log, mounted as the file system of a root without managers.
class AIParametersTest : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        // The base runs first because the log and the virtual file system belong to it; the root
        // is published only once it has that file system.
        LogCaptureTest::SetUp();
        m_root.SetVFS(&m_vfs);
        g_Root = &m_root;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so the global stops pointing at this fixture's root before the
        // base takes its part down.
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }

    void WriteAIini(const std::string& text)
    {
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "AI");
        m_folder.WriteFile("DATA/AI/AI.ini", text);
    }

    Root m_root;
};

std::string InvertCase(std::string text)
{
    // The casts matter because the cctype functions are undefined for negative char values.
    // Digits, spaces and underscores come back unchanged, so "takeOff_time" becomes
    // "TAKEoFF_TIME".
    for (char& c : text)
        c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(static_cast<unsigned char>(c)))
                                                        : char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(AIParametersTest, WithoutItsKeysEveryOneIsLoggedInReadingOrderAndTakesItsDefault)
{
    // The pass with the file has to come first: it creates the folder and the empty file which the
    // second pass then removes. Both passes expect the same defaults and the same log.
    for (const bool fileExists : {true, false})
    {
        SCOPED_TRACE(fileExists ? "an empty file" : "no file");
        if (fileExists)
            WriteAIini("");
        else
            std::filesystem::remove(m_folder.Path() / "DATA" / "AI" / "AI.ini");
        // The log is compared whole at the end of each pass, so lines left from the previous pass
        // would break the match.
        LogOpen("LOGfile.txt");
        {
            // The inner block ends the object's life before the global pointer is checked: it must
            // name the object while that lives and be null afterwards.
            const AIParameters parameters;
            EXPECT_EQ(g_AIParameters, &parameters);
            EXPECT_EQ(parameters.m_holdTimeLag, 1.0f);
            EXPECT_EQ(parameters.m_timeHide, 2.0f);
            EXPECT_EQ(parameters.m_pilotSoundPercentToPlay, 30);
            EXPECT_STREQ(parameters.m_sign.c_str(), "selection_mark.dds");
            for (const float component : {parameters.m_signColor.r, parameters.m_signColor.g,
                                          parameters.m_signColor.b, parameters.m_signColor.a})
                EXPECT_EQ(component, 0.5f);
            EXPECT_EQ(parameters.m_groupVisibleUpdatePeriod, 0.5f);
            EXPECT_EQ(parameters.m_groupVisibleListCheckTime, 1.0f);
            EXPECT_EQ(parameters.m_minFadeDistHelper, 10.0f);
            EXPECT_EQ(parameters.m_signOffsetY, 30.0f);
            EXPECT_EQ(parameters.m_inactiveTime, 0.5f);
            EXPECT_FALSE(parameters.m_useLUAPerkProcessor);
            EXPECT_EQ(parameters.m_chaseDistance, 0.0f);
            EXPECT_EQ(parameters.m_percentToExclude, 0.0f);
            EXPECT_EQ(parameters.m_startFrequency, 0);
        }
        EXPECT_EQ(g_AIParameters, nullptr);
        EXPECT_EQ(LoggedText(), EveryMissingAIiniKeyLine());
    }
}

TEST_F(AIParametersTest, NamesInAnyLetterCaseAreFoundAndConvertedOnReading)
{
    // Each section once, its keys in reading order, every name's letter case inverted.
    std::vector<std::string> sections;
    std::map<std::string, std::string> keys;
    for (const AIiniKey& entry : kAIiniKeys)
    {
        // The lookup must come before the indexing below, which creates the section's entry.
        // Sections such as "EPR" recur in the table, and this keeps one heading for each in the
        // generated text.
        if (keys.find(entry.section) == keys.end())
            sections.push_back(entry.section);
        const std::string key = entry.key;
        std::string value = "35";
        // A plain 35 serves the other keys; these three need an angle with a familiar result, a
        // file name and four colour components.
        if (key == "allowedAngle")
            value = "90";
        else if (key == "sign")
            value = "marker.dds";
        else if (key == "signColor")
            value = "0.1 0.2 0.3 0.4";
        keys[entry.section] += InvertCase(key) + " = " + value + "\n";
    }
    std::string text;
    for (const std::string& section : sections)
        text += "[" + InvertCase(section) + "]\n" + keys[section];
    WriteAIini(text);

    const AIParameters parameters;
    EXPECT_EQ(LoggedText(), "");
    EXPECT_EQ(parameters.m_vMin, 35.0f);
    EXPECT_FLOAT_EQ(parameters.m_percentToExclude, 0.35f);
    EXPECT_FLOAT_EQ(parameters.m_percentToExcludeInventory, 0.35f);
    EXPECT_NEAR(parameters.m_allowedAngle, 1.5707963f, 1e-6f);
    // Angles are written in degrees and held in radians: 35 * pi / 180 = 0.6108652. The
    // percentages above are divided by 100, giving 0.35.
    EXPECT_NEAR(parameters.m_targetingAngle, 0.6108652f, 1e-6f);
    EXPECT_NEAR(parameters.m_falseTargetingAngle, 0.6108652f, 1e-6f);
    EXPECT_EQ(parameters.m_pilotSoundPercentToPlay, 35);
    EXPECT_EQ(parameters.m_endFrequency, 35);
    EXPECT_EQ(parameters.m_takeOffTime, 35.0f);
    EXPECT_EQ(parameters.m_timeHide, 35.0f);
    EXPECT_EQ(parameters.m_kinematicGunsRangeIncrement, 35.0f) << "a percentage the readers scale themselves";
    EXPECT_STREQ(parameters.m_sign.c_str(), "marker.dds");
    EXPECT_FLOAT_EQ(parameters.m_signColor.g, 0.2f);
    EXPECT_FLOAT_EQ(parameters.m_signColor.a, 0.4f);
}

TEST_F(AIParametersTest, TheSummonSectionsKeepTheirOwnValuesAndValuesThatDoNotParseGiveTheGettersAnswer)
{
    WriteAIini("[SummonNAVYSpecial]\nDislocationRadius=1\nDislocationDistance=2\n"
               "[SummonBerserkSpecial]\nDislocationRadius=3\n"
               "[Global parameters]\nChaseDistance=far\nHoldTimeLag=\n"
               "[PilotManager]\npilotSoundPercentToPlay=lots\nuseLUAPerkProcessor=true\n");
    const AIParameters parameters;
    EXPECT_EQ(parameters.m_navyDislocationRadius, 1.0f);
    EXPECT_EQ(parameters.m_navyDislocationDistance, 2.0f);
    EXPECT_EQ(parameters.m_berserkDislocationRadius, 3.0f);
    EXPECT_EQ(parameters.m_berserkDislocationDistance, 0.0f);
    EXPECT_EQ(parameters.m_chaseDistance, 0.0f);
    // A key that is present but has no usable value does not fall back to its default: HoldTimeLag
    // gives 0 here and 1 when absent, the sound percentage 0 instead of 30.
    EXPECT_EQ(parameters.m_holdTimeLag, 0.0f);
    EXPECT_EQ(parameters.m_pilotSoundPercentToPlay, 0);
    EXPECT_TRUE(parameters.m_useLUAPerkProcessor);

    const std::string logged = LoggedText();
    EXPECT_NE(logged.find(MissingAIiniKeyLine({"SummonBerserkSpecial", "DislocationDistance"})),
              std::string::npos);
    // Keys with unusable values count as present too. The section is part of the searched line, so
    // the missing berserk distance cannot be mistaken for the navy one.
    for (const AIiniKey present :
         {AIiniKey{"SummonNAVYSpecial", "DislocationRadius"},
          AIiniKey{"SummonNAVYSpecial", "DislocationDistance"},
          AIiniKey{"SummonBerserkSpecial", "DislocationRadius"},
          AIiniKey{"Global parameters", "ChaseDistance"}, AIiniKey{"Global parameters", "HoldTimeLag"}})
        EXPECT_EQ(logged.find(MissingAIiniKeyLine(present)), std::string::npos) << present.key;
}

TEST_F(AIParametersTest, TheDemoFileHoldsEveryKey)
{
    const std::filesystem::path demo = std::filesystem::path(KESTRANE_SOURCE_DIR) / "data" / "AI" / "AI.ini";
    std::filesystem::create_directories(m_folder.Path() / "DATA" / "AI");
    // copy_file throws if the demo file is not there, so the test cannot pass on defaults alone.
    // The empty log then shows that no key of the demo file was reported missing.
    std::filesystem::copy_file(demo, m_folder.Path() / "DATA" / "AI" / "AI.ini");
    const AIParameters parameters;
    EXPECT_EQ(LoggedText(), "");
    EXPECT_FLOAT_EQ(parameters.m_percentToExclude, 0.5f);
    EXPECT_FLOAT_EQ(parameters.m_percentToExcludeInventory, 0.5f);
    EXPECT_GT(parameters.m_splashDamageMaxRadius, 0.0f);
    EXPECT_EQ(parameters.m_laserDispersion, 1.0f);
    EXPECT_FALSE(parameters.m_useLUAPerkProcessor);
    EXPECT_STREQ(parameters.m_sign.c_str(), "selection_mark.dds");
}
} // namespace
