/*
 * Runs a virtual file system against a temporary program folder filled with loose files and small
 * zip and pak archives. A test lays out the files, calls Mount to create the VFS and attach the
 * archives under DATA, and then reads, writes or lists through it and compares the answers with
 * the disk. The same names are asked for in differing case and separators, because a lookup has to
 * find one file under any of them. The current folder, the log, the write limit and the recorded
 * VFS instance outlive a single call, so the tests that touch them also put them back.
 */
#include "core/VFS.h"
#include "core/ByteBuffer.h"
#include "core/Log.h"
#include "core/LogCapture.h"
#include "core/StringArray.h"
#include "core/TempFolder.h"
#include "core/VFSTestArchives.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Holds the program folder and the VFS on top of it. m_vfs is null until Mount has run, and Read
// and Write use it unchecked, so Mount has to come before them. Archives must be on disk before
// Mount if it is to attach them.
class VFSTest : public ::testing::Test
{
protected:
    // A file of the program folder, with its folders.
    void Put(const std::string& relative, const std::string& content) const
    {
        // Creating the parent folders first lets a test name a nested path in an empty program
        // folder; folders that already exist are left as they are.
        fs::create_directories((m_folder.Path() / relative).parent_path());
        m_folder.WriteFile(relative, content);
    }
    void PutZip(const std::string& relative, const ArchiveEntries& entries) const
    {
        Put(relative, TestArchives::MakeZip(entries));
    }
    void PutPak(const std::string& relative, const ArchiveEntries& entries) const
    {
        Put(relative, TestArchives::MakePak(entries));
    }

    bool Mount()
    {
        // The VFS stays in m_vfs even when this returns false, so a test can go on to check what
        // still works after a refused archive.
        m_vfs = std::make_unique<VFS>(m_folder.Path().c_str());
        return m_vfs->Init(nullptr) && m_vfs->Mount("DATA", "DAT");
    }

    // The whole content through the VFS, or "<missing>".
    std::string Read(const char* name) const
    {
        const std::unique_ptr<VFSFile> file = m_vfs->OpenRead(name);
        if (!file)
            return "<missing>";
        std::string content(static_cast<size_t>(file->Size()), '\0');
        // Read reports false when it delivers fewer bytes than asked for, so this also checks that
        // Size matches the real content.
        EXPECT_TRUE(file->Read(content.data(), static_cast<int32_t>(content.size()), nullptr));
        return content;
    }

    bool Write(const char* name, const std::string& content) const
    {
        const std::unique_ptr<VFSFile> file = m_vfs->OpenWrite(name);
        // The file object is released on return, before the caller looks at the result. A refused
        // open and a failed write both come back as false.
        return file && file->Write(content.data(), static_cast<int32_t>(content.size()), nullptr);
    }

    // The names on disk in a folder of the program folder.
    std::vector<std::string> DiskNames(const std::string& relative) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder.Path() / relative))
            names.push_back(entry.path().filename().string());
        // The directory iterator gives no fixed order, so the names are sorted by byte value,
        // which puts capitals before small letters: "Save" comes before "empty.txt".
        std::sort(names.begin(), names.end());
        return names;
    }

    // Dates a folder of the program folder back a minute, so its listing counts as settled and the
    // resolver keeps it; returns that time.
    fs::file_time_type Settle(const std::string& relative) const
    {
        const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::minutes(1);
        // Adding or removing an entry renews a folder's time, so call this after the last change
        // that is meant to look old.
        fs::last_write_time(m_folder.Path() / relative, past);
        return past;
    }

    // Members are destroyed in reverse order, so the VFS goes before the folder it works in. Keep
    // this order.
    TempFolder m_folder;
    std::unique_ptr<VFS> m_vfs;
};

// shared.ini is in both archives and comes from b, the later name. only_a.ini falls through to a,
// and loose.ini is in both archives and on disk, where the disk copy wins.
TEST_F(VFSTest, LooseFileWinsOverLaterArchiveOverEarlierArchive)
{
    PutZip("DATA/a.DAT",
           {{"DATA/shared.ini", "from a"}, {"DATA/only_a.ini", "only a"}, {"DATA/loose.ini", "loose in a"}});
    // Lower-case extension and the other archive format: still an archive of the game.
    PutPak("DATA/b.dat", {{"data/SHARED.INI", "from b"}, {"DATA/loose.ini", "loose in b"}});
    Put("DATA/Loose.ini", "loose");
    ASSERT_TRUE(Mount());

    const struct
    {
        const char* path;
        const char* content;
    } cases[] = {
        {"DATA\\shared.ini", "from b"},
        {"data/shared.ini", "from b"},
        {"DATA/ONLY_A.INI", "only a"},
        {"DATA\\LOOSE.INI", "loose"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.path), c.content) << c.path;
}

// Backslashes, doubled slashes, "." and ".." are resolved along with the case. DATA/AI exists only
// inside the pak, so "DATA/AI/../GUI" shows that ".." does not need a folder on disk. A path that
// climbs above the root is missing even if it comes back down to a real file, and a folder does
// not open as a file.
TEST_F(VFSTest, OneFileUnderEverySpellingOnDiskAndInArchives)
{
    Put("DATA/GUI/Controls.cfg", "on disk");
    PutZip("DATA/z.DAT", {{"data/pfx/ShaderFX/Glow.fx", "in zip"}});
    PutPak("DATA/y.DAT", {{"DATA/AI/AI.ini", "in pak"}});
    ASSERT_TRUE(Mount());

    const struct
    {
        const char* path;
        const char* content;
    } cases[] = {
        {"DATA\\GUI\\Controls.cfg", "on disk"},
        {"data/gui/CONTROLS.CFG", "on disk"},
        {"/DATA//gui/./controls.cfg", "on disk"},
        {"DATA/AI/../GUI/controls.cfg", "on disk"},
        {"DATA\\PFX\\shaderfx\\glow.FX", "in zip"},
        {"data/pfx/ShaderFX/Glow.fx", "in zip"},
        {"DATA\\AI\\AI.ini", "in pak"},
        {"data/ai/ai.ini", "in pak"},
        {"../DATA/GUI/Controls.cfg", "<missing>"},
        {"DATA/../../DATA/GUI/Controls.cfg", "<missing>"},
        {"DATA/GUI", "<missing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.path), c.content) << c.path;
}

// DATA/GAME is a folder on disk and data/pfx exists only through an archive entry; both answer
// alike, with or without a closing separator.
TEST_F(VFSTest, FoldersAnswerInEverySpelling)
{
    Put("DATA/GAME/x.xml", "");
    PutZip("DATA/a.DAT", {{"data/pfx/x.fx", ""}});
    ASSERT_TRUE(Mount());

    for (const char* path : {"DATA\\GAME\\", "data/game", "Data/Game/", "DATA\\PFX", "data/pfx/"})
    {
        EXPECT_TRUE(m_vfs->IsDirectory(path)) << path;
        EXPECT_TRUE(m_vfs->Exists(path)) << path;
    }
    EXPECT_FALSE(m_vfs->IsDirectory("DATA/GAME/X.XML"));
    EXPECT_TRUE(m_vfs->Exists("DATA/GAME/X.XML"));
    EXPECT_FALSE(m_vfs->Exists("DATA/GAME/y.xml"));
    EXPECT_GT(m_vfs->GetLastModTime("data\\game\\x.XML"), 0);
    // A missing file has the time -1, so it can be told from a real time, which is above 0.
    EXPECT_EQ(m_vfs->GetLastModTime("DATA/GAME/y.xml"), -1);
}

TEST_F(VFSTest, WrittenFileShadowsTheArchiveCopyAtOnce)
{
    PutZip("DATA/a.DAT", {{"DATA/x.ini", "archive"}});
    ASSERT_TRUE(Mount());
    // Reading first makes the VFS look the name up in the archive, so the write below must also
    // override an answer already given.
    ASSERT_EQ(Read("DATA/x.ini"), "archive");

    // The folder part resolves to the existing DATA, while the new file keeps the spelling X.INI
    // from this call.
    ASSERT_TRUE(Write("data\\X.INI", "written"));
    EXPECT_EQ(Read("DATA/x.ini"), "written");
    EXPECT_EQ(Read("data/x.ini"), "written");
    // Written into the folder that holds the archives, under its own spelling.
    EXPECT_TRUE(fs::exists(m_folder.Path() / "DATA" / "X.INI"));
}

TEST_F(VFSTest, WritingAnotherSpellingWritesTheExistingFile)
{
    Put("LOGfile.txt", "old run");
    Put("Profiles/Player1/player1.cfg", "old");
    // There is no DATA folder in this test, and mounting still succeeds: having no archives is not
    // an error.
    ASSERT_TRUE(Mount());

    ASSERT_TRUE(Write("LOGFILE.TXT", "new run"));
    const std::unique_ptr<VFSFile> append = m_vfs->OpenAppend("logfile.TXT");
    ASSERT_TRUE(append);
    ASSERT_TRUE(append->Write("+", 1, nullptr));
    // The object lives until the end of the test, so it is closed here to have the added byte on
    // disk before the file is read back.
    append->Close();
    ASSERT_TRUE(Write("profiles\\PLAYER1\\Player1.cfg", "new"));

    EXPECT_EQ(m_folder.ReadFile("LOGfile.txt"), "new run+");
    EXPECT_EQ(m_folder.ReadFile("Profiles/Player1/player1.cfg"), "new");
    // A write that missed the existing spelling would leave a second file or folder here, since
    // names on this disk differ by case.
    EXPECT_EQ(DiskNames(""), (std::vector<std::string>{"LOGfile.txt", "Profiles"}));
    EXPECT_EQ(DiskNames("Profiles/Player1"), std::vector<std::string>{"player1.cfg"});
}

// A disk that fills after any count of bytes: the file is always the old or the new one, whole,
// and no temporary file stays behind.
TEST_F(VFSTest, AWholeFileWriteLeavesTheOldOrTheNewFileWhole)
{
    const std::string before = "texture_detail \"1\"\r\n";
    const std::string after = "texture_detail \"2\"\r\ngamma \"1.5000\"\r\n";
    Put("Profiles/Player1/player1.cfg", before);
    ASSERT_TRUE(Mount());
    // The new text has 36 bytes, so the limits 0 to 35 must fail and 36 must succeed. The old
    // content needs no renewal between rounds, because a failed round has to leave it as it was
    // and the successful one is the last.
    for (size_t limit = 0; limit <= after.size(); ++limit)
    {
        SCOPED_TRACE(limit);
        Platform::LimitReplaceFileWrites(static_cast<int64_t>(limit));
        const bool written =
            m_vfs->WriteWholeFile("profiles\\PLAYER1\\Player1.cfg", after.data(), after.size());
        // -1 lifts the limit again. This comes before the checks so that a failing one cannot
        // leave the limit set for later writes.
        Platform::LimitReplaceFileWrites(-1);
        EXPECT_EQ(written, limit == after.size());
        EXPECT_EQ(m_folder.ReadFile("Profiles/Player1/player1.cfg"), written ? after : before);
        EXPECT_EQ(DiskNames("Profiles/Player1"), std::vector<std::string>{"player1.cfg"});
    }
}

TEST_F(VFSTest, AWholeFileWriteNeedsItsFolderAndNeverReplacesAFolder)
{
    Put("Save/keep.sav", "kept");
    Put("locked.cfg", "old");
    // The owner may read this file but not write it. Replacing it needs write access to the folder
    // instead, which is why the write below can succeed.
    fs::permissions(m_folder.Path() / "locked.cfg", fs::perms::owner_read);
    ASSERT_TRUE(Mount());
    const std::string text = "new";
    EXPECT_TRUE(m_vfs->WriteWholeFile("SAVE\\New.sav", text.data(), text.size()));
    EXPECT_EQ(m_folder.ReadFile("Save/New.sav"), "new");
    // A null pointer is accepted together with size 0 and makes an empty file.
    EXPECT_TRUE(m_vfs->WriteWholeFile("empty.txt", nullptr, 0));
    EXPECT_EQ(fs::file_size(m_folder.Path() / "empty.txt"), 0u);
    // A file's permissions go over to its new content.
    EXPECT_TRUE(m_vfs->WriteWholeFile("LOCKED.cfg", text.data(), text.size()));
    EXPECT_EQ(m_folder.ReadFile("locked.cfg"), "new");
    EXPECT_EQ(fs::status(m_folder.Path() / "locked.cfg").permissions(), fs::perms::owner_read);

    // In turn these are a folder that does not exist, an existing folder under another spelling, a
    // path above the root, and an empty path.
    for (const char* refused : {"missing/x.sav", "save", "../outside.txt", ""})
    {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(m_vfs->WriteWholeFile(refused, text.data(), text.size()));
    }
    EXPECT_EQ(DiskNames("Save"), (std::vector<std::string>{"New.sav", "keep.sav"}));
    EXPECT_FALSE(fs::exists(m_folder.Path().parent_path() / "outside.txt"));
    // The list also shows that the refused write did not create the folder "missing" and that no
    // temporary file was left.
    EXPECT_EQ(DiskNames(""), (std::vector<std::string>{"Save", "empty.txt", "locked.cfg"}));
}

// Links never lead a write out of the write folder, nor are they replaced by one.
TEST_F(VFSTest, AWholeFileWriteRefusesPathsThroughLinks)
{
    TempFolder outside;
    outside.WriteFile("target.cfg", "outside");
    // One link stands for a folder and one for a file, so a link is met both in the middle of a
    // path and at its end.
    fs::create_directory_symlink(outside.Path(), m_folder.Path() / "Linked");
    fs::create_symlink(outside.Path() / "target.cfg", m_folder.Path() / "link.cfg");
    ASSERT_TRUE(Mount());
    const std::string text = "new";
    for (const char* refused : {"linked/target.cfg", "Linked/new.cfg", "link.cfg"})
    {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(m_vfs->WriteWholeFile(refused, text.data(), text.size()));
    }
    EXPECT_EQ(outside.ReadFile("target.cfg"), "outside");
    EXPECT_FALSE(fs::exists(outside.Path() / "new.cfg"));
    // Moving a new file over the name would have turned the link into a plain file while the
    // outside target stayed intact, so the link itself is checked too.
    EXPECT_TRUE(fs::is_symlink(m_folder.Path() / "link.cfg"));
}

TEST_F(VFSTest, FoldersAreMadeAndDeletedUnderTheirExistingSpelling)
{
    Put("Profiles/keep.txt", "");
    ASSERT_TRUE(Mount());

    // Two levels are made in one call. Profiles is reused under its existing spelling, while p1
    // and Save keep the spelling given here.
    ASSERT_TRUE(m_vfs->MakeDir("PROFILES\\p1\\Save"));
    ASSERT_TRUE(Write("profiles/P1/save/a.sav", "save"));
    EXPECT_EQ(DiskNames("Profiles"), (std::vector<std::string>{"keep.txt", "p1"}));
    EXPECT_EQ(Read("Profiles\\p1\\Save\\A.SAV"), "save");

    EXPECT_TRUE(m_vfs->Delete("PROFILES/P1/SAVE/A.sav"));
    EXPECT_FALSE(m_vfs->Exists("Profiles/p1/Save/a.sav"));
    // Deleting the same file twice fails the second time.
    EXPECT_FALSE(m_vfs->Delete("Profiles/p1/Save/a.sav"));
    // Delete also takes a folder, which is empty by now because its one file went first.
    EXPECT_TRUE(m_vfs->Delete("profiles/p1/save"));
    EXPECT_FALSE(m_vfs->IsDirectory("Profiles/p1/Save"));
    // Writing never climbs out of the write folder.
    EXPECT_FALSE(m_vfs->OpenWrite("../outside.txt"));
    EXPECT_FALSE(fs::exists(m_folder.Path().parent_path() / "outside.txt"));
}

TEST_F(VFSTest, ArchivesComeFromTheProgramFolderNotTheCurrentFolder)
{
    TempFolder elsewhere;
    fs::create_directories(elsewhere.Path() / "DATA");
    TestArchives::WriteBytes(elsewhere / "DATA/c.DAT", TestArchives::MakeZip({{"cwd.txt", "wrong folder"}}));
    PutZip("DATA/a.DAT", {{"program.txt", "program folder"}});
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process. The result of Mount is kept and checked
    // only after the folder is restored, because a failing ASSERT returns at once and would leave
    // later tests in a folder that is about to be removed.
    fs::current_path(elsewhere.Path());
    const bool mounted = Mount();
    fs::current_path(previous);

    ASSERT_TRUE(mounted);
    EXPECT_EQ(Read("program.txt"), "program folder");
    EXPECT_EQ(Read("cwd.txt"), "<missing>");
}

// One refused archive makes Mount return false, yet the good one is attached and readable, so
// false does not mean that nothing was mounted.
TEST_F(VFSTest, ABrokenArchiveIsReportedAndTheOthersStay)
{
    PutZip("DATA/a.DAT", {{"good.txt", "good"}});
    Put("DATA/bad.DAT", "not an archive");
    EXPECT_FALSE(Mount());
    EXPECT_EQ(Read("good.txt"), "good");

    // Mounting again reports every archive, this time into an open log.
    LogOpen("LOGfile.txt");
    EXPECT_FALSE(m_vfs->Mount("DATA", "DAT"));
    // The log is closed before its file is read, so that the text is complete on disk.
    LogClose();
    const std::string log = m_folder.ReadFile("LOGfile.txt");
    EXPECT_NE(log.find("(ERROR) VFS: cannot attach path DATA/bad.DAT\n"), std::string::npos) << log;
    EXPECT_NE(log.find("(INFO) VFS: found and attach archive DATA/a.DAT\n"), std::string::npos) << log;
    // bad.DAT is handled before a.DAT. This matches the lookup order, in which the later name
    // wins.
    EXPECT_LT(log.find("DATA/bad.DAT"), log.find("DATA/a.DAT")) << "descending name order";
}

TEST_F(VFSTest, ArchiveEntriesNamedAfterTheirFolderAloneAreSkipped)
{
    // Such an entry lists as a child without a name, which is the folder again.
    PutPak("DATA/a.DAT", {{"textures/", "x"}, {"textures/a.tuv", "in pak"}});
    PutZip("DATA/b.DAT", {{"maps//", "y"}, {"maps/m.ini", "in zip"}});
    ASSERT_TRUE(Mount());
    EXPECT_EQ(Read("textures/a.tuv"), "in pak");
    EXPECT_EQ(Read("maps/m.ini"), "in zip");
    for (const char* folder : {"textures", "maps"})
    {
        StringArray names;
        // Only the real file counts; the nameless entry would make this 2.
        EXPECT_EQ(m_vfs->EnumerateFiles(folder, names, "*"), 1) << folder;
    }
}

TEST_F(VFSTest, ArchivesRefusedBeforeTheLogOpensAreLoggedOnceItIs)
{
    const std::string zip = TestArchives::MakeZip({{"good.txt", "good"}});
    Put("DATA/a.DAT", zip);
    Put("DATA/empty.DAT", "");
    Put("DATA/foreign.DAT", "MZ not an archive of the game");
    // A zip keeps its directory at the end, so the first half alone has entry data but no
    // directory to open it by.
    Put("DATA/truncated.dat", zip.substr(0, zip.size() / 2));
    EXPECT_FALSE(Mount());
    EXPECT_EQ(Read("good.txt"), "good");

    LogOpen("LOGfile.txt");
    // The first call writes the refused names in descending order and the second adds nothing, so
    // the expected log holds each name once. a.DAT does not appear because it was accepted.
    m_vfs->LogRefusedArchives();
    m_vfs->LogRefusedArchives();
    LogClose();
    EXPECT_EQ(LogEntries(m_folder), "(ERROR) VFS: cannot attach path DATA/truncated.dat\n"
                                    "(ERROR) VFS: cannot attach path DATA/foreign.DAT\n"
                                    "(ERROR) VFS: cannot attach path DATA/empty.DAT\n");
}

// With true a folder goes behind the present search path, with false in front of it. English
// therefore loses to the program folder, and Russian then wins over both. Adding a folder again
// still succeeds, under any spelling, while a folder that does not exist is refused.
TEST_F(VFSTest, AddedFoldersFollowTheSearchOrder)
{
    Put("DATA/LocData/English/text.loc", "english");
    Put("DATA/LocData/Russian/text.loc", "russian");
    Put("text.loc", "program folder");
    ASSERT_TRUE(Mount());

    EXPECT_TRUE(m_vfs->AddToSearchPath("data\\locdata\\english\\", true));
    EXPECT_TRUE(m_vfs->AddToSearchPath("DATA/LocData/English", true)) << "already there";
    EXPECT_EQ(Read("TEXT.LOC"), "program folder");
    EXPECT_TRUE(m_vfs->AddToSearchPath("DATA/LocData/Russian", false));
    EXPECT_EQ(Read("TEXT.LOC"), "russian");
    EXPECT_FALSE(m_vfs->AddToSearchPath("DATA/LocData/German", true));
}

TEST_F(VFSTest, InitTwiceFailsAndTheInstanceIsRecorded)
{
    // This holds only if earlier tests have destroyed their VFS, which the fixture does with
    // m_vfs.
    EXPECT_EQ(VFS::GetInstance(), nullptr);
    ASSERT_TRUE(Mount());
    EXPECT_EQ(VFS::GetInstance(), m_vfs.get());
    // The refused second Init must leave the write folder of the first one in place.
    EXPECT_FALSE(m_vfs->Init(nullptr));
    EXPECT_STREQ(m_vfs->GetWriteDir(), m_folder.Path().c_str());
    m_vfs.reset();
    EXPECT_EQ(VFS::GetInstance(), nullptr);
}

// A.SAV in the archive and a.sav on disk are one file and are listed once, in the disk's spelling.
// d.sav exists only in the archive but is listed under the disk's folder names. The extension
// matches by its beginning, so "sav" also finds c.save.
TEST_F(VFSTest, EnumerationMergesEveryRootAndSpelling)
{
    Put("Profiles/p1/Save/a.sav", "");
    Put("Profiles/p1/Save/b.txt", "");
    Put("Profiles/p1/Save/c.save", "");
    PutZip("DATA/a.DAT", {{"profiles/P1/SAVE/A.SAV", ""}, {"profiles/P1/SAVE/d.sav", ""}});
    ASSERT_TRUE(Mount());

    // Lists the folder the given number of times into one array and returns the texts for
    // comparison.
    const auto list = [&](const char* extension, int times)
    {
        StringArray out;
        for (int i = 0; i < times; ++i)
        {
            const int count = m_vfs->EnumerateFiles("Profiles\\p1\\Save\\", out, extension);
            // The returned count is the size of the array, including what earlier calls put there:
            // for "txt" it is 1 after the first call and 2 after the second.
            EXPECT_EQ(count, out.GetSize());
        }
        std::vector<std::string> texts;
        for (int i = 0; i < out.GetSize(); ++i)
            texts.emplace_back(out[i].c_str());
        return texts;
    };
    EXPECT_EQ(list("sav", 1), (std::vector<std::string>{"Profiles/p1/Save/a.sav", "Profiles/p1/Save/c.save",
                                                        "Profiles/p1/Save/d.sav"}));
    EXPECT_EQ(list("*", 1), (std::vector<std::string>{"Profiles/p1/Save/a.sav", "Profiles/p1/Save/b.txt",
                                                      "Profiles/p1/Save/c.save", "Profiles/p1/Save/d.sav"}));
    // Duplicates are dropped within one call but not between calls, so b.txt appears twice.
    EXPECT_EQ(list("txt", 2), (std::vector<std::string>{"Profiles/p1/Save/b.txt", "Profiles/p1/Save/b.txt"}));
    EXPECT_EQ(list("*", 1).size(), 4u);
    EXPECT_TRUE(list("sav", 0).empty());
    StringArray missing;
    EXPECT_EQ(m_vfs->EnumerateFiles("Profiles/p2", missing, "*"), 0);
}

TEST_F(VFSTest, ReadWholeFile)
{
    Put("empty.txt", "");
    PutZip("DATA/a.DAT", {{"script.lua", "return 1"}});
    ASSERT_TRUE(Mount());

    ByteBuffer buffer;
    ASSERT_TRUE(m_vfs->ReadWholeFile("SCRIPT.LUA", buffer));
    // The size is the file's 8 bytes exactly, with no terminator counted, so the text is built
    // from pointer and size.
    EXPECT_EQ(std::string(buffer.GetData(), static_cast<size_t>(buffer.GetSize())), "return 1");
    EXPECT_TRUE(m_vfs->ReadWholeFile("empty.txt", buffer));
    // An empty file is a success and shrinks the buffer from the 8 bytes of the previous read.
    EXPECT_EQ(buffer.GetSize(), 0);

    buffer.SetSize(3);
    EXPECT_FALSE(m_vfs->ReadWholeFile("missing.lua", buffer));
    // A failed read leaves the buffer's size as the caller set it.
    EXPECT_EQ(buffer.GetSize(), 3);
}

// The same steps run on a loose file and on a zip entry, which must behave alike. The marker at
// index 90 shows that a seek landed on the right byte and did not merely report the right
// position.
TEST_F(VFSTest, FilePositionsSizesAndClosing)
{
    std::string hundred(100, 'x');
    hundred[90] = 'N';
    Put("data.bin", hundred);
    PutZip("DATA/a.DAT", {{"zipped.bin", hundred}});
    ASSERT_TRUE(Mount());

    for (const char* name : {"data.bin", "ZIPPED.BIN"})
    {
        SCOPED_TRACE(name);
        const std::unique_ptr<VFSFile> file = m_vfs->OpenRead(name);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetMode(), kFileRead);
        // The name stays as the caller spelled it, even where the entry is stored as zipped.bin.
        EXPECT_STREQ(file->GetName().c_str(), name);
        EXPECT_TRUE(file->IsAtStart());
        // An open file refuses to be opened again and stays usable for the steps below.
        EXPECT_FALSE(file->Open(name, kFileRead));

        // An offset from the end counts backwards: 100 - 10 = 90.
        ASSERT_TRUE(file->Seek(10, kSeekEnd));
        EXPECT_EQ(file->Tell(), 90);
        char c = 0;
        ASSERT_TRUE(file->Read(&c, 1, nullptr));
        EXPECT_EQ(c, 'N');
        // Reading one byte moved the position to 91, so going back 11 gives 80.
        ASSERT_TRUE(file->Seek(-11, kSeekCurrent));
        EXPECT_EQ(file->Tell(), 80);
        // An unknown origin and a position before the start are refused. Both must leave the
        // position at 80, because the next read depends on it.
        EXPECT_FALSE(file->Seek(0, 3));
        EXPECT_FALSE(file->Seek(-1, kSeekStart));

        char buffer[100];
        int32_t count = -1;
        // 100 bytes are asked for and 20 remain from position 80. The read reports failure but
        // still delivers these 20 and their count.
        EXPECT_FALSE(file->Read(buffer, 100, &count));
        EXPECT_EQ(count, 20);
        EXPECT_TRUE(file->IsEOF());

        EXPECT_TRUE(file->Close());
        // Once closed, the object answers with -1 or false, and a second Close fails as well.
        EXPECT_FALSE(file->Close());
        EXPECT_EQ(file->Size(), -1);
        EXPECT_EQ(file->Tell(), -1);
        EXPECT_FALSE(file->IsAtStart());
        EXPECT_FALSE(file->Read(buffer, 1, nullptr));
        EXPECT_FALSE(file->Seek(0, kSeekStart));
        EXPECT_FALSE(file->Flush());
    }
}

// The music thread reads through the VFS while the main thread writes and
// mounts: readers must always find the files that exist, with their content.
TEST_F(VFSTest, ReadersRunWhileTheMainThreadWritesAndMounts)
{
    Put("DATA/Music/Track.ogg", std::string(4096, 'm'));
    PutZip("DATA/a.DAT", {{"data/music/zipped.ogg", std::string(2048, 'z')}});
    // These archives lie outside DATA, so Mount does not attach them; the loop below adds them one
    // at a time while the readers run.
    for (int i = 0; i < 8; ++i)
        PutZip("extra/e" + std::to_string(i) + ".zip", {{"extra" + std::to_string(i) + ".txt", "e"}});
    ASSERT_TRUE(Mount());

    std::atomic<bool> stop{false};
    // The reader threads just count, and the main thread checks the total after joining them.
    std::atomic<int> failures{0};
    const auto reader = [&]
    {
        while (!stop)
        {
            ByteBuffer buffer;
            if (!m_vfs->ReadWholeFile("data\\music\\TRACK.OGG", buffer) || buffer.GetSize() != 4096 ||
                buffer.GetData()[4095] != 'm')
                ++failures;
            // Seeking to 1024 and reading 512 bytes ends at 1536, inside the 2048 bytes of the
            // entry, so a failure here cannot come from reaching the end.
            const std::unique_ptr<VFSFile> file = m_vfs->OpenRead("DATA/MUSIC/Zipped.ogg");
            char chunk[512];
            if (!file || !file->Seek(1024, kSeekStart) || !file->Read(chunk, sizeof(chunk), nullptr) ||
                chunk[511] != 'z')
                ++failures;
            std::this_thread::yield();
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    // The checks in this loop are EXPECT, not ASSERT: returning early would destroy threads that
    // are still joinable, which ends the whole process.
    for (int i = 0; i < 200; ++i)
    {
        const std::string name = "written" + std::to_string(i) + ".txt";
        EXPECT_TRUE(Write(name.c_str(), name));
        EXPECT_EQ(Read(("WRITTEN" + std::to_string(i) + ".TXT").c_str()), name);
        // This is true for 0, 25 and so on up to 175, which adds the archives e0 to e7 once each.
        if (i % 25 == 0)
        {
            EXPECT_TRUE(m_vfs->AddToSearchPath(("extra/e" + std::to_string(i / 25) + ".zip").c_str(), true));
        }
    }
    // The flag must be set before the joins, or the readers would loop forever. Both joins must
    // come before the test ends, because the threads use its local variables by reference.
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Read("EXTRA7.TXT"), "e");
}
TEST_F(VFSTest, FilesMadeOutsideTheProgramAreFoundAtOnce)
{
    Put("DATA/Ships/Hawk.ini", "hawk");
    ASSERT_TRUE(Mount());
    // The folder is made to look old before the first lookup, so the lookups below work from a
    // kept listing and not from a fresh one each time.
    Settle("DATA/Ships");
    // The mixed-case lookups list the folder, and the listing is kept.
    EXPECT_EQ(Read("data\\SHIPS\\hawk.INI"), "hawk");
    EXPECT_EQ(Read("data\\ships\\EAGLE.ini"), "<missing>");

    // This write and the removal below bypass the VFS. What they change is the folder's own time,
    // which has to be enough to make the kept listing stale.
    m_folder.WriteFile("DATA/Ships/Eagle.ini", "eagle");
    EXPECT_EQ(Read("data\\ships\\EAGLE.ini"), "eagle");
    fs::remove(m_folder.Path() / "DATA/Ships/Hawk.ini");
    EXPECT_EQ(Read("data\\SHIPS\\hawk.INI"), "<missing>");
}

TEST_F(VFSTest, TheProgramsOwnChangesAreSeenWithinOneTickOfTheFolderClock)
{
    // A file system clock may not move between a listing and a change; the folder's time is put
    // back after each change here to show that the program's own changes do not rely on it.
    Put("DATA/Saves/Old.sav", "old");
    ASSERT_TRUE(Mount());
    const fs::file_time_type settled = Settle("DATA/Saves");
    // This lookup lists the folder while New.sav is absent. A listing kept from here would hide
    // the file written next.
    EXPECT_FALSE(m_vfs->Exists("data/saves/NEW.SAV"));

    ASSERT_TRUE(Write("DATA/Saves/New.sav", "new"));
    // With the time back at its old value, comparing times shows no change, so the file can be
    // found only if the write itself made the VFS drop the listing.
    fs::last_write_time(m_folder.Path() / "DATA/Saves", settled);
    EXPECT_EQ(Read("data/saves/NEW.SAV"), "new");

    ASSERT_TRUE(m_vfs->MakeDir("DATA/Saves/Slot1"));
    fs::last_write_time(m_folder.Path() / "DATA/Saves", settled);
    EXPECT_TRUE(m_vfs->IsDirectory("data/SAVES/slot1"));

    // The same must hold for a removal: a stale listing would still name Old.sav.
    ASSERT_TRUE(m_vfs->Delete("data/saves/OLD.SAV"));
    fs::last_write_time(m_folder.Path() / "DATA/Saves", settled);
    EXPECT_FALSE(m_vfs->Exists("data/saves/old.sav"));
}

// Both links sit inside DATA and point outside the program folder. Reading through them gives a
// missing file, and writing or making a folder through them fails, even in the exact spelling on
// disk.
TEST_F(VFSTest, SymbolicLinksAreNeitherReadNorWrittenThrough)
{
    TempFolder outside;
    outside.WriteFile("secret.txt", "secret");
    Put("DATA/keep.txt", "keep");
    fs::create_directory_symlink(outside.Path(), m_folder.Path() / "DATA/Link");
    fs::create_symlink(outside.Path() / "secret.txt", m_folder.Path() / "DATA/file.txt");
    ASSERT_TRUE(Mount());

    EXPECT_EQ(Read("DATA/Link/secret.txt"), "<missing>");
    EXPECT_EQ(Read("DATA/file.txt"), "<missing>");
    EXPECT_FALSE(Write("DATA/Link/secret.txt", "changed"));
    EXPECT_FALSE(Write("DATA/file.txt", "changed"));
    EXPECT_FALSE(m_vfs->MakeDir("DATA/Link/made"));
    // The outside folder is read directly, since a refused call could still have changed something
    // before it returned false.
    EXPECT_EQ(outside.ReadFile("secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(outside.Path() / "made"));
}
} // namespace
