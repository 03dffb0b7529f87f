/*
 * Checks that player profiles survive the trip between memory and the profile.info file in their
 * folder under Profiles. The manager creates, finds, selects and deletes profiles by folder name
 * without regard to case, and its Init loads the folders already on disk; a profile reads and
 * writes its own file through Load and Save. The tests work on both ends, planting files for the
 * code to read and comparing the bytes it writes. Planted profiles must be in place before Init or
 * Load, since that is when they are read.
 */
#include "SaveFilesFixture.h"

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// What a new profile's "profile.info" holds.
constexpr const char* kNewProfileInfo =
    "[PROFILE]\r\nUSER_NAME=Pilot\r\nNO_HINTS=0\r\nSTARTALLSHIPS=1\r\n"
    "ENABLEALLROCKETS=0\r\nSHOWHEALTHBARS=1\r\nSAVESELECTIONCAMERATYPE=0\r\n"
    "[PAUSE_SETTINGS]\r\nENEMY_DETECTED_PAUSE=1\r\nENEMY_DESTROYED_PAUSE=0\r\n"
    "SHIP_ARMOR_50_PROCENT_PAUSE=1\r\nMOTHERSHIP_ARMOR_20_PROCENT_PAUSE=1\r\n"
    "PLAYER_SHIP_DESTROYED_PAUSE=1\r\n";

class UserProfileTest : public SaveFilesFixture
{
protected:
    UserProfileManager& Profiles() { return m_profiles; }
    bool Folder(const char* name) const { return std::filesystem::is_directory(m_folder.Path() / name); }

    UserProfileManager m_profiles;
};

TEST_F(UserProfileTest, ANewProfileWritesTheNewProfileValuesAndNoSaveFolder)
{
    UserProfile* profile = Profiles().CreateProfile("Pilot");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(m_folder.ReadFile("Profiles/Pilot/profile.info"), kNewProfileInfo);
    EXPECT_FALSE(Folder("Profiles/Pilot/Save"));
    EXPECT_TRUE(profile->IsPauseOnEnemyDetected());
    EXPECT_FALSE(profile->IsPauseOnEnemyDestroyed());
    EXPECT_TRUE(profile->GetShowHealthBars());
    // This switch overrides the stored choice: the pause on enemy detection was on a moment ago
    // and now reads as off.
    profile->SetPauseSettingsEnabled(false);
    EXPECT_FALSE(profile->IsPauseOnEnemyDetected());

    // Another case finds the same profile and makes no folder.
    EXPECT_EQ(Profiles().CreateProfile("PILOT"), profile);
    // Case is ignored but the whole name must match: the empty name and the prefix Pilo find
    // nothing.
    EXPECT_EQ(Profiles().Find("pilot"), profile);
    EXPECT_EQ(Profiles().Find(""), nullptr);
    EXPECT_EQ(Profiles().Find("Pilo"), nullptr);
    EXPECT_EQ(m_profiles.GetProfiles().GetCount(), 1);
    EXPECT_EQ(FilesIn("Profiles"), "Pilot");
}

TEST_F(UserProfileTest, NamesThatCouldLeaveTheirFolderAreRefused)
{
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "a:b", "a\"b", "a*b", "a?b", "a<b", "a>b", "a|b",
                             "tab\there", "bell\x07", "del\x7F", "../../outside"})
    {
        EXPECT_EQ(Profiles().CreateProfile(name), nullptr) << name;
        EXPECT_FALSE(UserProfile::IsValidName(name)) << name;
    }
    // The names are refused before anything touches the disk, so not even the parent folder has
    // been made.
    EXPECT_FALSE(Folder("Profiles"));
    for (const char* name : {"Pilot 1", "...x", "\xC8\xE3\xF0\xEE\xEA"})
        EXPECT_TRUE(UserProfile::IsValidName(name)) << name;
    // A Cyrillic name is a UTF-8 folder on disk.
    ASSERT_NE(Profiles().CreateProfile("\xC8\xE3\xF0\xEE\xEA"), nullptr);
    // Each one-byte letter becomes two bytes on disk, the first going from C8 to D0 98.
    EXPECT_TRUE(Folder("Profiles/\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA"));
}

TEST_F(UserProfileTest, EveryFlagAndTheFirst256HintsComeBack)
{
    // Sections and keys are in mixed case and two flags are the letter t, in either case; they
    // must read like the upper-case keys and the digit 1.
    std::string info =
        "[profile]\r\nuser_name=Odd One\r\nno_hints=1\r\nstartAllShips=0\r\nenableAllRockets=t\r\n"
        "showHealthBars=0\r\nsaveSelectionCameraType=T\r\n[pause_settings]\r\n"
        "enemy_detected_pause=0\r\nenemy_destroyed_pause=1\r\nship_armor_50_procent_pause=0\r\n"
        "mothership_armor_20_procent_pause=1\r\nplayer_ship_destroyed_pause=0\r\n[showed_hints]\r\n";
    // Indexes run from 0 to 256, one more than is kept: hint255 holds #HINT_1255 and is the last
    // one read, hint256 is dropped.
    for (int i = 0; i < 257; ++i)
        info += "hint" + std::to_string(i) + "=#HINT_" + std::to_string(1000 + i) + "\r\n";
    Put("Profiles/Odd/profile.info", info);
    ASSERT_TRUE(Profiles().Init());
    // The key is the folder's name; the user name inside the file may differ from it.
    UserProfile* odd = Profiles().Find("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_STREQ(odd->GetUserName().c_str(), "Odd One");
    EXPECT_TRUE(odd->GetNoHints());
    const struct
    {
        bool value;
        bool expected;
    } flags[] = {{odd->IsPauseOnEnemyDetected(), false},       {odd->IsPauseOnEnemyDestroyed(), true},
                 {odd->IsPauseOnShipArmor50(), false},         {odd->IsPauseOnMothershipArmor20(), true},
                 {odd->IsPauseOnPlayerShipDestroyed(), false}, {odd->GetStartAllShips(), false},
                 {odd->GetEnableAllRockets(), true},           {odd->GetShowHealthBars(), false},
                 {odd->GetSaveSelectionCameraType(), true}};
    for (size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ(flags[i].value, flags[i].expected) << i;
    EXPECT_TRUE(odd->IsHintShown("#HINT_1255"));
    EXPECT_FALSE(odd->IsHintShown("#HINT_1256"));

    // Written again and read again, everything stays, in the same bytes.
    ASSERT_TRUE(odd->Save());
    // The first save is the yardstick and not the planted text, because saving writes the keys in
    // upper case.
    const std::string saved = m_folder.ReadFile("Profiles/Odd/profile.info");
    UserProfile again;
    ASSERT_TRUE(again.Load("Odd", false));
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(m_folder.ReadFile("Profiles/Odd/profile.info"), saved);
    EXPECT_NE(saved.find("HINT255=#HINT_1255\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("HINT256"), std::string::npos);
}

TEST_F(UserProfileTest, HintsStopAtTheFirstGapAndAreWrittenInByteOrder)
{
    // Reading counts up from hint0 and ends at the missing hint1, so C is never reached.
    Put("Profiles/Gap/profile.info", "[showed_hints]\nhint0=B\nhint2=C\n");
    UserProfile profile;
    ASSERT_TRUE(profile.Load("Gap", false));
    EXPECT_TRUE(profile.IsHintShown("B"));
    EXPECT_FALSE(profile.IsHintShown("C"));
    // No pause section: all five pauses off; no user name: the key.
    EXPECT_FALSE(profile.IsPauseOnEnemyDetected() || profile.IsPauseOnEnemyDestroyed() ||
                 profile.IsPauseOnShipArmor50() || profile.IsPauseOnMothershipArmor20() ||
                 profile.IsPauseOnPlayerShipDestroyed());
    EXPECT_STREQ(profile.GetUserName().c_str(), "Gap");
    // A is added after B yet is written as HINT0, which moves B to HINT1: a hint's number is not
    // fixed from one save to the next.
    profile.AddShownHint("A");
    ASSERT_TRUE(profile.Save());
    const std::string saved = m_folder.ReadFile("Profiles/Gap/profile.info");
    EXPECT_NE(saved.find("[SHOWED_HINTS]\r\nHINT0=A\r\nHINT1=B\r\n[PAUSE_SETTINGS]"), std::string::npos)
        << saved;
}

TEST_F(UserProfileTest, AFailedWriteKeepsTheOldFileWhole)
{
    UserProfile* profile = Profiles().CreateProfile("Pilot");
    ASSERT_NE(profile, nullptr);
    profile->AddShownHint("#HINT_NEW");
    // The limit makes the save fail; -1 lifts it again before any check, so that later writes are
    // not held back.
    Platform::LimitReplaceFileWrites(30);
    const bool saved = profile->Save();
    Platform::LimitReplaceFileWrites(-1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(m_folder.ReadFile("Profiles/Pilot/profile.info"), kNewProfileInfo);
    EXPECT_EQ(FilesIn("Profiles/Pilot"), "profile.info");
}

TEST_F(UserProfileTest, StartUpLoadsEveryValidFolderAndPassesOverOthers)
{
    // No Profiles folder exists yet, which counts as an empty list and not as a failure.
    ASSERT_TRUE(Profiles().Init());
    EXPECT_EQ(m_profiles.GetProfiles().GetCount(), 0);
    std::filesystem::create_directories(m_folder.Path() / "Profiles/Empty");
    std::filesystem::create_directories(m_folder.Path() / "Profiles/bad:name");
    Put("Profiles/Named/profile.info", "[profile]\nuser_name=Someone\n");
    ASSERT_TRUE(Profiles().Init());
    ASSERT_EQ(m_profiles.GetProfiles().GetCount(), 2);
    // A folder without "profile.info" gets one from the read defaults.
    EXPECT_STREQ(Profiles().Find("Empty")->GetUserName().c_str(), "Empty");
    // The read defaults differ from the values of a created profile, which starts with this pause
    // set to 1.
    EXPECT_NE(m_folder.ReadFile("Profiles/Empty/profile.info").find("ENEMY_DETECTED_PAUSE=0"),
              std::string::npos);
    EXPECT_STREQ(Profiles().Find("Named")->GetUserName().c_str(), "Someone");
    EXPECT_EQ(LoggedText(),
              "(WARN) UserProfileManager::Init(): 'bad:name' is no profile name, passed over\n");
}

TEST_F(UserProfileTest, SelectingRunsTheProfilesSettingsAndDeletingTakesItAway)
{
    int32_t seen = 0;
    static int32_t* s_seen = nullptr;
    // The console callback captures nothing and reaches the local through this static pointer, so
    // the variable has to be unregistered before the test returns.
    s_seen = &seen;
    ConsoleArgList args;
    args.Add(kConsoleInt, "value", 1);
    Root::GetConsole()->RegisterVariable(
        "test_profile_value",
        [](Console&, IndexedList<ConsoleArg>& values)
        {
            *s_seen = values.GetItem(0)->GetInt();
            return 1;
        },
        args, 1);
    ASSERT_NE(Profiles().CreateProfile("Pilot"), nullptr);
    ASSERT_NE(Profiles().CreateProfile("Wing"), nullptr);
    m_folder.WriteFile("Profiles/Pilot/Pilot.cfg", "test_profile_value 42\n");
    // A file in a subfolder means that deleting the profile has to remove a whole tree.
    Put("Profiles/Pilot/Save/a.sav", "x");

    EXPECT_EQ(Profiles().SelectCurrent("PILOT"), Profiles().Find("Pilot"));
    EXPECT_EQ(seen, 42);
    // An unknown name does not keep the old choice: it leaves no current profile.
    EXPECT_EQ(Profiles().SelectCurrent("Nobody"), nullptr);
    EXPECT_EQ(Profiles().GetCurrent(), nullptr);

    // Selected again so that the deletion has a current profile to clear.
    Profiles().SelectCurrent("Pilot");
    EXPECT_TRUE(Profiles().DeleteProfile("pilot"));
    EXPECT_EQ(Profiles().GetCurrent(), nullptr);
    EXPECT_FALSE(Folder("Profiles/Pilot"));
    EXPECT_FALSE(Profiles().DeleteProfile("Pilot"));
    EXPECT_EQ(FilesIn("Profiles"), "Wing");
    Root::GetConsole()->Unregister("test_profile_value");
}
} // namespace
