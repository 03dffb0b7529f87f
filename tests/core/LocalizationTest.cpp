/*
 * Checks how LocalizationManager finds, parses and serves language texts, using real files in a
 * temporary folder. A test writes its files, mounts the folder, which also creates g_Root and
 * opens the log, and then loads through Init, ReadLOCFiles or LoadLOCFile. Results are read back
 * as strings, as log text and as captured message boxes. A second fixture adds a console to the
 * root and checks that the folder setting follows what the manager really uses. The root, the log
 * and the captured messages are global, so SetUp and TearDown must put them back for the next
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "core/TempFolder.h"
#include "core/VFS.h"
#include "game/Root.h"

namespace fs = std::filesystem;

namespace
{
struct ShownMessage
{
    std::string caption;
    std::string text;
};

// Global because the sink is a free function without a context argument. SetUp clears it, so that
// a test sees its own messages only.
std::vector<ShownMessage> g_shown;

void CaptureMessage(const char* caption, const char* text)
{
    g_shown.push_back({caption, text});
}

// The keys mix upper and lower case and the spacing around the equals sign varies, yet they land
// in fixed slots: Apply in 0, Exit in 2, Error in 3. Slots without an entry stay empty.
const char kSystemFile[] = "LOCALE_FILE\r\nFILETYPE SYSTEM\r\n"
                           "MBT_APPLY = Apply\r\nmbt_exit = Exit\r\nMBT_ERROR=Error\r\nOTHER = ignored\r\n";
// Only the first equals sign separates key from text, and a semicolon ends the text, so "#A" holds
// "x = y".
const char kStandardFile[] = "LOCALE_FILE\r\nFILETYPE STANDART\r\n; a comment line\r\n"
                             "#UI_Autosave = Autosave\r\n#A = x = y ; note\r\n"
                             "#SYS_FatalError = Fatal error\r\n";

// A program folder with a language tree, mounted as the program's file system,
// with the log written into it and the message boxes captured.
class LocalizationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_shown.clear();
        LocalizationManager::SetFatalMessageSink(CaptureMessage);
    }

    void TearDown() override
    {
        // The order matters: the log is closed while the root and the file system still exist,
        // then the root goes, as it holds a plain pointer to the file system, and the file system
        // goes last.
        LogClose();
        LocalizationManager::SetFatalMessageSink(nullptr);
        // A test may end before Mount has created the root.
        if (g_Root != nullptr)
        {
            delete g_Root;
            g_Root = nullptr;
        }
        m_vfs.reset();
    }

    void Put(const std::string& relative, const std::string& content) const
    {
        fs::create_directories((m_folder.Path() / relative).parent_path());
        m_folder.WriteFile(relative, content);
    }

    void PutLanguage(const std::string& relative, const std::string& content) const
    {
        Put("DATA/LocData/English/" + relative, content);
    }

    // The ASSERT macros need a void function and return from this helper only. The root gets the
    // file system before the log is opened.
    void Mount()
    {
        m_vfs = std::make_unique<VFS>(m_folder.Path().c_str());
        ASSERT_TRUE(m_vfs->Init(nullptr));
        ASSERT_TRUE(m_vfs->Mount("DATA", "DAT"));
        g_Root = new Root;
        g_Root->SetVFS(m_vfs.get());
        LogOpen("LOGfile.txt");
    }

    // Reads the file while the log is still open, so the tests rely on an entry being on disk once
    // it has been written.
    std::string LogText() const { return m_folder.ReadFile("LOGfile.txt"); }

    // Declared first and so destroyed last, after the file system that works inside it.
    TempFolder m_folder;
    std::unique_ptr<VFS> m_vfs;
    // A test that hands the manager to the root keeps reaching it through m_loc.
    std::unique_ptr<LocalizationManager> m_ownedLoc = std::make_unique<LocalizationManager>();
    // Bound to the object and not to the pointer, so it survives a move of m_ownedLoc. It is valid
    // only as long as the current owner keeps the manager alive.
    LocalizationManager& m_loc = *m_ownedLoc;
};

TEST_F(LocalizationTest, InitLoadsTheLanguageFolder)
{
    PutLanguage("system.loc", kSystemFile);
    PutLanguage("ui.loc", kStandardFile);
    Mount();
    ASSERT_TRUE(m_loc.Init());
    EXPECT_STREQ(m_loc.GetLanguageFolder().c_str(), "English\\");

    // Text without a leading '#' comes back unchanged. Keys match in either case, and an unknown
    // one gives a visible message with the key in upper case, not an empty string.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Hello", "Hello"},
        {"", ""},
        {"#ui_autosave", "Autosave"},
        {"#a", "x = y"},
        {"#NoSuchKey", "Not found string: #NOSUCHKEY"},
        {"#", "Not found string: #"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(m_loc.GetString(c.text).c_str(), c.expected) << c.text;

    EXPECT_STREQ(m_loc.GetSystemString(0).c_str(), "Apply");
    EXPECT_STREQ(m_loc.GetSystemString(1).c_str(), "");
    EXPECT_STREQ(m_loc.GetSystemString(2).c_str(), "Exit");
    EXPECT_STREQ(m_loc.GetSystemString(3).c_str(), "Error");
    EXPECT_STREQ(m_loc.GetSystemString(5).c_str(), "");
    EXPECT_TRUE(g_shown.empty());
}

struct FileCase
{
    const char* name;
    const char* content;
    bool loads;
    const char* logged; // a part of the log, or null for no error entry
    bool shown;         // a message box with the logged text
};

// The first line that is neither blank nor a comment must be the id, and the next must name the
// type; both are case-sensitive, so "standart" is refused. A wrong id and a broken entry also show
// a message box, while a missing or unknown type is only logged. The last case has printf
// conversions in the broken line, which must come out exactly as written.
const FileCase kFileCases[] = {
    {"trailing blanks after the id", "LOCALE_FILE   \nFILETYPE STANDART\n#K=v\n", true, nullptr, false},
    {"comment lines first", "; header\n\n  LOCALE_FILE\nFILETYPE DYNAMIC\n#K=v\n", true, nullptr, false},
    {"id in lower case", "locale_file\nFILETYPE STANDART\n", false,
     "LocalizationManager::LoadLOCFile(DATA/LocData/English/t.loc) - invalid file format ID (locale_file)\n",
     true},
    {"empty file", "", false, nullptr, false},
    {"only comments", "; nothing\r\n\t\r\n", false, nullptr, false},
    {"no file type", "LOCALE_FILE\n", false,
     "LocalizationManager::LoadLOCFile: Can't read string from file DATA/LocData/English/t.loc\n", false},
    {"file type without a word", "LOCALE_FILE\nFILETYPE\n", false,
     "LocalizationManager::LoadLOCFile: Invalid type in Localization File DATA/LocData/English/t.loc\n",
     false},
    {"unknown file type", "LOCALE_FILE\nFILETYPE standart\n", false,
     "LocalizationManager::LoadLOCFile(DATA/LocData/English/t.loc) : is unknown file type standart\n", false},
    {"standard entry without equals", "LOCALE_FILE\nFILETYPE STANDART\n#K=v\nbroken\n", false,
     "LocalizationManager::LoadStandartLOCFile(DATA/LocData/English/t.loc): syntax error: 'broken'\n", true},
    {"dynamic entry without equals", "LOCALE_FILE\nFILETYPE DYNAMIC\nbroken\n", false,
     "LocalizationManager::LoadDynamicLOCFile(DATA/LocData/English/t.loc): syntax error: 'broken'\n", true},
    {"system entry without equals", "LOCALE_FILE\nFILETYPE SYSTEM\nbroken\n", false,
     "LocalizationManager::LoadSystemLOCFile(DATA/LocData/English/t.loc): syntax error: 'broken'\n", true},
    {"percent signs in a broken line", "LOCALE_FILE\nFILETYPE STANDART\n100%s %n%s done\n", false,
     "LocalizationManager::LoadStandartLOCFile(DATA/LocData/English/t.loc): syntax error: '100%s %n%s "
     "done'\n",
     true},
};

TEST_F(LocalizationTest, LoadingOneFile)
{
    Mount();
    for (const FileCase& c : kFileCases)
    {
        SCOPED_TRACE(c.name);
        g_shown.clear();
        PutLanguage("t.loc", c.content);
        // Empties the tables between cases. The first two files define the same key in different
        // tables, which would otherwise count as a duplicate.
        m_loc.Release();
        EXPECT_EQ(m_loc.LoadLOCFile("DATA/LocData/English/t.loc"), c.loads);
        if (c.loads)
        {
            // The file spells the key "#K"; the lookup ignores case.
            EXPECT_STREQ(m_loc.GetString("#k").c_str(), "v");
        }
        if (c.logged != nullptr)
        {
            // The log grows over the whole loop, so it is searched, not compared. A new case needs
            // a message that no earlier case has logged, or the search could find the old entry.
            EXPECT_NE(LogText().find(std::string("(ERROR) ") + c.logged), std::string::npos) << LogText();
        }
        // Fatal on purpose: the lines below read g_shown[0], which must exist.
        ASSERT_EQ(g_shown.size(), c.shown ? 1u : 0u);
        if (c.shown)
        {
            EXPECT_EQ(g_shown[0].text, c.logged);
            // Before its key is loaded the caption is the missing-key text.
            EXPECT_EQ(g_shown[0].caption, "Not found string: #SYS_FATALERROR");
        }
    }
    EXPECT_FALSE(m_loc.LoadLOCFile("DATA/LocData/English/missing.loc"));
}

TEST_F(LocalizationTest, KeyDefinedInBothTablesFailsTheSecondLoad)
{
    PutLanguage("ui.loc", kStandardFile);
    PutLanguage("Levels/m1/level.loc",
                "LOCALE_FILE\nFILETYPE DYNAMIC\n#L1 = first\n#a = again\n#L2 = second\n");
    Mount();
    // Loaded first to put "#A" in the standard table and to supply the caption that the error box
    // uses.
    ASSERT_TRUE(m_loc.LoadLOCFile("DATA/LocData/English/ui.loc"));
    EXPECT_FALSE(m_loc.LoadLOCFile("DATA/LocData/English/Levels/m1/level.loc"));
    const std::string expected =
        "LocalizationManager::LoadDynamicLOCFile(DATA/LocData/English/Levels/m1/level.loc): "
        "duplicate key found: '#A'\n";
    EXPECT_NE(LogText().find(expected), std::string::npos) << LogText();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].caption, "Fatal error");
    EXPECT_EQ(g_shown[0].text, expected);
    // What was read before the error stays; the standard text is untouched.
    EXPECT_STREQ(m_loc.GetString("#L1").c_str(), "first");
    // Reading stopped at the clash on the line before, so this entry was never reached.
    EXPECT_STREQ(m_loc.GetString("#L2").c_str(), "Not found string: #L2");
    EXPECT_STREQ(m_loc.GetString("#A").c_str(), "x = y");
}

TEST_F(LocalizationTest, LevelTextsComeAndGo)
{
    PutLanguage("ui.loc", kStandardFile);
    PutLanguage("Levels/m1/level.loc", "LOCALE_FILE\nFILETYPE DYNAMIC\n#M_m1_name = First light\n");
    Mount();
    ASSERT_TRUE(m_loc.Init());
    // The path is relative to the language folder and works with or without the final backslash;
    // the second load below uses the other form.
    ASSERT_TRUE(m_loc.ReadLOCFiles("Levels\\m1"));
    EXPECT_STREQ(m_loc.GetString("#m_m1_name").c_str(), "First light");
    // Drops the texts of DYNAMIC files only; the standard ones stay, as "#UI_Autosave" shows.
    m_loc.ClearDynamic();
    EXPECT_STREQ(m_loc.GetString("#m_m1_name").c_str(), "Not found string: #M_M1_NAME");
    EXPECT_STREQ(m_loc.GetString("#UI_Autosave").c_str(), "Autosave");
    // Cleared texts can be loaded again without a duplicate.
    EXPECT_TRUE(m_loc.ReadLOCFiles("Levels\\m1\\"));

    // A folder without language files is a failure that is logged but shows no message box.
    EXPECT_FALSE(m_loc.ReadLOCFiles("Levels\\none"));
    EXPECT_NE(LogText().find("(ERROR) LocalizationManager::ReadLOCFiles: cant get *.loc files in path "
                             "DATA\\LocData\\English\\Levels\\none\\\n"),
              std::string::npos)
        << LogText();
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(LocalizationTest, BrokenFileEndsStartUpWithItsMessage)
{
    PutLanguage("a.loc", kStandardFile);
    PutLanguage("b.loc", "LOCALE_FILE\nFILETYPE STANDART\n#B = %s%s%n\nno equals %d\n");
    Mount();
    EXPECT_FALSE(m_loc.Init());
    // One box comes from the parser, naming the broken line, and a second from ReadLOCFiles,
    // naming the file it gave up on.
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[0].text, "LocalizationManager::LoadStandartLOCFile(DATA/LocData/English/b.loc): syntax "
                               "error: 'no equals %d'\n");
    // This text comes from a.loc, so that file must have been read before b.loc ended the loading.
    EXPECT_EQ(g_shown[1].caption, "Fatal error");
    EXPECT_EQ(g_shown[1].text,
              "LocalizationManager::ReadLOCFiles('DATA\\LocData\\English\\'): cannot load LOC "
              "file 'DATA/LocData/English/b.loc'\n");
    // A text may hold printf conversions: it is data, never a format.
    EXPECT_STREQ(m_loc.GetString("#B").c_str(), "%s%s%n");
}

TEST_F(LocalizationTest, LanguageFolderIsOnePlainNameThatExists)
{
    Put("DATA/LocData/Russian/x.loc", "");
    Put("DATA/LocData/English/x.loc", "");
    // Gives the parent folder a language file as well, so ".." has to be refused for its form and
    // not because nothing is found there.
    Put("DATA/x.loc", "");
    Mount();
    // One final backslash is accepted and a missing one is added. Separators elsewhere, a doubled
    // backslash and parent steps are refused, even where the path leads to an existing folder, as
    // "..\\LocData\\Russian" does. A refused or unknown name falls back to English.
    const struct
    {
        const char* requested;
        const char* chosen;
    } cases[] = {
        {"Russian", "Russian\\"},     {"Russian\\", "Russian\\"},  {"russian", "russian\\"},
        {"Klingon", "English\\"},     {"", "English\\"},           {"..", "English\\"},
        {"..\\", "English\\"},        {"Russian/..", "English\\"}, {"..\\LocData\\Russian", "English\\"},
        {"Russian\\\\", "English\\"}, {"/Russian", "English\\"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(m_loc.SetLanguageFolder(c.requested).c_str(), c.chosen) << c.requested;
        EXPECT_STREQ(m_loc.GetLanguageFolder().c_str(), c.chosen) << c.requested;
    }
}

TEST_F(LocalizationTest, Paths)
{
    Put("DATA/LocData/Russian/x.loc", "");
    Mount();
    // The folder must exist by now, or the paths below would be the English ones.
    m_loc.SetLanguageFolder("Russian");
    EXPECT_STREQ(m_loc.GetLanguagePath().c_str(), "DATA\\LocData\\Russian\\");
    EXPECT_STREQ(m_loc.GetVoicePath().c_str(), "DATA\\LocData\\Russian\\Voice\\");
    // No source for the level name has been set yet, so there is no level path.
    EXPECT_STREQ(m_loc.GetLevelPath().c_str(), "");

    const struct
    {
        // A plain function pointer; the lambdas below convert to it because they capture nothing.
        String (*source)();
        const char* expected;
    } cases[] = {
        {[] { return String(); }, ""},
        {[] { return String("m1"); }, "DATA\\LocData\\Russian\\Levels\\m1\\"},
        {[] { return String("m1\\"); }, "DATA\\LocData\\Russian\\Levels\\m1\\"},
    };
    for (const auto& c : cases)
    {
        m_loc.SetLevelNameSource(c.source);
        EXPECT_STREQ(m_loc.GetLevelPath().c_str(), c.expected);
    }
}

// The demo data tree must start: its language folder loads and holds the texts
// that start-up and its message boxes need.
TEST_F(LocalizationTest, DemoDataLoads)
{
    // The macro must be defined by the build. Mount is not used here, since it works on the
    // temporary folder and would also open a log file.
    const fs::path repository = fs::path(KESTRANE_SOURCE_DIR);
    m_vfs = std::make_unique<VFS>(repository.c_str());
    ASSERT_TRUE(m_vfs->Init(nullptr));
    ASSERT_TRUE(m_vfs->Mount("DATA", "DAT"));
    g_Root = new Root;
    g_Root->SetVFS(m_vfs.get());
    ASSERT_TRUE(m_loc.Init());
    // Each slot needs a text here, unlike in kSystemFile, which leaves gaps.
    for (int i = 0; i < LocalizationManager::kSystemStringCount; ++i)
        EXPECT_FALSE(m_loc.GetSystemString(i).IsEmpty()) << i;
    EXPECT_STREQ(m_loc.GetString("#SYS_FatalError").c_str(), "Fatal error");
}
// The language folder as the console setting "__localization_folder", with the
// manager and a console in the root.
class LocalizationSetting : public LocalizationTest
{
protected:
    // The root exists only after Mount, and the language files are written before it. The manager
    // is handed over but not initialised, so a test can still store a setting first.
    void SetUp() override
    {
        LocalizationTest::SetUp();
        PutLanguage("ui.loc", kStandardFile);
        Put("DATA/LocData/Russian/ui.loc",
            "LOCALE_FILE\nFILETYPE STANDART\n#UI_Autosave = Avtosokhranenie\n");
        Mount();
        g_Root->Set(std::move(m_ownedConsole));
        g_Root->Set(std::move(m_ownedLoc));
    }

    void TearDown() override
    {
        // Release takes the setting out of the console, so it runs while the root still holds both
        // objects. After the base TearDown has deleted the root, m_loc must not be used.
        m_loc.Release();
        LocalizationTest::TearDown();
    }

    std::string Stored()
    {
        IndexedList<ConsoleArg> values;
        if (!m_console.GetVariableValues("__localization_folder", values) || values.GetCount() == 0)
            return "<none>";
        return values.GetItem(0)->ToString().c_str();
    }

    std::unique_ptr<Console> m_ownedConsole = std::make_unique<Console>();
    // As with m_loc, this keeps reaching the console after the root has taken it over.
    Console& m_console = *m_ownedConsole;
};

TEST_F(LocalizationSetting, StoredValueChoosesTheFolderAtInit)
{
    // As "default.cfg" gives it before the manager registers the setting.
    m_console.Execute("__localization_folder \"Russian\"", 1, 1);
    // Init must pick up the value already stored instead of setting the default. It also writes
    // the name back in its final form, with the backslash.
    ASSERT_TRUE(m_loc.Init());
    EXPECT_STREQ(m_loc.GetLanguageFolder().c_str(), "Russian\\");
    EXPECT_EQ(Stored(), "Russian\\");
    EXPECT_STREQ(m_loc.GetString("#UI_Autosave").c_str(), "Avtosokhranenie");
}

TEST_F(LocalizationSetting, SettingStoresTheFolderUsed)
{
    ASSERT_TRUE(m_loc.Init());
    EXPECT_EQ(Stored(), "English\\");
    // The setting shows the folder in use, not the words typed. The order counts: Klingon follows
    // Russian, so the result shows a fall back to English and not to the previous choice.
    const struct
    {
        const char* line;
        const char* stored;
    } cases[] = {
        {"__localization_folder Russian", "Russian\\"},
        {"__localization_folder Klingon", "English\\"},
        {"__localization_folder \"..\\..\"", "English\\"},
    };
    for (const auto& c : cases)
    {
        m_console.Execute(c.line, 0, 1);
        EXPECT_EQ(Stored(), c.stored) << c.line;
        EXPECT_STREQ(m_loc.GetLanguageFolder().c_str(), c.stored) << c.line;
    }
    // Loaded texts stay until the next load.
    m_console.Execute("__localization_folder Russian", 0, 1);
    EXPECT_STREQ(m_loc.GetString("#UI_Autosave").c_str(), "Autosave");

    // Releasing the manager must also remove its setting, so that the console keeps no entry
    // leading to a released manager.
    m_loc.Release();
    EXPECT_FALSE(m_console.Contains("__localization_folder"));
}
} // namespace
