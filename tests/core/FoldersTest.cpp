/*
 * Runs the folder functions against real temporary directories and checks both what they return
 * and what is left on disk. Each test builds its own tree, then passes paths in the game's style,
 * with backslashes and letter case that differs from the disk. DiskFile and VFS are asked for the
 * same name as the listing, so that the three agree on matching. Several tests need symbolic links
 * and POSIX permission bits.
 */
#include "core/Folders.h"
#include "core/DiskFile.h"
#include "core/StringArray.h"
#include "core/VFS.h"
#include "core/VFSFile.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Copies the list in its own order, so a comparison checks the order of the names as well as their
// presence.
std::vector<std::string> Names(const StringArray& names)
{
    std::vector<std::string> result;
    for (int i = 0; i < names.GetSize(); ++i)
        result.emplace_back(names[i].c_str());
    return result;
}

TEST(Folders, ListFolderTable)
{
    TempFolder outside;
    TempFolder folder;
    for (const char* name : {"b.txt", "A.DAT", "c.dat", "noext"})
        folder.WriteFile(name, "x");
    fs::create_directory(folder.Path() / "sub");
    fs::create_directory(folder.Path() / "Zed");
    fs::create_directory_symlink(outside.Path(), folder.Path() / "link");

    struct Case
    {
        const char* name;
        std::string folder;
        const char* mask;
        bool files;
        bool folders;
        bool result;
        // Expected order ignores case: "Zed" comes last, though plain byte order would put it
        // before "b.txt".
        std::vector<std::string> names;
    };
    const std::string path = folder.Path().string();
    // The first row shows that "*.*" also takes "noext", a name with no dot. The link appears
    // there but not in the folders-only row, so it is listed under the files flag. The second row
    // ends its path with a backslash, which must not change the result.
    const Case cases[] = {
        {"everything",
         path,
         "*.*",
         true,
         true,
         true,
         {"A.DAT", "b.txt", "c.dat", "link", "noext", "sub", "Zed"}},
        {"files by extension, any case", path + "\\", "*.DAT", true, false, true, {"A.DAT", "c.dat"}},
        {"folders only; a link is no folder", path, "*.*", false, true, true, {"sub", "Zed"}},
        {"single-character wildcard", path, "?.dat", true, false, true, {"A.DAT", "c.dat"}},
        {"nothing matches", path, "*.sav", true, true, true, {}},
        {"a missing folder is still listed", path + "/missing", "*.*", true, true, true, {}},
        {"both flags clear", path, "*.*", false, false, false, {}},
        {"an empty folder name", "", "*.*", true, true, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StringArray names;
        // No row expects this name, so the listing has to empty the array first, even in the two
        // rows that return false.
        names.Insert("stale", -1);
        EXPECT_EQ(ListFolder(c.folder.c_str(), names, c.mask, c.files, c.folders), c.result);
        EXPECT_EQ(Names(names), c.names);
    }
}

TEST(Folders, DiskFilesFolderListsAndTheVFSFindANameAlike)
{
    // CP1251 names: "DATA" and "FILE.txt" in Cyrillic capitals, asked for in small letters.
    TempFolder folder;
    fs::create_directory(folder.Path() / "\xC4\xC0\xCD\xCD\xDB");
    folder.WriteFile("\xC4\xC0\xCD\xCD\xDB/\xD4\xC0\xC9\xCB.txt", "cyrillic");
    const std::string asked = "\xE4\xE0\xED\xED\xFB\\\xF4\xE0\xE9\xEB.TXT";

    DiskFile file;
    ASSERT_TRUE(file.Open((folder / asked).c_str(), kFileRead));
    std::string content(8, '\0');
    EXPECT_TRUE(file.Read(content.data(), 8, nullptr));
    EXPECT_EQ(content, "cyrillic");

    StringArray names;
    // The mask matches without regard to Cyrillic case, while the listed name keeps the capitals
    // it has on disk.
    ListFolder((folder / "\xE4\xE0\xED\xED\xFB").c_str(), names, "\xF4*", true, false);
    EXPECT_EQ(Names(names), std::vector<std::string>{"\xD4\xC0\xC9\xCB.txt"});

    VFS vfs(folder.Path().c_str());
    ASSERT_TRUE(vfs.Init(nullptr) && vfs.Mount("DATA", "DAT"));
    const std::unique_ptr<VFSFile> read = vfs.OpenRead(asked.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Size(), 8);
}

TEST(Folders, PathExistsProbesThatTheFolderIsWritable)
{
    TempFolder folder;
    fs::create_directory(folder.Path() / "Profiles");
    EXPECT_TRUE(PathExists((folder / "Profiles").c_str()));
    EXPECT_TRUE(PathExists((folder / "profiles\\").c_str()));
    EXPECT_TRUE(fs::is_empty(folder.Path() / "Profiles")) << "the probe file is deleted again";
    EXPECT_FALSE(PathExists((folder / "Missing").c_str()));
    EXPECT_FALSE(PathExists(""));

    // Root ignores permission bits, so the refusal can be seen only under another user.
    if (geteuid() != 0)
    {
        // Read and execute still let the folder be listed and entered; creating the probe file is
        // what fails.
        fs::permissions(folder.Path() / "Profiles", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(PathExists((folder / "Profiles").c_str())) << "a folder that cannot be written";
    }
}

TEST(Folders, DeleteFolderTreeRemovesLinksButNotWhatTheyPointTo)
{
    TempFolder outside;
    outside.WriteFile("keep.txt", "precious");
    fs::create_directory(outside.Path() / "inner");
    outside.WriteFile("inner/keep.txt", "precious");

    TempFolder folder;
    const fs::path tree = folder.Path() / "Profiles" / "Pilot";
    fs::create_directories(tree / "Save" / "Deep");
    folder.WriteFile("Profiles/Pilot/profile.info", "x");
    folder.WriteFile("Profiles/Pilot/Save/a.sav", "x");
    folder.WriteFile("Profiles/Pilot/Save/Deep/b.sav", "x");
    fs::create_directory_symlink(outside.Path(), tree / "Save" / "linkToFolder");
    fs::create_symlink(outside.Path() / "keep.txt", tree / "linkToFile");

    EXPECT_TRUE(DeleteFolderTree((folder.Path().string() + "\\profiles\\PILOT").c_str()));
    EXPECT_FALSE(fs::exists(tree));
    // Only the named folder goes; its parent stays.
    EXPECT_TRUE(fs::exists(folder.Path() / "Profiles"));
    EXPECT_EQ(outside.ReadFile("keep.txt"), "precious");
    EXPECT_EQ(outside.ReadFile("inner/keep.txt"), "precious");

    // A link given as the folder itself is not followed either.
    fs::create_directory_symlink(outside.Path(), folder.Path() / "Profiles" / "Linked");
    // The trailing slash matters: POSIX path lookup follows a link spelled that way, so the slash
    // must not lead the deletion into the outside folder.
    EXPECT_FALSE(DeleteFolderTree((folder / "Profiles/Linked/").c_str()));
    EXPECT_EQ(outside.ReadFile("inner/keep.txt"), "precious");
    EXPECT_FALSE(DeleteFolderTree((folder / "Profiles/Missing").c_str()));
}

TEST(Folders, DeleteFolderTreeReportsWhatItCannotRemove)
{
    TempFolder folder;
    fs::create_directories(folder.Path() / "tree" / "sub");
    folder.WriteFile("tree/sub/a.txt", "x");
    // Game paths treat "\" as a separator, so a disk name holding one cannot be reached and stays.
    folder.WriteFile("tree/sub/odd\\name", "x");
    // The file that stays keeps "sub" from being empty, which in turn keeps "tree", so the failure
    // must travel up to the result.
    EXPECT_FALSE(DeleteFolderTree((folder / "tree").c_str()));
    EXPECT_TRUE(fs::exists(folder.Path() / "tree" / "sub" / "odd\\name"));
    EXPECT_TRUE(fs::exists(folder.Path() / "tree"));

    if (geteuid() != 0)
    {
        TempFolder locked;
        fs::create_directories(locked.Path() / "tree" / "sub");
        // Removing an entry needs write permission on the folder that holds it, so "sub" stays
        // although it is empty and its own bits are untouched.
        fs::permissions(locked.Path() / "tree", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(DeleteFolderTree((locked / "tree").c_str()));
        EXPECT_TRUE(fs::exists(locked.Path() / "tree" / "sub"));
        // Gives the write bit back, without which the temporary tree could not be removed
        // afterwards.
        fs::permissions(locked.Path() / "tree", fs::perms::owner_all);
    }
}
} // namespace
