/*
 * Runs the console against a real temporary folder: command output redirected to files, config
 * files executed, and settings saved and read back. The fixture mounts a VFS over the folder,
 * publishes it through g_Root and prepares a Console whose window records what is printed. Tests
 * feed in lines and compare the bytes on disk, the recorded window lines and the callback log.
 * That log and the profile path are shared globals, so SetUp clears both before each test.
 */
#include "core/Console.h"

#include "core/VFS.h"
#include "game/Root.h"

#include "core/ConsoleRecorder.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Stands in for the GUI's conversion: colour tags go, tab marks become blanks.
String StripMarkup(const String& text)
{
    std::string plain(text.c_str());
    // The search restarts from the front after each erase, because the erase shifts the text.
    // "</color:1 1 .1/>x" becomes "x".
    for (size_t open = plain.find("</"); open != std::string::npos; open = plain.find("</"))
    {
        const size_t close = plain.find("/>", open + 2);
        // An opening mark without a closing one stays in the text. Without this break the loop
        // would go on with an invalid end position.
        if (close == std::string::npos)
            break;
        plain.erase(open, close + 2 - open);
    }
    for (size_t tab = plain.find("@tab@"); tab != std::string::npos; tab = plain.find("@tab@"))
        plain.replace(tab, 5, " ");
    return String(plain.c_str());
}

int NumCommand(Console&, IndexedList<ConsoleArg>& args)
{
    // Item 0 is read without a check: the command is registered with one required argument, and
    // the console rejects a wrong count before calling it.
    CallbackLog().push_back("num(" + std::string(args.GetItem(0)->ToString().c_str()) + ")");
    return 1;
}

// The profile source is a plain function without parameters, so the path it returns has to live in
// a global that tests can set.
std::string g_profileConfig;

String ProfileConfig()
{
    return String(g_profileConfig.c_str());
}

// A program folder of its own, reached through a root that holds only the file system.
class ConsoleFiles : public ::testing::Test
{
protected:
    // The order matters: the VFS is mounted over the folder, the root is given the VFS, and g_Root
    // is set before the console is created and can run anything that needs files. If Init fails,
    // the assertion leaves SetUp early and the test body is skipped.
    void SetUp() override
    {
        CallbackLog().clear();
        g_profileConfig.clear();
        m_vfs = std::make_unique<VFS>(folder.Path().string().c_str());
        ASSERT_TRUE(m_vfs->Init(nullptr));
        m_vfs->Mount("DATA", "DAT");
        m_root = std::make_unique<Root>();
        m_root->SetVFS(m_vfs.get());
        g_Root = m_root.get();
        console = std::make_unique<Console>();
        Prepare(*console);
    }

    // Undoes SetUp in reverse. The console goes first, g_Root is cleared before the root it points
    // to is destroyed, and the VFS goes last because the root was handed a raw pointer to it.
    // After an early exit from SetUp some pointers are still empty, and resetting those does
    // nothing.
    void TearDown() override
    {
        console.reset();
        g_Root = nullptr;
        m_root.reset();
        m_vfs.reset();
    }

    // Also called by tests that create a second Console to play the next program run, so both runs
    // have the same built-ins and the same "num" command. Both consoles print into the one
    // recorder, so their lines are not kept apart.
    void Prepare(Console& target)
    {
        target.RegisterBuiltins();
        target.SetWindow(&window);
        target.SetMarkupStripper(StripMarkup);
        target.RegisterCommand("num", NumCommand, ConsoleArgList().Add(kConsoleInt, "n", 1));
    }

    // With both flags 0 the line is treated as typed by hand, which is what puts it into the
    // history.
    int Run(const char* line) { return console->Execute(String(line), 0, 0); }

    // Members are destroyed in reverse order of declaration, so the folder outlives the objects
    // that work inside it, and the window outlives the console that points to it.
    TempFolder folder;
    ConsoleRecorder window;
    std::unique_ptr<Console> console;

private:
    std::unique_ptr<VFS> m_vfs;
    std::unique_ptr<Root> m_root;
};

// One redirected line with the exact bytes expected in the file and the lines still expected in
// the window. ">>" writes to both places, while ">>>" writes to the file alone, so those rows
// expect an empty window.
struct SwitchCase
{
    const char* line;
    const char* file;
    std::string expectedFile;
    Lines expectedWindow;
};

TEST_F(ConsoleFiles, OutputSwitchesWriteANewPlainTextFile)
{
    // The file gets the stripped text of each window line plus "\r\n". Echo first prints a line
    // holding only a colour tag, which strips to nothing, hence the leading "\r\n" in its rows.
    // The switch and the file name do not count as arguments: "num 1 2 >> out.txt" reports 2
    // passed. What follows the file name, such as "; echo y", is not run.
    const SwitchCase cases[] = {
        {"echo x >> out.txt", "out.txt", "\r\nx\r\n", {"</color:1 1 .1/>", "x"}},
        {"echo x >>> out.txt", "out.txt", "\r\nx\r\n", {}},
        {"echo x >> out.txt ; echo y", "out.txt", "\r\nx\r\n", {"</color:1 1 .1/>", "x"}},
        {"echo x >> out.txt; echo y", "out.txt", "\r\nx\r\n", {"</color:1 1 .1/>", "x"}},
        {"echo \">>\" >> \"dump list.LOG\"", "dump list.LOG", "\r\n>>\r\n", {"</color:1 1 .1/>", ">>"}},
        {"cmdlist zz >>> out.txt", "out.txt", "Command list:\r\n0 command(s)||\r\n", {}},
        {"num 1 2 >> out.txt",
         "out.txt",
         " 'num': illegal number of arguments: required 1, but passed 2\r\nusage:\r\n num <INT 'n'>\r\n",
         {"@tab@</color:1 1 .1/>'num'</color:1 .2 .2/>: illegal number of arguments: required "
          "</color:1 1 .1/>1</color:1 .2 .2/>, but passed </color:1 1 .1/>2</color:1 .2 .2/>",
          "</color:1 1 .1/>usage:", "@tab@num <INT 'n'>"}},
    };
    for (const SwitchCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The file exists beforehand, so the exact comparison below would fail if the console
        // appended to it or left the old text in place.
        folder.WriteFile(c.file, "old text that must go\r\n");
        Run(c.line);
        EXPECT_EQ(folder.ReadFile(c.file), c.expectedFile);
        EXPECT_EQ(window.TakeLines(), c.expectedWindow);
    }
}

TEST_F(ConsoleFiles, OutputFileMustBeAPlainTextOrLogName)
{
    // The running log is a ".txt" file too; the file system finds it under any letter case.
    const char* refused[] = {"main.ini",     "default.cfg", "x",          "../out.txt", "sub/out.txt",
                             "sub\\out.txt", "c:out.txt",   "a..b.txt",   ".txt",       "out.txt.sav",
                             "LOGfile.txt",  "logfile.TXT", "LOGFILE.txt"};
    // Both files are given known contents first, so that a name refused only after its file was
    // opened for writing would show up in the final comparison.
    folder.WriteFile("main.ini", "[GAME]\r\n");
    folder.WriteFile("LOGfile.txt", "log so far\r\n");
    for (const char* name : refused)
    {
        SCOPED_TRACE(name);
        // "num 5" would succeed on its own. The result 0 and the empty callback log therefore show
        // that a refused file name also keeps the command from running.
        const std::string line = std::string("num 5 >>> ") + name;
        EXPECT_EQ(Run(line.c_str()), 0);
        EXPECT_EQ(window.TakeLines(),
                  Lines{"@tab@</color:1 .2 .2/>output file refused: </color:1 1 .1/>'" + std::string(name) +
                        "'</color:1 .2 .2/>; only a plain </color:1 1 .1/>.txt</color:1 .2 "
                        ".2/> or </color:1 1 .1/>.log</color:1 .2 .2/> file name is allowed"});
        EXPECT_TRUE(console->GetOutputFileName().IsEmpty());
    }
    EXPECT_TRUE(CallbackLog().empty());
    EXPECT_EQ(folder.ReadFile("main.ini"), "[GAME]\r\n");
    EXPECT_EQ(folder.ReadFile("LOGfile.txt"), "log so far\r\n");
}

TEST_F(ConsoleFiles, ExecRunsEveryLineAndReportsErrors)
{
    // "num abc" prints four lines: the failed conversion, the count error with 0 passed because
    // the bad word is not counted, and two usage lines. The next file line runs regardless, and
    // the blank line prints nothing. In the last line the quoted semicolon does not split the
    // chain.
    folder.WriteFile("errors.cfg", "num abc\r\necho after\r\n\r\nnosuchname 5\r\nnum 3; echo \"x;y\"\r\n");
    // The result is that of "exec" itself, so it is 1 although lines inside the file failed.
    EXPECT_EQ(Run("exec errors.cfg"), 1);
    EXPECT_EQ(
        window.TakeLines(),
        (Lines{"@tab@cmd </color:1 1 .1/>'num' arg </color:1 1 .1/>#1</color:1 .2 .2/>; cannot convert from "
               "</color:1 1 .1/>'abc'</color:1 .2 .2/> to type </color:1 1 .1/><INT></color:1 .2 .2/>",
               "@tab@</color:1 1 .1/>'num'</color:1 .2 .2/>: illegal number of arguments: required "
               "</color:1 1 .1/>1</color:1 .2 .2/>, but passed </color:1 1 .1/>0</color:1 .2 .2/>",
               "</color:1 1 .1/>usage:", "@tab@num <INT 'n'>", "</color:1 1 .1/>", "after",
               "@tab@</color:1 .2 .2/>command not found: </color:1 1 .1/>'nosuchname'", "</color:1 1 .1/>",
               "x;y"}));
    EXPECT_EQ(CallbackLog(), Lines{"num(3)"});
    // A file run by hand goes into the history and stores nothing for unknown names.
    EXPECT_EQ(console->GetVariableCount(), 0);
    // The newest entry is the last part of the file's last chain, not the typed "exec" line. The
    // blank after the semicolon is kept.
    EXPECT_EQ(console->GetHistory().Older(), " echo \"x;y\" ");

    EXPECT_EQ(Run("exec missing.cfg"), 0);
    EXPECT_EQ(window.TakeLines(),
              Lines{"@tab@</color:1 .2 .2/>file not found: </color:1 1 .1/>'missing.cfg'"});
    EXPECT_FALSE(console->ExecFile("missing.cfg", 0));
}

TEST_F(ConsoleFiles, FilesThatRunThemselvesStop)
{
    folder.WriteFile("loop.cfg", "num 1\r\nexec LOOP.cfg\r\n");
    EXPECT_EQ(Run("exec loop.cfg"), 1);
    // Each nesting level logs one "num(1)" before it reaches its own "exec", so the size of the
    // log equals the number of levels that ran. The next "exec" is refused, and the message shows
    // the name as the file spells it.
    EXPECT_EQ(CallbackLog().size(), size_t(Console::kMaxExecDepth));
    EXPECT_EQ(window.TakeLines(),
              Lines{"@tab@</color:1 .2 .2/>exec nested too deeply: </color:1 1 .1/>'LOOP.cfg'"});
    // The nesting count is back at zero: the file runs again as deep as before.
    CallbackLog().clear();
    EXPECT_TRUE(console->ExecFile("loop.cfg", 0));
    EXPECT_EQ(CallbackLog().size(), size_t(Console::kMaxExecDepth));
}

// Registration order is the order of the saved lines. The last argument decides whether a variable
// may also go into the profile file: texture_detail passes 0 and is saved in the main file alone.
// Two names are exceptions despite their 1: g_cheats is saved in neither file, and
// __localization_folder is left out of the profile.
void RegisterSettings(Console& target)
{
    target.RegisterVariable("texture_detail", RecordValues, ConsoleArgList().Add(kConsoleInt, "level", 1), 0);
    target.RegisterVariable("Gamma", RecordValues, ConsoleArgList().Add(kConsoleFloat, "value", 1), 1);
    target.RegisterVariable("g_cheats", RecordValues, ConsoleArgList().Add(kConsoleBool, "on", 1), 1);
    target.RegisterVariable(
        "window", RecordValues,
        ConsoleArgList().Add(kConsoleInt, "w", 1).Add(kConsoleInt, "h", 1).Add(kConsoleBool, "full", 0), 1);
    target.RegisterVariable("__localization_folder", RecordValues,
                            ConsoleArgList().Add(kConsoleString, "folder", 1), 1);
    target.RegisterVariable("player_name", RecordValues, ConsoleArgList().Add(kConsoleString, "name", 1), 1);
}

// Compared byte for byte with what SaveConfig writes, so a change to the wording or line ends
// there has to be repeated here.
const std::string kHeader = ";************************************************************\r\n"
                            ";\r\n"
                            "; machine-generated config file\r\n"
                            ";\r\n"
                            "; modify it as you own risk\r\n"
                            ";\r\n"
                            ";************************************************************\r\n";

TEST_F(ConsoleFiles, SaveConfigWritesTheMainAndTheProfileFile)
{
    // Nothing called future_option is registered, so its words are kept and written back, ahead of
    // the variables registered later. The comment line is not carried over.
    folder.WriteFile("default.cfg", "; older settings\r\nfuture_option \"7\" \"x\"\r\n");
    ASSERT_TRUE(console->ExecFile("default.cfg", 0));
    RegisterSettings(*console);
    Run("texture_detail 2");
    // Variable names match under any letter case and are saved in lower case, so "Gamma" is
    // written as "gamma". Floats are saved with four decimals.
    Run("gamma 1.5");
    Run("g_cheats 1");
    Run("window 800 600 t");
    // A backslash is no escape character here: the quote after it still closes the value, and it
    // is saved as a single backslash.
    Run("__localization_folder \"English\\\"");
    Run("player_name \"50% 'quoted'\"");
    // A record made by a program query, never given values, is not written.
    console->GetOrCreateVariable("unused");

    std::filesystem::create_directories(folder.Path() / "Profiles" / "pilot");
    g_profileConfig = "Profiles\\pilot\\pilot.cfg";
    console->SetProfileConfigSource(ProfileConfig);
    ASSERT_TRUE(console->SaveConfig("default.cfg"));

    EXPECT_EQ(folder.ReadFile("default.cfg"), kHeader + "future_option \"7\" \"x\"\r\n"
                                                        "texture_detail \"2\"\r\n"
                                                        "gamma \"1.5000\"\r\n"
                                                        "window \"800\" \"600\" \"TRUE\"\r\n"
                                                        "__localization_folder \"English\\\"\r\n"
                                                        "player_name \"50% 'quoted'\"\r\n");
    EXPECT_EQ(folder.ReadFile("Profiles/pilot/pilot.cfg"), kHeader + "future_option \"7\" \"x\"\r\n"
                                                                     "gamma \"1.5000\"\r\n"
                                                                     "window \"800\" \"600\" \"TRUE\"\r\n"
                                                                     "player_name \"50% 'quoted'\"\r\n");

    // Without a writable profile file the main file is still written.
    g_profileConfig = "Profiles\\nobody\\missing\\x.cfg";
    EXPECT_TRUE(console->SaveConfig("second.cfg"));
    EXPECT_EQ(folder.ReadFile("second.cfg"), folder.ReadFile("default.cfg"));
}

TEST_F(ConsoleFiles, SavedConfigReadsBackToTheSameValues)
{
    RegisterSettings(*console);
    Run("texture_detail -3");
    Run("gamma 0.125");
    Run("window 1024 768 false");
    Run("player_name \"Ann; B\"");
    // A double quote cannot be read back inside a value, so it is written as a single one.
    ConsoleArg quoted{ConsoleArgSpec()};
    // The value is set directly on the argument, because a typed line has no way to carry a double
    // quote inside a quoted word.
    quoted.SetString("say \"hi\"");
    IndexedList<ConsoleArg> source;
    source.Append(&quoted);
    // A ".cfg" line may name a variable in quotes with what ends a bare word (";" alone, a blank);
    // written back bare, such a name would read as a comment or as another name.
    const char* const names[] = {"quote_test", ";", "two words", "tab\tname"};
    for (const char* name : names)
    {
        ConsoleVariable* record = console->GetOrCreateVariable(name);
        record->SetValues(source, 0);
        // Only records marked as having values are written, so without the mark these names would
        // be missing from the file.
        record->SetHasValues(1);
    }
    ASSERT_TRUE(console->SaveConfig("default.cfg"));

    // The next run executes the file before the variables register.
    Console next;
    Prepare(next);
    ASSERT_TRUE(next.ExecFile("default.cfg", 0));
    // The log still holds the calls made by the first console's settings. Clearing it leaves just
    // those that registration is about to cause.
    CallbackLog().clear();
    RegisterSettings(next);
    // Registering a variable calls its callback with the values waiting from the file, in the
    // order of RegisterSettings. The two empty entries are g_cheats and __localization_folder,
    // which were never set.
    EXPECT_EQ(CallbackLog(), (Lines{"-3", "0.1250", "", "1024,768,FALSE", "", "Ann; B"}));
    for (const char* name : names)
    {
        const IndexedList<ConsoleArg>& read = next.GetOrCreateVariable(name)->GetValues();
        ASSERT_EQ(read.GetCount(), 1) << name;
        EXPECT_EQ(read.GetItem(0)->ToString(), "say 'hi'") << name;
    }

    IndexedList<ConsoleArg> values;
    ASSERT_TRUE(next.GetVariableValues("window", values));
    EXPECT_EQ(values.GetItem(0)->GetInt(), 1024);
    EXPECT_EQ(values.GetItem(1)->GetInt(), 768);
    EXPECT_FALSE(values.GetItem(2)->GetBool());
    values.Clear();
    ASSERT_TRUE(next.GetVariableValues("gamma", values));
    EXPECT_FLOAT_EQ(values.GetItem(0)->GetFloat(), 0.125f);
    // Saving what was just read must give the same bytes; otherwise the file would drift a little
    // with each program run.
    ASSERT_TRUE(next.SaveConfig("again.cfg"));
    EXPECT_EQ(folder.ReadFile("again.cfg"), folder.ReadFile("default.cfg"));
}

// Values that make a ".cfg" line longer than the console's line limit are never written cut.
TEST_F(ConsoleFiles, LongValuesAreNeverWrittenCut)
{
    console->RegisterVariable("sv", RecordValues, ConsoleArgList().Add(kConsoleString, "text", 1), 1);
    // The name, the blank and two quotes take 5 characters, so with a limit of 1023 the longest
    // text is 1018 characters and the saved line fills the limit exactly.
    const std::string fits(kConsoleLineLimit - std::string("sv \"\"").size(), 'a');
    Run(("sv \"" + fits + "\"").c_str());
    // Drops the output of the accepted line, so that shown[0] below is the refusal.
    window.TakeLines();
    // One character more would be cut: the value is refused and the old one stays.
    Run(("sv \"" + fits + "b\"").c_str());
    const Lines shown = window.TakeLines();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "@tab@</color:1 .2 .2/>value too long: </color:1 1 .1/>'sv'</color:1 .2 .2/>; a line "
                        "holds at most </color:1 1 .1/>1023</color:1 .2 .2/> characters");
    IndexedList<ConsoleArg> kept;
    ASSERT_TRUE(console->GetVariableValues("sv", kept));
    EXPECT_EQ(kept.GetItem(0)->ToString().c_str(), fits);

    // Quoting makes the line of many short pending values longer than the line they came
    // from; that line is written back as it came. A line too long to write back is refused,
    // and so is one that would leave values of the earlier line behind its own.
    std::string manyValues = "many";
    // Ends at exactly 900 characters, which is "many" and 448 values. With quotes each value takes
    // 4 characters instead of 2, giving 4 + 448 * 4 = 1796, well over the limit.
    while (manyValues.size() < 900)
        manyValues += " v";
    const std::string tooLong = "toolong " + std::string(kConsoleLineLimit, 'x');
    // The second "many" line has one value against the 448 already stored, so it is the one
    // refused for leaving earlier values behind.
    folder.WriteFile("old.cfg", manyValues + "\r\n" + tooLong + "\r\nmany x\r\n");
    ASSERT_TRUE(console->ExecFile("old.cfg", 0));
    EXPECT_EQ(console->GetOrCreateVariable("toolong")->GetHasValues(), 0);
    ASSERT_TRUE(console->SaveConfig("default.cfg"));
    EXPECT_EQ(folder.ReadFile("default.cfg"), kHeader + "sv \"" + fits + "\"\r\n" + manyValues + "\r\n");

    // The next start reads what was written.
    Console next;
    Prepare(next);
    ASSERT_TRUE(next.ExecFile("default.cfg", 0));
    next.RegisterVariable("sv", RecordValues, ConsoleArgList().Add(kConsoleString, "text", 1), 1);
    IndexedList<ConsoleArg> values;
    ASSERT_TRUE(next.GetVariableValues("sv", values));
    EXPECT_EQ(values.GetItem(0)->ToString().c_str(), fits);
    // Comparing the two consoles with each other shows that no value was lost on the way through
    // the file, without fixing how many a line may hold.
    EXPECT_EQ(next.GetOrCreateVariable("many")->GetValues().GetCount(),
              console->GetOrCreateVariable("many")->GetValues().GetCount());
}
} // namespace
