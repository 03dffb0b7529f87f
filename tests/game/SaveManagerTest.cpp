/*
 * Runs saves through real files in a temporary program folder and checks what lands on disk, what
 * loads back and what is refused. A test picks the game state first, because that state decides
 * the kind of save and which body follows the header. Loading takes two calls: StartLoadGame reads
 * the header and leaves it pending, then FinishLoadGame reads the body. A finished load stays
 * pending until ReleasePending, while a failed one leaves nothing behind. Other tests feed
 * SaveFileHeader hand-made bytes or files with chosen dates, so that signatures, length limits,
 * list order and times can be checked exactly.
 */
#include "KindStubs.h"
#include "SaveFilesFixture.h"

#include "core/StreamBytes.h"
#include "game/GameSession.h"
#include "game/states/GameState.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace
{
// Adds to the base fixture a current profile, "Tester", a creator for each state the tests enter,
// and a body for base saves that is a single string.
class SaveManagerTest : public SaveFilesFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it creates m_game and m_saves, which the rest of this method uses.
        SaveFilesFixture::SetUp();
        UseProfile("Tester");
        StateManager& states = m_game->GetStateManager();
        states.SetCreator(kStateMission, [] { return std::make_unique<KindOnly<kStateMission>>(); });
        states.SetCreator(kStateInterMission,
                          [] { return std::make_unique<KindOnly<kStateInterMission>>(); });
        states.SetCreator(kStateMainMenu, [] { return std::make_unique<KindOnly<kStateMainMenu>>(); });
        // The writer and reader have to mirror each other. The reader keeps its string in
        // m_bodyRead, so a test can tell that FinishLoadGame really reached the body.
        m_saves->SetBody(kStateInterMission, {[](StreamOut& out) { return out.WriteString("TEAM"); },
                                              [this](StreamIn& in) { return in.ReadString(m_bodyRead); }});
    }

    // The bytes of a save file of the profile.
    std::string SaveFile(const char* name) const
    {
        return m_folder.ReadFile(std::string("Profiles/Tester/Save/") + name);
    }
    // A save file written byte for byte, dated seconds after a fixed moment.
    void PutSave(const char* file, const SaveFileHeader& header, int seconds) const
    {
        WriteSave(m_folder, "Tester", file, header, seconds);
    }
    static SaveFileHeader Header(const char* name, int32_t kind) { return SaveHeader(name, kind); }
    // Reads the folder afresh on each call and joins the names held in the headers, not the file
    // names, in list order. Names may contain spaces themselves, so the result is meant for
    // comparing whole, not for splitting.
    std::string ListedNames()
    {
        std::string names;
        const IndexedList<SaveFileHeader>& list = m_saves->ReadSaveList();
        for (int32_t i = 0; i < list.GetCount(); ++i)
            names += (i ? " " : "") + std::string(list.GetItem(i)->GetName().c_str());
        return names;
    }

    String m_bodyRead;
};

TEST(SaveManagerNames, CleaningDropsOnlyTheCharactersFilesCannotHold)
{
    const struct
    {
        const char* name;
        const char* clean;
    } cases[] = {
        {"Alpha:1", "Alpha1"},
        {"a\"b*c/d:e<f>g?h\\i|j", "abcdefghij"},
        {"\"*/:<>?\\|", ""},
        {"Sector 7.final \xC0\xFF", "Sector 7.final \xC0\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SaveManager::CleanSaveName(c.name).c_str(), c.clean) << c.name;
}

TEST_F(SaveManagerTest, ABaseSaveIsWrittenUnderItsCleanNameAndLoadsBack)
{
    m_game->GetStateManager().SetState(kStateInterMission);
    ASSERT_TRUE(m_saves->SaveGame("Alpha:1"));
    EXPECT_EQ(FilesIn("Profiles/Tester/Save"), "Alpha1.sav");

    MemoryStream file(0);
    const std::string bytes = SaveFile("Alpha1.sav");
    file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    SaveFileHeader header;
    ASSERT_TRUE(header.LoadFromStream(file));
    // The header carries the cleaned name too, so the list shows the same name that loading
    // expects.
    EXPECT_STREQ(header.GetName().c_str(), "Alpha1");
    EXPECT_STREQ(header.GetLevelName().c_str(), "<intermission>");
    EXPECT_EQ(header.GetKind(), kStateInterMission);
    // The time is that of the run, so its length is checked instead of its text: "07/09/04
    // 08:05:03" has 17 characters.
    EXPECT_EQ(header.GetDateTime().GetLength(), 17);
    String body;
    EXPECT_TRUE(file.ReadString(body));
    EXPECT_STREQ(body.c_str(), "TEAM");
    // Size counts the bytes still unread, so zero means that nothing follows the body.
    EXPECT_EQ(file.Size(), 0);

    ASSERT_TRUE(m_saves->StartLoadGame("Alpha1"));
    // The level name reaches the game as soon as the load starts, before the body is read.
    EXPECT_STREQ(m_game->m_saveLevelName.c_str(), "<intermission>");
    ASSERT_TRUE(m_saves->FinishLoadGame());
    EXPECT_STREQ(m_bodyRead.c_str(), "TEAM");
    ASSERT_NE(m_saves->GetPendingHeader(), nullptr);
    EXPECT_EQ(m_saves->GetPendingHeader()->GetKind(), kStateInterMission);
    m_saves->ReleasePending();
    EXPECT_EQ(m_saves->GetPendingHeader(), nullptr);
}

TEST_F(SaveManagerTest, AMissionSaveWithoutTheLevelsBodyFailsAndLeavesNothing)
{
    // No GameSession exists here, so the mission body cannot be written and the save must fail
    // without leaving a file.
    m_game->GetStateManager().SetState(kStateMission);
    EXPECT_FALSE(m_saves->SaveGame("Mission"));
    EXPECT_FALSE(m_saves->IsSaveExists("Mission"));

    // A save of that kind found on disk cannot be finished either, and nothing stays pending.
    PutSave("Mission.sav", Header("Mission", kStateMission), 0);
    // Starting succeeds because the header itself is sound; the missing level shows up when the
    // body is read.
    ASSERT_TRUE(m_saves->StartLoadGame("Mission"));
    EXPECT_FALSE(m_saves->FinishLoadGame());
    EXPECT_EQ(m_saves->GetPendingHeader(), nullptr);
    EXPECT_EQ(m_saves->GetPendingStream(), nullptr);
    // The flag is set even though the load failed.
    EXPECT_EQ(m_game->m_restoredFromSave, 1);
}

TEST_F(SaveManagerTest, AMissionSaveHoldsTheWorldStoreWhileALevelIsSetUp)
{
    m_game->GetStateManager().SetState(kStateMission);
    {
        // The session lives for this block alone. When it ends the level is gone, which is why the
        // same SaveGame call fails at the end of the test.
        GameSession session(*m_game);
        ASSERT_TRUE(m_saves->SaveGame("Mission"));
        ASSERT_TRUE(m_saves->StartLoadGame("Mission"));
        EXPECT_TRUE(m_saves->FinishLoadGame());
        EXPECT_EQ(m_game->m_restoredFromSave, 1);
        m_saves->ReleasePending();
    }
    MemoryStream file(0);
    const std::string bytes = SaveFile("Mission.sav");
    file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    SaveFileHeader header;
    ASSERT_TRUE(header.LoadFromStream(file));
    EXPECT_EQ(header.GetKind(), kStateMission);
    // The header has been consumed by now, so these 15 bytes are the whole body, and
    // ReadFullStorage must accept them.
    EXPECT_EQ(file.Size(), 15) << "the header, then only the tag record";
    EXPECT_TRUE(GameSession::ReadFullStorage(file));

    // Without the level the body goes with it.
    EXPECT_FALSE(m_saves->SaveGame("Mission"));
}

TEST_F(SaveManagerTest, NoFailedOrRefusedSaveTouchesTheOldFile)
{
    m_game->GetStateManager().SetState(kStateInterMission);
    ASSERT_TRUE(m_saves->SaveGame("Keep"));
    // The exact bytes are kept, so that even a partly rewritten file would be noticed after the
    // three failures.
    const std::string old = SaveFile("Keep.sav");

    // Refused on the main menu, failed in the body, and failed in the middle of writing the file.
    m_game->GetStateManager().SetState(kStateMainMenu);
    EXPECT_FALSE(m_saves->SaveGame("Keep"));
    m_game->GetStateManager().SetState(kStateInterMission);
    // Writes four bytes and then reports failure, so the body breaks off with data already in the
    // stream.
    m_saves->SetBody(kStateInterMission, {[](StreamOut& out) { return out.WriteInt32(7) && false; }, {}});
    EXPECT_FALSE(m_saves->SaveGame("Keep"));
    m_saves->SetBody(kStateInterMission, {[](StreamOut& out) { return out.WriteString("NEW BODY"); }, {}});
    // The limit is shared by later writes, so it is lifted with -1 before the result is checked.
    Platform::LimitReplaceFileWrites(20);
    const bool written = m_saves->SaveGame("Keep");
    Platform::LimitReplaceFileWrites(-1);
    EXPECT_FALSE(written);

    EXPECT_EQ(SaveFile("Keep.sav"), old);
    // A single name in the folder also shows that the broken write left no temporary file.
    EXPECT_EQ(FilesIn("Profiles/Tester/Save"), "Keep.sav");
    // State and body would allow a save here; it is refused because the name is empty once
    // cleaned.
    EXPECT_FALSE(m_saves->SaveGame("\"*/:<>?\\|"));
}

TEST_F(SaveManagerTest, HeadersKeepLongNamesAndHighBytesOfBothKinds)
{
    // Cycles through 0x80 to 0xFF: i = 127 gives 0xFF and i = 128 gives 0x80 again. No byte is
    // zero, so the name survives being passed as a C string.
    std::string name;
    for (int i = 0; i < 4095; ++i)
        name += static_cast<char>(0x80 + i % 0x80);
    for (const int32_t kind : {kStateMission, kStateInterMission})
    {
        SaveFileHeader header = Header(name.c_str(), kind);
        MemoryStream stream(0);
        ASSERT_TRUE(header.SaveToStream(stream));
        SaveFileHeader read;
        ASSERT_TRUE(read.LoadFromStream(stream));
        EXPECT_EQ(std::string(read.GetName().c_str()), name);
        EXPECT_STREQ(read.GetDateTime().c_str(), "07/09/04 08:05:03");
        EXPECT_STREQ(read.GetLevelName().c_str(), header.GetLevelName().c_str());
        EXPECT_EQ(read.GetKind(), kind);
    }
}

TEST_F(SaveManagerTest, DamagedHeadersAreRefusedWithTheirMessages)
{
    // Builds a string as the header stores it: a four-byte little-endian length, then the
    // characters. "SAV" becomes 3 0 0 0 S A V. The length fills one byte here, so the text must be
    // shorter than 256.
    const auto text = [](const std::string& s)
    {
        std::vector<unsigned char> bytes = {static_cast<unsigned char>(s.size()), 0, 0, 0};
        bytes.insert(bytes.end(), s.begin(), s.end());
        return bytes;
    };
    const auto join = [](std::initializer_list<std::vector<unsigned char>> parts)
    {
        std::vector<unsigned char> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<unsigned char> version2 = {2, 0, 0, 0};
    // The low byte comes first: 0x01 0x10 is 0x1001, or 4097. The file using it does supply 4097
    // characters, so it is refused for the length and not for running out of data.
    const std::vector<unsigned char> tooLong = {0x01, 0x10, 0, 0}; // 4097
    const std::vector<unsigned char> negative = {0xFF, 0xFF, 0xFF, 0xFF};
    // The first four files fail on the signature, the fifth on the version, and the last four are
    // refused without a message. Signature lengths of 1, 4 and 0x40000000 are logged as an empty
    // signature. The file ending in {5, 0} stops halfway through the four-byte kind.
    const std::vector<std::vector<unsigned char>> files = {
        join({text("SAX"), version2}),
        join({{1, 0, 0, 0}, version2}),
        join({text("SAVE"), version2}),
        join({{0x00, 0x00, 0x00, 0x40}, version2}),
        join({text("SAV"), {1, 0, 0, 0}}),
        join({text("SAV"), version2, tooLong, std::vector<unsigned char>(4097, 'a')}),
        join({text("SAV"), version2, negative}),
        join({text("SAV"), version2, text("n"), text("d"), text("l"), {5, 0}}),
        {},
    };
    for (const auto& bytes : files)
    {
        MemoryStream stream = StreamOf(bytes);
        SaveFileHeader header;
        EXPECT_FALSE(header.LoadFromStream(stream));
    }
    EXPECT_EQ(LoggedText(),
              "(ERROR) SaveFileHeader::LoadFromStream() - illegal file signature: 'SAX'\n"
              "(ERROR) SaveFileHeader::LoadFromStream() - illegal file signature: ''\n"
              "(ERROR) SaveFileHeader::LoadFromStream() - illegal file signature: ''\n"
              "(ERROR) SaveFileHeader::LoadFromStream() - illegal file signature: ''\n"
              "(ERROR) SaveFileHeader::LoadFromStream() - illegal file version '1' but required '2'\n");
}

TEST_F(SaveManagerTest, TheListHoldsReadableSavesNewestFirst)
{
    EXPECT_EQ(ListedNames(), "");
    PutSave("b.sav", Header("Second", kStateInterMission), 1);
    PutSave("a.sav", Header("Third", kStateMission), 2);
    PutSave("c.sav", Header("First", kStateInterMission), 0);
    PutSave("same.sav", Header("Same second as Third", kStateMission), 2);
    // junk.sav has the right extension but no header; notes.txt has a good header and the latest
    // of the chosen dates, so its extension alone keeps it out.
    m_folder.WriteFile("Profiles/Tester/Save/junk.sav", "not a save");
    PutSave("notes.txt", Header("Not listed", kStateMission), 3);
    EXPECT_EQ(ListedNames(), "Third Same second as Third Second First");
    // Index 2 is "Second", dated one second after 1700000000.
    EXPECT_EQ(m_saves->GetSaveList().GetItem(2)->GetFileTime(), 1700000001);

    // A save of another profile is not seen; without a profile nothing is.
    UseProfile("Other");
    EXPECT_EQ(ListedNames(), "");
    m_game->GetUserProfileManager()->SelectCurrent("");
    EXPECT_EQ(ListedNames(), "");
    EXPECT_FALSE(m_saves->IsSaveExists("Third"));
}

TEST_F(SaveManagerTest, LoadsAndDeletionsTakeTheNameAsGiven)
{
    PutSave("Beta.sav", Header("Beta", kStateInterMission), 0);
    EXPECT_TRUE(m_saves->IsSaveExists("Beta"));
    EXPECT_FALSE(m_saves->StartLoadGame("Gamma"));
    EXPECT_EQ(m_saves->GetPendingHeader(), nullptr);
    // Three bytes cannot even fill the length of the signature, so the load is refused; the log
    // checked below has no entry for it.
    m_folder.WriteFile("Profiles/Tester/Save/Bad.sav", "SAV");
    EXPECT_FALSE(m_saves->StartLoadGame("Bad"));
    EXPECT_EQ(m_saves->GetPendingStream(), nullptr);
    EXPECT_TRUE(m_saves->DeleteSave("Beta"));
    EXPECT_FALSE(m_saves->DeleteSave("Beta"));
    EXPECT_FALSE(m_saves->IsSaveExists("Beta"));
    EXPECT_EQ(
        LoggedText(),
        "(ERROR) SaveManager::StartLoadGame: not found file for load: Profiles\\Tester\\Save\\Gamma.sav\n");
}

// Needs no profile or save manager, so it builds its own root and file system.
TEST(SaveFileHeaderTime, TheWholeTimeIsFormattedPast2038)
{
    const char* zone = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards zone only tells
    // whether the variable was set.
    const std::string saved = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    SaveFileHeader header;
    // 2100-01-01 00:00:05 does not fit 32 bits.
    const int64_t seconds = 4102444805;
    std::string text;
    {
        // The file time is taken from a file; a header read from a dated file shows it.
        TempFolder folder;
        VFS vfs(folder.Path().c_str());
        ASSERT_TRUE(vfs.Init(nullptr));
        ASSERT_TRUE(vfs.Mount("DATA", "DAT"));
        folder.WriteFile("x.sav", "");
        SetModTime(folder / "x.sav", seconds);
        Root root;
        // SetFileName finds the file through the global root, which must be cleared again before
        // the local root goes out of scope.
        g_Root = &root;
        root.SetVFS(&vfs);
        header.SetFileName("x.sav");
        g_Root = nullptr;
        text = header.FormatFileTime().c_str();
    }
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(header.GetFileTime(), seconds);
    // 4102444800 is midnight and the 5 gives the seconds. The value lies above 2147483647, the
    // signed 32-bit limit, and the year 2100 prints as 00.
    EXPECT_EQ(text, "01/01/00 00:00:05");
}
} // namespace
