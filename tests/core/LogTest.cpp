/*
 * Checks the log by what it leaves on disk: a test opens it in a temporary folder, writes entries,
 * closes it and compares the text between the start line and the stop line. The log is one shared
 * state for the whole process, so it has to be closed before its file is read and before the next
 * test begins. Further tests cover the names of DirectX error codes and the message boxes that
 * report them. The last test reads the program's own sources and looks for log calls whose literal
 * text lacks a line end.
 */
#include "core/Log.h"
#include "core/DXErrors.h"
#include "core/LogCapture.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
class LogTest : public MountedFolderTest
{
protected:
    // Runs after a failed assertion too, so a log left open by one test does not swallow the
    // LogOpen of the next. Closing a log that Body() has already closed changes nothing.
    void TearDown() override { LogClose(); }

    // The log's text between the start line and the stop line.
    std::string Body()
    {
        // The stop line is written on closing, and LogEntries() answers "<no log>" without it.
        // Entries logged after this call are lost.
        LogClose();
        return LogEntries(m_folder);
    }
};

TEST_F(LogTest, EntriesCarryTheirPrefixesExactly)
{
    LogOpen("LOGfile.txt");
    LogError("x");
    LogWarn("x\n");
    LogInfo("\tx %d\n", 5);
    Log("x");
    // The percent sign sits in the argument, not in the format, so it must come out unchanged.
    Log("%s\n", "100% sure");
    LogDebug("debug %s\n", "entry");
    // No line end is added: "(ERROR) x" runs straight into "(WARN) x". Log and LogDebug put no
    // prefix before their text.
    EXPECT_EQ(Body(), "(ERROR) x(WARN) x\n(INFO) \tx 5\nx100% sure\ndebug entry\n");
}

// "hh:mm:ss, Weekday, Month dd, yyyy" and a line end: the time, then the long date.
bool IsTimeLine(const std::string& line)
{
    // length stays 0 unless the scan gets as far as %n, which is not counted among the 7 fields.
    int hour = -1, minute = -1, second = -1, day = 0, year = 0, length = 0;
    char weekday[16] = {};
    char month[16] = {};
    const int fields = std::sscanf(line.c_str(), "%2d:%2d:%2d, %15[A-Za-z], %15[A-Za-z] %2d, %4d%n", &hour,
                                   &minute, &second, weekday, month, &day, &year, &length);
    // "09:05:07, Monday, March 03, 2025" is 32 characters, so with its line end the size must be
    // 33; anything extra fails. A colon at index 2 demands an hour of two digits, since %2d alone
    // would accept "9:05:07". The field count is tested first, which makes the indexing after it
    // valid.
    return fields == 7 && line.size() == static_cast<size_t>(length) + 1 && line[2] == ':' &&
           line.back() == '\n' && std::string(weekday).ends_with("day") && day >= 1 && year >= 2000;
}

TEST_F(LogTest, StartAndStopLinesFrameTheRun)
{
    LogOpen("LOGfile.txt");
    Log("entry\n");
    LogClose();
    const std::string log = m_folder.ReadFile("LOGfile.txt");
    const std::string started = "Log started: ";
    const std::string stopped = "\nLog stopped: ";
    const size_t body = log.find("\n\nentry\n");
    const size_t stop = log.find(stopped);
    ASSERT_EQ(log.rfind(started, 0), 0u) << log;
    ASSERT_NE(body, std::string::npos) << log;
    // "\n\nentry\n" is 8 characters long, so the stop text begins right behind the entry. Its own
    // leading line end then leaves a blank line between them.
    ASSERT_EQ(stop, body + 8) << log;
    // The piece runs from behind "Log started: " up to and including the first of the two line
    // ends, because IsTimeLine() requires one.
    EXPECT_TRUE(IsTimeLine(log.substr(started.size(), body + 1 - started.size()))) << log;
    EXPECT_TRUE(IsTimeLine(log.substr(stop + stopped.size()))) << log;
}

// Whatever opened the log, it cannot outlive the file system it writes through.
TEST(LogFileSystemTest, TheLogClosesWhenItsFileSystemGoes)
{
    // Declared outside the inner block so that the folder outlives the file system and the log can
    // still be read. LogClose() is not called here: the end of vfs has to write the stop line.
    TempFolder folder;
    {
        VFS vfs(folder.Path().c_str());
        ASSERT_TRUE(vfs.Init(nullptr));
        ASSERT_TRUE(vfs.Mount("DATA", "DAT"));
        LogOpen("LOGfile.txt");
        Log("entry\n");
    }
    Log("after the file system\n");
    EXPECT_EQ(LogEntries(folder), "entry\n") << "closed with its stop line, nothing after it";
}

TEST_F(LogTest, NothingIsWrittenWhileClosed)
{
    Log("before\n");
    LogError("before\n");
    LogOpen("LOGfile.txt");
    Log("during\n");
    LogClose();
    const std::string closed = m_folder.ReadFile("LOGfile.txt");
    Log("after\n");
    LogWarn("after\n");
    LogClose();
    // Compares the whole file, start and stop lines included, so a second stop line from the
    // repeated LogClose() would show up as well.
    EXPECT_EQ(m_folder.ReadFile("LOGfile.txt"), closed);
    EXPECT_EQ(closed.find("before"), std::string::npos);
    EXPECT_NE(closed.find("during"), std::string::npos);
}

TEST_F(LogTest, ASecondOpenKeepsTheFirstFile)
{
    LogOpen("LOGfile.txt");
    LogOpen("other.txt");
    LogOpen("LOGFILE.TXT");
    Log("one\n");
    EXPECT_EQ(Body(), "one\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "other.txt"));
    // The search starts at index 1 to pass over the start line at index 0; a hit would mean that a
    // later LogOpen began the log again.
    EXPECT_EQ(m_folder.ReadFile("LOGfile.txt").find("Log started", 1), std::string::npos);
}

TEST_F(LogTest, ANewRunReplacesTheOldLogUnderAnySpelling)
{
    // The old file and the new log differ only in letter case. Reading back under the first
    // spelling shows that the old file was replaced, not joined by a second one.
    m_folder.WriteFile("LOGfile.txt", "previous run\n");
    LogOpen("LOGFILE.TXT");
    Log("this run\n");
    EXPECT_EQ(Body(), "this run\n");
    EXPECT_EQ(m_folder.ReadFile("LOGfile.txt").find("previous"), std::string::npos);
}

// A cut entry still ends its line, so the next entry is not glued to it; one that fits is kept whole.
TEST_F(LogTest, LongEntriesAreCutTo255BytesEndingTheirLine)
{
    LogOpen("LOGfile.txt");
    const std::string longText(300, 'a');
    Log("%s", longText.c_str());
    LogError("%s\n", longText.c_str());
    LogDebug("%s", longText.c_str());
    Log("%s\n", std::string(254, 'b').c_str());
    // The 255 bytes include prefix and line end: 254 + 1 without a prefix, and 8 for "(ERROR) " +
    // 246 + 1 with it. The entry of 254 'b' and its line end fills the limit exactly and loses
    // nothing.
    EXPECT_EQ(Body(), std::string(254, 'a') + "\n(ERROR) " + std::string(246, 'a') + "\n" +
                          std::string(254, 'a') + "\n" + std::string(254, 'b') + "\n");
}

TEST_F(LogTest, GameTextIsWrittenAsUtf8)
{
    LogOpen("LOGfile.txt");
    Log("%s|", "\xCF\xF0\xE8\xE2\xE5\xF2"); // CP1251
    Log("Привет\n");                        // already UTF-8
    // Both entries give the same word: the CP1251 bytes are converted, while text that is already
    // UTF-8 must not be converted a second time.
    EXPECT_EQ(Body(), "Привет|Привет\n");
}

TEST_F(LogTest, EntriesOfTwoThreadsNeverMix)
{
    LogOpen("LOGfile.txt");
    const auto writer = [](char tag)
    {
        for (int i = 0; i < 500; ++i)
            LogInfo("%c line %d of thread %c\n", tag, i, tag);
    };
    std::thread first(writer, 'A');
    std::thread second(writer, 'B');
    // Both threads must have finished before Body() closes the log, or late entries would be
    // dropped and the count would fall short.
    first.join();
    second.join();
    std::istringstream lines(Body());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
    {
        char tag = 0, sameTag = 0;
        int number = -1, length = 0;
        // The tag stands at both ends of the entry and %n gives the length matched. A line spliced
        // from two entries therefore shows unequal tags, a broken pattern or text left over.
        std::sscanf(line.c_str(), "(INFO) %c line %d of thread %c%n", &tag, &number, &sameTag, &length);
        ASSERT_TRUE(length == static_cast<int>(line.size()) && (tag == 'A' || tag == 'B') && tag == sameTag)
            << line;
    }
    EXPECT_EQ(count, 1000);
}

TEST(DXErrorNameTest, NamesAndUnknownCodes)
{
    // Unknown codes are shown by their low 16 bits in decimal: 0x88760868 gives 0x0868, which is
    // 2152, and 0xFFFFFFFF gives 65535.
    const struct
    {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x00000000, "DD_OK"},
        {0x80004005, "DDERR_GENERIC"},
        {0x80070057, "DDERR_INVALIDPARAMS"},
        {0x88760005, "DDERR_ALREADYINITIALIZED"},
        {0x8876017C, "DDERR_OUTOFVIDEOMEMORY"},
        {0x887602DD, "D3DERR_MAXTRIX_GETDATA_FAILED"},
        {0x88760306, "D3DERR_VIEWPORTHASNODEVICE"},
        {0x88760868, "Unknown error: #2152"},
        {0x88760001, "Unknown error: #1"},
        {0xFFFFFFFF, "Unknown error: #65535"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetDXErrorName(c.code), c.name) << std::hex << c.code;
}

TEST_F(LogTest, DXErrorEntryNamesTheCode)
{
    LogOpen("LOGfile.txt");
    EXPECT_EQ(LogDXError(0x8876017C), 1);
    LogDXError(0x88760868);
    EXPECT_EQ(Body(), "(ERROR) \tDX Error (0x8876017C): DDERR_OUTOFVIDEOMEMORY\n"
                      "(ERROR) \tDX Error (0x88760868): Unknown error: #2152\n");
}

// Without a display the message boxes write to stderr and answer OK.
TEST_F(LogTest, MessageBoxesWithoutADisplay)
{
    // Has to be set before the first box is shown. The setting stays in the environment for the
    // tests that run later in the same process.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    LogOpen("LOGfile.txt");
    testing::internal::CaptureStderr();
    ShowDXError(0x80004005);
    EXPECT_EQ(MessageBoxF("Caption", Platform::MB_OK, "%s in %d", "100% \xCF\xF0\xE8", 7), Platform::IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Error occured, please see log-file for info\nCaption: 100% При in 7\n");
    // The error box shows only a general sentence, and the code itself goes to the log.
    // MessageBoxF adds no entry.
    EXPECT_EQ(Body(), "(ERROR) \tDX Error (0x80004005): DDERR_GENERIC\n");
}

// The text of the adjacent string literals that begin at pos after blanks, escapes as written;
// false when none begins there.
bool ReadLiteralText(const std::string& source, size_t pos, std::string& text)
{
    const auto skipBlanks = [&]
    {
        while (pos < source.size() && std::isspace(static_cast<unsigned char>(source[pos])))
            ++pos;
    };
    skipBlanks();
    if (pos >= source.size() || source[pos] != '"')
        return false;
    text.clear();
    // One pass for each literal, joined as the compiler would join them: "ab" followed by "c\n"
    // gives abc\n, where the backslash and the n remain two characters.
    while (pos < source.size() && source[pos] == '"')
    {
        for (++pos; pos < source.size() && source[pos] != '"'; ++pos)
        {
            // Takes the backslash here and the character after it below without looking at it, so
            // an escaped quote does not end the literal.
            if (source[pos] == '\\')
                text += source[pos++];
            text += source[pos];
        }
        ++pos;
        skipBlanks();
    }
    return true;
}

// The log adds no line end of its own, so an entry whose text lacks one glues the next entry to
// its line. Every call of the program that gives the log a literal text ends it with a line end.
TEST(LogCallsTest, EveryLiteralEntryOfTheProgramEndsItsLine)
{
    namespace fs = std::filesystem;
    const fs::path top(KESTRANE_SOURCE_DIR);
    // Compared with the names of top-level folders only; a folder called "data" deeper down is
    // still searched.
    const std::set<std::string> notProgram = {"tests", "tools", "fuzz", "data", "data-root"};
    std::vector<fs::path> files = {top / "main.cpp"};
    for (const fs::directory_entry& folder : fs::directory_iterator(top))
    {
        const std::string name = folder.path().filename().string();
        // Build folders hold a cache of their own and no source.
        if (!folder.is_directory() || name.starts_with(".") || notProgram.count(name) != 0 ||
            fs::exists(folder.path() / "CMakeCache.txt"))
            continue;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder.path()))
            if (file.path().extension() == ".cpp" || file.path().extension() == ".h")
                files.push_back(file.path());
    }
    // With a wrong source path there would be hardly any files to search, and the empty result at
    // the end would pass without proof.
    ASSERT_GT(files.size(), 100u) << top;

    std::vector<std::string> unended;
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const char* function :
             {"Log(", "LogError(", "LogWarn(", "LogInfo(", "LogDebug(", "LogErrorToStderr("})
        {
            const std::string call(function);
            for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1))
            {
                // The character before the name tells a plain call from the tail of a longer name,
                // such as "MyLog(", and from a member or qualified call. Declarations drop out
                // too, since no literal follows their parenthesis.
                const char before = at > 0 ? source[at - 1] : ' ';
                std::string text;
                if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.' ||
                    before == '>' || before == ':' || !ReadLiteralText(source, at + call.size(), text))
                    continue;
                // "%s" hands on a text made elsewhere, whose line end is its maker's.
                if (text != "%s" && !text.ends_with("\\n"))
                    unended.push_back(fs::relative(file, top).string() + ": " + call + text);
            }
        }
    }
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // offending calls with their files.
    EXPECT_EQ(unended, std::vector<std::string>{});
}
} // namespace
